// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/record.h"

#include <gtest/gtest.h>

#include "app/program.h"
#include "dos/text.h"
#include "platform/cp862.h"

namespace {

// The names a Hebrew reader finds in the menu, typed here in reading order.
TEST(Record, ChapterNamesAreTheMenuNamesInReadingOrder) {
  const char* expected[10] = {"",       "זויות",   "משולשים (I)", "משולשים (II)", "ריבועים",
                              "מלבנים", "מקבילית", "מעוין",       "טרפז",         "מעגל"};
  const auto& names = app::record::chapter_names();
  for (int k = 0; k <= 9; ++k) EXPECT_EQ(names[k], expected[k]) << "chapter " << k;
  // Each one stands in the menu as the screen shows it.
  std::string menu;
  for (const auto& row : app::menu_rows()) menu += cp862::to_utf8(row);
  EXPECT_NE(menu.find("..(I).םישלושמ"), std::string::npos);
  EXPECT_NE(menu.find("........ןיועמ"), std::string::npos);
}

TEST(Record, VisualToLogicalKeepsNumbersAndLatinWordsInTheirOrder) {
  struct Case {
    std::string stored, logical;
  } cases[] = {
      {"97 תרודהמ"_t, "מהדורת 97"},
      {"ESC-האיציל ENTER-ךשמהל שקה"_t, "הקש להמשך-ENTER ליציאה-ESC"},
      {" <8>.......זפרט"_t, "טרפז.......<8> "},  // brackets turn round with the line
      {".תולעמ 12.5 הדימ"_t, "מידה 12.5 מעלות."},
      {"12 + 7"_t, "7 + 12"},  // two numbers apart are two runs
      {"KEY ONE"_t, "KEY ONE"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cp862::to_logical_utf8(c.stored), c.logical) << c.logical;
}

}  // namespace
