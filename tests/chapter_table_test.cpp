// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/chapter_table.h"

#include <gtest/gtest.h>

#include "platform/cp862.h"

namespace {

// The names a Hebrew reader finds in the menu, typed here in reading order.
TEST(ChapterTable, NamesAreTheMenuNamesInReadingOrder) {
  const char* expected[11] = {"",       "זויות",   "משולשים (I)", "משולשים (II)", "ריבועים",
                              "מלבנים", "מקבילית", "מעוין",       "טרפז",         "מעגל",
                              ""};
  for (int k = 0; k <= 10; ++k) EXPECT_EQ(app::chapter_name(k), expected[k]) << "chapter " << k;
}

// The menu as the screen shows it, in visual order: 1 to 7 down the right
// column, 8, 9 and the way out in the left one, every row 35 characters.
TEST(ChapterTable, MenuRowsPlaceEveryChapter) {
  const char* expected[7] = {
      " <8>.......זפרט   <1>........תויוז ", " <9>.......לגעמ   <2>..(I).םישלושמ ",
      "                  <3>.(II).םישלושמ ", "                  <4>......םיעוביר ",
      "                  <5>.......םינבלמ ", "                  <6>......תיליבקמ ",
      " <Esc>......האיצי <7>........ןיועמ ",
  };
  const auto& rows = app::menu_rows();
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(cp862::to_utf8(rows[r]), expected[r]) << "row " << r;
    EXPECT_EQ(rows[r].size(), 35u) << "row " << r;
  }
}

}  // namespace
