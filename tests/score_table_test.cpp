// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/score_table.h"

#include <gtest/gtest.h>

#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"
#include "support/harness.h"

using testing_support::Harness;

namespace {

TEST(ScoreTable, LinesAndGradesFromTheTallies) {
  Harness h;
  XKOT();
  VZN[1][1] = 3;  // 1 of 3: 33
  VZN[1][2] = 1;
  VZN[4][1] = 3;  // 2 of 3: 66, truncated
  VZN[4][2] = 2;
  VZN[9][1] = 5;  // none right: 0
  VZN[9][2] = 0;
  VZN[2][1] = 1000;  // four digits push the line out
  VZN[2][2] = 1000;
  ASSERT_FALSE(h.run([] { TZN(); }));
  auto t = h.texts();
  ASSERT_EQ(t.size(), 1u + 3 + 4);
  EXPECT_EQ(t[0].text, "םינויצ");
  EXPECT_EQ(t[1].text, "        כ\"הס    תובושת               ");
  EXPECT_EQ(t[2].text, "ןויצ   תולאש    תונוכנ       קרפ     ");
  // Chapters in order from row 4, without gaps.
  EXPECT_EQ(t[4].text, " 33       3        1          תויוז");
  EXPECT_EQ(t[5].text, " 100      1000      1000   (1)םישלושמ");
  EXPECT_EQ(t[6].text, " 66       3        2        םיעוביר");
  EXPECT_EQ(t[7].text, " 0        5        0           לגעמ");
  EXPECT_EQ(t[4].text.size(), 35u + 5);  // 35 characters; each Hebrew letter is 2 bytes in UTF-8
  for (int k = 4; k <= 7; ++k) EXPECT_EQ(t[k].y, 26 * k);
  EXPECT_EQ(h.events("delay").size(), 1u);
  EXPECT_EQ(h.events("clear").size(), 2u);  // the title does not stay
}

TEST(ScoreTable, AllRightGivesAHundred) {
  Harness h;
  VZN[7][1] = 328;  // beyond what a 16-bit product could carry
  VZN[7][2] = 328;
  ASSERT_FALSE(h.run([] { TZN(); }));
  auto t = h.texts();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[4].text, " 100      328      328        ןיועמ");
}

}  // namespace
