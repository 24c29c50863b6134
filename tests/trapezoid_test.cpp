// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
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
using testing_support::json_field;
using testing_support::seed_case_name;
using testing_support::SeedCase;
using testing_support::SeedTable;
using testing_support::utf8;

namespace {

// Checks the six trapezoid exercises: their draws, wording, computation, answer and figure.
// cases() describes each exercise, seed_cases() turns those into SeedCase entries with chapter 8
// and a pixel check, and the parameterised test runs them over many seeds. The expected texts are
// lambdas that read IQ1, IQ2 and IQ3 after the generator has set them. Two further tests cover the
// figures on other displays and the chapter as played from the menu.
std::string S(std::int32_t v) {
  return IntToStr(v);
}

// Isosceles selects which of the two outlines the pixel check expects; the other fields pass
// unchanged into a SeedCase.
struct Case {
  const char* name;
  void (*gen)();
  bool isosceles;  // TRAPEZS, else TRAPEZ
  std::vector<Draw> draws;
  std::function<void()> more;  // what the draws must satisfy, and ANS
  std::function<Expected()> expected;
};

// Rows 6 to 8 of the two exercises on a base, which differ in row 9 only.
std::vector<std::string> base_rows() {
  // The literals are in visual order, so a row's number and full stop come first in the string.
  // For IQ1 = 8, IQ2 = 10 and IQ3 = 15 the rows show height 8, difference 5 and area 100.
  return {"." + S(IQ1) + " :זפרט הבוג"_t,
          "." + S(IQ3 - IQ2) + " :ב ןותחתהמ ןטק ןוילעה סיסבה ךרוא"_t,
          "." + S((IQ3 + IQ2) * IQ1 / 2) + " :זפרטה חטש"_t};
}

// Built once, on first use. The draws hold pointers to the globals and not their values, so the
// table stays right from run to run.
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"QTR1",
       QTR1,
       true,
       {{&IQ1, 8, 21}, {&IQ2, 10, 14}, {&IQ3, 15, 20}},
       [] { EXPECT_EQ(ANS, IQ2 + IQ3 + 2 * IQ1); },
       [] {
         return Expected{{"." + S(IQ1) + " :םייקוש הווש זפרטב קוש ךרוא"_t,
                          "." + S(IQ2) + " :ןוילעה סיסבה ךרוא"_t,
                          "." + S(IQ3) + " :ןותחתה סיסבה ךרוא"_t, ".זפרטה ףקיה תא בשח"_t},
                         "(" + S(IQ1) + "X2)+" + S(IQ2) + "+" + S(IQ3) + "    "};
       }},
      {"QTR2",
       QTR2,
       false,
       {{&IQ1, 6, 15}, {&IQ2, 2, 6}, {&IQ3, 2, 3}},
       [] {
         // Legs IQ1 and IQ1 + 4, bases IQ2 and IQ3 x IQ2.
         EXPECT_EQ(ANS, IQ1 + (IQ1 + 4) + IQ2 + IQ3 * IQ2);
       },
       [] {
         // For 6, 2 and 3 the computation is 6X2+4+(3+1)X2 = 24, the same as the sides 6 + 10 + 2
         // + 6. The four closing blanks are part of the stored text and are compared.
         return Expected{
             {"." + S(IQ1) + " :זפרטב קוש ךרוא"_t, ".4-ב הנושארהמ הלודג הינשה קושה"_t,
              "." + S(IQ2) + " :ןוילעה סיסבה ךרוא"_t,
              "." + S(IQ3) + " :יפ ןוילעהמ לודג ןותחתה סיסבה ךרוא"_t, ".זפרטה ףקיה תא בשח"_t},
             S(IQ1) + "X2+4+(" + S(IQ3) + "+1)X" + S(IQ2) + "    "};
       }},
      {"QTR3",
       QTR3,
       true,
       {{&IQ1, 8, 21}, {&IQ2, 10, 14}, {&IQ3, 15, 20}},
       [] { EXPECT_EQ(ANS, IQ1); },
       [] {
         // The perimeter is rebuilt from the leg to be found: 8, 10 and 15 give 41, and
         // (41-10-15):2 returns 8.
         const std::string p = S(IQ1 * 2 + IQ2 + IQ3);
         return Expected{
             {"." + p + " :םייקוש הווש זפרט ףקיה"_t, "." + S(IQ2) + " :ןוילעה סיסבה ךרוא"_t,
              "." + S(IQ3) + " :ןותחתה סיסבה ךרוא"_t, ".זפרטה קוש תא בשח"_t},
             "(" + p + "-" + S(IQ2) + "-" + S(IQ3) + "):2    "};
       }},
      {"QTR4",
       QTR4,
       false,
       {{&IQ1, 8, 20}, {&IQ2, 10, 14}, {&IQ3, 15, 20}},
       [] {
         // An even height keeps the halving exact. A height of 9 with bases 10 and 15 would give
         // 225, which has no whole half.
         EXPECT_EQ(IQ1 % 2, 0);
         // Compared doubled, so that no integer division here can hide a lost half.
         EXPECT_EQ(ANS * 2, (IQ2 + IQ3) * IQ1);
       },
       [] {
         return Expected{{"." + S(IQ1) + " :זפרט הבוג"_t, "." + S(IQ2) + " :ןוילעה סיסבה ךרוא"_t,
                          "." + S(IQ3) + " :ןותחתה סיסבה ךרוא"_t, ".זפרטה חטש תא בשח"_t},
                         S(IQ1) + "X(" + S(IQ2) + "+" + S(IQ3) + "):2    "};
       }},
      {"QTR5",
       QTR5,
       false,
       {{&IQ1, 8, 20}, {&IQ2, 1, 14}, {&IQ3, 15, 20}},
       [] {
         EXPECT_EQ(IQ1 % 2, 0);
         // Twice the area over the height is the sum of the bases; adding their difference leaves
         // twice the lower one. With area 100, height 8 and difference 5, (25+5):2 = 15.
         EXPECT_EQ(ANS, IQ3);
       },
       [] {
         auto rows = base_rows();
         rows.push_back(".זפרטה לש ןותחתה סיסבה תא בשח"_t);
         return Expected{rows, "(" + S((IQ3 + IQ2) * IQ1 / 2) + "X2:" + S(IQ1) + "+" +
                                   S(IQ3 - IQ2) + "):2    "};
       }},
      {"QTR6",
       QTR6,
       false,
       {{&IQ1, 8, 20}, {&IQ2, 1, 14}, {&IQ3, 15, 20}},
       [] {
         EXPECT_EQ(IQ1 % 2, 0);
         // Subtracting the difference instead leaves twice the upper base: (25-5):2 = 10 for the
         // same numbers.
         EXPECT_EQ(ANS, IQ2);
       },
       [] {
         auto rows = base_rows();
         rows.push_back(".זפרטה לש ןוילעה סיסבה תא בשח"_t);
         return Expected{rows, "(" + S((IQ3 + IQ2) * IQ1 / 2) + "X2:" + S(IQ1) + "-" +
                                   S(IQ3 - IQ2) + "):2    "};
       }},
  };
  return c;
}

