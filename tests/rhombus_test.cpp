// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"
#include "support/expr.h"
#include "support/harness.h"
#include "support/seed_table.h"

using testing_support::check_over_seeds;
using testing_support::Draw;
using testing_support::Expected;
using testing_support::Harness;
using testing_support::in_chapter;
using testing_support::json_field;
using testing_support::outline_at;
using testing_support::seed_case_name;
using testing_support::SeedTable;
using testing_support::utf8;

namespace {

// Checks the six rhombus exercises of chapter 7: their numbers, their wording and their figure.
// Each entry of cases() joins a generator to the bounds of its drawn values, a check of the
// answer, and the lines and solution expected on the screen; the SeedTable test passes each entry
// to check_over_seeds(). The checks read globals such as IQ1, IQ2, ANS and STANS, so they mean
// something only after the generator has run. The remaining tests run single generators in a
// Harness, or the whole program from its menu.
std::string S(std::int32_t v) {
  return IntToStr(v);
}

using Case = testing_support::SeedCase;

// The table is built once, but its lambdas capture nothing and read the globals when they are
// called, so one entry serves every seed. The Hebrew lines are written in visual order, as they
// stand on the screen.
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"QMU1",
       QMU1,
       {{&IQ1, 10, 89}},
       [] { EXPECT_EQ(ANS, 180 - IQ1); },
       [] {
         // The question gives the sum of two opposite angles. With IQ1 = 40 that is 80, and
         // (360-80):2 = 140, which is 180 - 40.
         return Expected{
             {"." + S(2 * IQ1) + ":ןיועמב תוידגנ תויוז םוכס"_t, ".ההכה תיוזה לדוג תא בשח"_t},
             "(360-" + S(2 * IQ1) + "):2  "};
       }},
      {"QMU2",
       QMU2,
       {{&IQ1, 2, 12}, {&IQ2, 2, 6}},
       [] {
         // An even IQ1 keeps the halved product of the diagonals whole.
         EXPECT_EQ(IQ1 % 2, 0);
         // Half the product of the diagonals IQ1 and IQ1 x IQ2.
         EXPECT_EQ(ANS * 2, IQ1 * (IQ1 * IQ2));
       },
       [] {
         // With IQ1 = 4 and IQ2 = 3 the diagonals are 4 and 12. The question gives their sum, 16,
         // and the ratio 3; the solution finds 16:(3+1) = 4, then 4X3 = 12, and the area 24.
         const std::string s = S((IQ2 + 1) * IQ1), k = S(IQ2);
         return Expected{{"." + s + ":ןיועמב םינוסכלאה יכרוא םוכס"_t,
                          k + " יפ ינשהמ לודג דחא ןוסכלא"_t, ".ןיועמה חטש תא בשח"_t},
                         "(" + s + ":(" + k + "+1)X(" + s + ":(" + k + "+1)X" + k + ")):2  "};
       }},
      {"QMU3",
       QMU3,
       {{&IQ1, 2, 30}},
       [] {
         EXPECT_EQ(IQ1 % 2, 0);
         EXPECT_GE(IQ2, 1);
         EXPECT_LE(IQ2, IQ1);  // never higher than the side
         EXPECT_EQ(ANS, IQ1 * IQ2);
       },
       [] {
         // The side is given only through the perimeter: side 10 and height 7 read as 40 and 7,
         // solved by (40:4)X7 = 70.
         return Expected{{"." + S(4 * IQ1) + " :ןיועמה ףקיה"_t, "." + S(IQ2) + " :ןיועמה הבוג"_t,
                          ".ןיועמה חטש תא בשח"_t},
                         "(" + S(4 * IQ1) + ":4)X" + S(IQ2) + "   "};
       }},
      {"QMU4",
       QMU4,
       {{&IQ1, 3, 6}},
       [] {
         // The obtuse angle is k = IQ1 - 1 times the acute one.
         EXPECT_EQ(ANS * (IQ1 - 1) + ANS, 180);
       },
       [] {
         // The two angles make 180, so the acute one is 180:(k+1), which is 180:IQ1. For IQ1 from
         // 3 to 6 this divides evenly.
         return Expected{
             {"." + S(IQ1 - 1) + " :יפ הדחהמ הלודג ההכה תיוזה"_t, ".הדחה תיוזה לדוג תא בשח"_t},
             "180:(" + S(IQ1 - 1) + "+1)    "};
       }},
      {"QMU5",
       QMU5,
       {{&IQ1, 6, 24}, {&IQ2, 2, 17}},
       [] {
         EXPECT_EQ(IQ1 % 2, 0);
         EXPECT_EQ(ANS, IQ2);
         // S:dX2 read left to right; S:d is a half when IQ2 is odd, so it is
         // checked in fractions: S / d x 2 = ANS.
         int s = 0, d = 0, two = 0;
         // With IQ1 = 6 and IQ2 = 5 the solution is 15:6X2, where 15:6 is no whole number.
         // Multiplied out, 15 x 2 = 5 x 6 holds without a fraction.
         ASSERT_EQ(std::sscanf(STANS.str().c_str(), "%d:%dX%d", &s, &d, &two), 3);
         EXPECT_EQ(static_cast<long long>(s) * two, static_cast<long long>(ANS) * d);
       },
       [] {
         return Expected{{"." + S(IQ1 * IQ2 / 2) + " :אוה ןיועמה חטש"_t,
                          "." + S(IQ1) + " :ןוסכלאה ךרוא"_t, ".ינשה ןוסכלאה ךרוא תא בשח"_t},
                         S(IQ1 * IQ2 / 2) + ":" + S(IQ1) + "X2    "};
       },
       false},
      {"QMU6",
       QMU6,
       {{&IQ1, 8, 21}, {&IQ2, 2, 17}},
       [] { EXPECT_EQ(ANS, IQ2); },
       [] {
         // With side 8 and height 5 the question gives area 40 and perimeter 32, and 40:(32:4) =
         // 5.
         return Expected{{"." + S(IQ1 * IQ2) + " :אוה ןיועמה חטש"_t,
                          "." + S(4 * IQ1) + " :ןיועמה ףקיה"_t, ".ןיועמה הבוג ךרוא תא בשח"_t},
                         S(IQ1 * IQ2) + ":(" + S(4 * IQ1) + ":4)    "};
       }},
  };
  return c;
}

TEST_P(SeedTable, OverManySeeds) {
  check_over_seeds(GetParam());
}
// The diamond's sides at 640x480, one point on each (TVX 15, TVY 23), and
// its centre.
INSTANTIATE_TEST_SUITE_P(
    Rhombus, SeedTable,
    ::testing::ValuesIn(in_chapter(
        7, cases(), outline_at({{205, 253}, {245, 253}, {185, 322}, {265, 322}}, {225, 299}))),
    seed_case_name);

// The ratio exercise only ever asks for 60, 45, 36 or 30 degrees.
TEST(Rhombus, AcuteAngleFromTheRatio) {
  std::set<int> answers;
  for (std::uint32_t seed = 1; seed < 200; ++seed) {
    Harness h("<ans><Enter>x", seed * 131);
    IZN = 7;
    h.run(QMU4);
    answers.insert(ANS);
  }
  // The sets must be equal, so each of the four angles has to turn up within the 199 seeds, and no
  // other may.
  EXPECT_EQ(answers, (std::set<int>{30, 36, 45, 60}));
}

TEST(Rhombus, FigureAtTheGridOnEveryDisplay) {
  for (auto d : {graph::Display::VGA, graph::Display::EGA, graph::Display::CGA}) {
    Harness h("<ans><Enter>x", 3, d);
    IZN = 7;
    h.run(QMU6);
    // The pitch of the grid depends on the display, so it is read after the run; the points below
    // are in grid units and serve all three displays.
    const int x = TVX, y = TVY;
    SCOPED_TRACE(std::to_string(x) + "x" + std::to_string(y));
    // The top, left, right and bottom corners of the figure.
    for (auto [px, py] : {std::pair{15, 10}, {11, 13}, {19, 13}, {15, 16}})
      EXPECT_NE(GetPixel(px * x, py * y), 0) << px << "," << py;
    // No diagonal is drawn.
    EXPECT_EQ(GetPixel(15 * x, 13 * y), 0);
    // Halfway between the left corner at 11 and the centre at 15, where a horizontal diagonal
    // would pass.
    EXPECT_EQ(GetPixel(13 * x, 13 * y), 0);
  }
}

// Key 7 at the menu runs the chapter's exercises, each counted in row 7.
TEST(Rhombus, MenuKeySevenRunsTheChapter) {
  std::string keys = "x227";
  for (int i = 0; i < 50; ++i) keys += "<ans><Enter>x";
  keys += "<ans><Enter><Esc><Esc>x";
  auto r = testing_support::run_cli({"--headless", "--seed", "12", "--keys", keys});
  EXPECT_EQ(r.code, 0);
  auto ex = r.events("exercise");
  // Fifty exercises from the loop and the one answered just before the Escape keys.
  ASSERT_EQ(ex.size(), 51u);
  std::set<std::string> names;
  for (auto& e : ex) {
    EXPECT_EQ(json_field(e, "chapter"), "7");
    names.insert(json_field(e, "generator"));
  }
  EXPECT_EQ(names, (std::set<std::string>{"QMU1", "QMU2", "QMU3", "QMU4", "QMU5", "QMU6"}));
  for (auto& v : r.events("verdict")) EXPECT_EQ(json_field(v, "right"), "true");
}

}  // namespace