// At 640x480 (TVX 15, TVY 23): one point on each side common to both
// figures, then the points where the two differ.
constexpr int kCommon[][2] = {{157, 276}, {157, 345}, {125, 322}};
// The unequal figure's lower right corner is at x = 15 x 15 = 225 and the isosceles one's at 13 x
// 15 = 195, so 210 on the base line tells them apart.
constexpr int kUnequalOnly[][2] = {{210, 345}, {195, 299}};  // lower base, right leg
// This leg runs from (180, 276) to (195, 345); a third of the way down, at 299, it has moved 5
// pixels to 185.
constexpr int kIsoscelesOnly[2] = {185, 299};                // right leg
constexpr int kInside[2] = {150, 310};

// The table's cases: chapter 8, and the figure each exercise draws.
std::vector<SeedCase> seed_cases() {
  std::vector<SeedCase> out;
  for (const Case& c : cases()) {
    // Filled by position, so the order must follow the first five members of SeedCase.
    SeedCase s{c.name, c.gen, c.draws, c.more, c.expected};
    s.chapter = 8;
    s.figure = [isosceles = c.isosceles] {
      for (auto& p : kCommon) EXPECT_EQ(GetPixel(p[0], p[1]), 12);
      // The points of the other figure must be background, so drawing the wrong outline, or both,
      // fails.
      for (auto& p : kUnequalOnly) EXPECT_EQ(GetPixel(p[0], p[1]), isosceles ? 0 : 12);
      EXPECT_EQ(GetPixel(kIsoscelesOnly[0], kIsoscelesOnly[1]), isosceles ? 12 : 0);
      EXPECT_EQ(GetPixel(kInside[0], kInside[1]), 0);
    };
    out.push_back(std::move(s));
  }
  return out;
}

TEST_P(SeedTable, OverManySeeds) {
  check_over_seeds(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Trapezoid, SeedTable, ::testing::ValuesIn(seed_cases()), seed_case_name);

TEST(Trapezoid, FiguresAtTheGridOnEveryDisplay) {
  for (auto d : {graph::Display::VGA, graph::Display::EGA, graph::Display::CGA}) {
    // One generator for each of the two outlines.
    for (auto gen : {QTR1, QTR4}) {
      Harness h("<ans><Enter>x", 3, d);
      IZN = 8;
      h.run(gen);
      const bool isosceles = gen == QTR1;
      const int x = TVX, y = TVY;
      // Grid column of the lower right corner; the upper side ends at column 12 in both figures.
      const int right = isosceles ? 13 : 15;
      SCOPED_TRACE(std::to_string(x) + "x" + std::to_string(y) + (isosceles ? " TRAPEZS" : ""));
      for (auto [px, py] : {std::pair{9, 12}, {12, 12}, {8, 15}, {right, 15}})
        EXPECT_NE(GetPixel(px * x, py * y), 0) << px << "," << py;
      // One cell past the corner must be blank, which catches an isosceles figure drawn too wide.
      EXPECT_EQ(GetPixel((right + 1) * x, 15 * y), 0);
      // Row 13.5, inside the figure. Multiplying before halving keeps the half cell: 27 x 23 / 2 =
      // 310.
      EXPECT_EQ(GetPixel(10 * x, 27 * y / 2), 0);
    }
  }
}

// Key 8 at the menu runs the chapter's exercises, each counted in row 8.
TEST(Trapezoid, MenuKeyEightRunsTheChapter) {
  std::string keys = "x228";
  for (int i = 0; i < 50; ++i) keys += "<ans><Enter>x";
  // The last answer is followed by Esc and not by another round, which makes 50 + 1 = 51
  // exercises.
  keys += "<ans><Enter><Esc><Esc>x";
  auto r = testing_support::run_cli({"--headless", "--seed", "13", "--keys", keys});
  EXPECT_EQ(r.code, 0);
  auto ex = r.events("exercise");
  ASSERT_EQ(ex.size(), 51u);
  std::set<std::string> names;
  for (auto& e : ex) {
    EXPECT_EQ(json_field(e, "chapter"), "8");
    names.insert(json_field(e, "generator"));
  }
  // Comparing whole sets demands that all six generators came up and that no other did.
  EXPECT_EQ(names, (std::set<std::string>{"QTR1", "QTR2", "QTR3", "QTR4", "QTR5", "QTR6"}));
  for (auto& v : r.events("verdict")) EXPECT_EQ(json_field(v, "right"), "true");
}

}  // namespace
