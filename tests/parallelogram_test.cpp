// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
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

std::string S(std::int32_t v) {
  return IntToStr(v);
}

using Case = testing_support::SeedCase;

// The table is built once, on the first call. The lambdas capture nothing and read IQ1, ANS and
// the rest when called, so they describe an exercise only after it has run. Hebrew is stored in
// visual order, which is why a number that is read after its label stands before it in the string.
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"QMK1",
       QMK1,
       {{&IQ1, 11, 30}, {&IQ2, 5, 32}},
       [] {
         // IQ3 is the perimeter, derived from the two draws. With base 11 and side 5 it is 32, and
         // the computation "(32:2)-11" gives back the side, 5.
         EXPECT_EQ(IQ3, (IQ1 + IQ2) * 2);
         EXPECT_EQ(ANS, IQ2);
       },
       [] {
         return Expected{
             {S(IQ3) + " :תיליבקמ ףקיה"_t, S(IQ1) + " :סיסבה ךרוא"_t, ".תידדצה עלצה ךרוא תא בשח"_t},
             "(" + S(IQ3) + ":2)-" + S(IQ1) + "  "};
       }},
      {"QMK2",
       QMK2,
       {{&IQ1, 11, 30}},
       [] {
         // The upper limit of IQ2 moves with IQ1, so a fixed pair of bounds in the draws cannot
         // express it. Staying below IQ1 keeps the answer at 1 or more.
         EXPECT_GE(IQ2, 1);
         EXPECT_LE(IQ2, IQ1 - 1);
         EXPECT_EQ(ANS, IQ1 - IQ2);
       },
       [] {
         // IQ2 is how much longer the base is than the side. For 11 and 3 the side is 8 and the
         // perimeter 38, and "(38-2X3):4" leads back to 8.
         return Expected{{"סיסבה ךרוא ."_t + S((2 * IQ1 - IQ2) * 2) + ":תיליבקמ ףקיה"_t,
                          S(IQ2) + " :ב תידדצה עלצה ךרואמ לודג"_t, ".תידדצה עלצה ךרוא תא בשח"_t},
                         "(" + S((2 * IQ1 - IQ2) * 2) + "-2X" + S(IQ2) + "):4  "};
       }},
      {"QMK3",
       QMK3,
       {{&IQ1, 11, 30}, {&IQ2, 5, 24}, {&IQ4, 5, 14}},
       [] { EXPECT_EQ(ANS, IQ1 * IQ4); },
       [] {
         // The base is not told and has to come from the perimeter first: with 11, 5 and 6,
         // "((32:2)-5)X6" is 66, base times height.
         return Expected{
             {"." + S((IQ1 + IQ2) * 2) + ":תיליבקמ ףקיה"_t, "." + S(IQ2) + " : תידדצה עלצה ךרוא "_t,
              S(IQ4) + " :תיליבקמה הבוג"_t, "       .תיליבקמה חטש תא בשח"_t},
             "((" + S((IQ1 + IQ2) * 2) + ":2)-" + S(IQ2) + ")X" + S(IQ4) + "  "};
       }},
      {"QMK4",
       QMK4,
       {{&IQ1, 11, 30}, {&IQ2, 5, 19}},
       [] { EXPECT_EQ(ANS, IQ2); },
       [] {
         return Expected{{"." + S(IQ1 * IQ2) + ":תיליבקמ חטש"_t,
                          "." + S(IQ1) + " :תיליבקמה סיסב ךרוא "_t, "    .תיליבקמה הבוג תא בשח"_t},
                         S(IQ1 * IQ2) + ":" + S(IQ1) + "  "};
       }},
      {"QMK5",
       QMK5,
       {{&IQ1, 11, 30}, {&IQ2, 5, 19}},
       [] { EXPECT_EQ(ANS, IQ1); },
       [] {
         return Expected{{"." + S(IQ1 * IQ2) + ":תיליבקמ חטש"_t, "." + S(IQ2) + " :תיליבקמה הבוג"_t,
                          "    .תיליבקמה סיסב תא בשח"_t},
                         S(IQ1 * IQ2) + ":" + S(IQ2) + "  "};
       }},
      {"QMK6",
       QMK6,
       {{&IQ1, 10, 89}},
       [] { EXPECT_EQ(ANS, 180 - IQ1); },
       [] {
         return Expected{
             {".תולעמ "_t + S(IQ1) + " :תב תיליבקמ תיוז"_t, ".הכומסה תיוזה לדוג תא בשח"_t},
             "180-" + S(IQ1) + "  "};
       }},
      {"QMK7",
       QMK7,
       {{&IQ1, 10, 89}},
       [] { EXPECT_EQ(ANS, 180 - IQ1); },
       [] {
         // The question prints the sum of two equal opposite angles. For 40 that is 80, and
         // "(360-80):2" is 140, the same answer as 180 - 40 in QMK6.
         return Expected{
             {"." + S(2 * IQ1) + ":תיליבקמב תוידגנ תויוז םוכס"_t, ".ההכה תיוזה לדוג תא בשח"_t},
             "(360-" + S(2 * IQ1) + "):2  "};
       }},
      {"QMK8",
       QMK8,
       {{&IQ1, 15, 34}, {&IQ3, 9, 26}},
       [] {
         EXPECT_GE(IQ2, 1);
         EXPECT_LT(IQ2, IQ3);  // the height is shorter than the side
         EXPECT_EQ(ANS, (IQ1 + IQ3) * 2);
       },
       [] {
         // The height serves only to recover the base: with base 15, side 9 and height 4 the area
         // is 60, and "((60:4)+9)X2" is 48.
         return Expected{{"." + S(IQ1 * IQ2) + ":תיליבקמ חטש"_t, "." + S(IQ2) + " :תיליבקמה הבוג"_t,
                          "." + S(IQ3) + " :תיליבקמה עלצ"_t, "    .תיליבקמה ףקיה תא בשח"_t},
                         "((" + S(IQ1 * IQ2) + ":" + S(IQ2) + ")+" + S(IQ3) + ")X2   "};
       }},
  };
  return c;
}

TEST_P(SeedTable, OverManySeeds) {
  check_over_seeds(GetParam());
}
// The parallelogram's sides at 640x480, one point on each (TVX 15, TVY 23),
// and a point inside it.
INSTANTIATE_TEST_SUITE_P(
    Parallelogram, SeedTable,
    ::testing::ValuesIn(in_chapter(
        6, cases(), outline_at({{127, 230}, {172, 299}, {105, 276}, {195, 253}}, {150, 265}))),
    seed_case_name);

// The figure follows the grid, so it keeps its shape on every screen.
TEST(Parallelogram, FigureAtTheGridOnEveryDisplay) {
  for (auto d : {graph::Display::VGA, graph::Display::EGA, graph::Display::CGA}) {
    Harness h("<ans><Enter>x", 3, d);
    IZN = 6;
    h.run(QMK4);
    const int x = TVX, y = TVY;
    SCOPED_TRACE(std::to_string(x) + "x" + std::to_string(y));
    // These four are the corners. With a grid of 15 by 23 they are (75,230), (180,230), (120,299)
    // and (225,299), and the outline points given to the seed table lie on the lines between them.
    EXPECT_NE(GetPixel(5 * x, 10 * y), 0);
    EXPECT_NE(GetPixel(12 * x, 10 * y), 0);
    EXPECT_NE(GetPixel(8 * x, 13 * y), 0);
    EXPECT_NE(GetPixel(15 * x, 13 * y), 0);
    // No line closes the figure across the middle or on the other diagonal.
    EXPECT_EQ(GetPixel(10 * x, 23 * y / 2), 0);
    EXPECT_EQ(GetPixel(5 * x, 13 * y), 0);
    EXPECT_EQ(GetPixel(15 * x, 10 * y), 0);
  }
}

// Key 6 at the menu runs the chapter's exercises, each counted in row 6.
TEST(Parallelogram, MenuKeySixRunsTheChapter) {
  std::string keys = "x226";
  for (int i = 0; i < 60; ++i) keys += "<ans><Enter>x";
  // The last round leaves with Esc instead of going on, so 60 rounds and this one make the 61
  // exercises expected below.
  keys += "<ans><Enter><Esc><Esc>x";
  auto r = testing_support::run_cli({"--headless", "--seed", "11", "--keys", keys});
  EXPECT_EQ(r.code, 0);
  auto ex = r.events("exercise");
  ASSERT_EQ(ex.size(), 61u);
  std::set<std::string> names;
  for (auto& e : ex) {
    EXPECT_EQ(json_field(e, "chapter"), "6");
    names.insert(json_field(e, "generator"));
  }
  // The set drops repeats, so equality means that each of the eight came up at least once and
  // nothing else did.
  EXPECT_EQ(names, (std::set<std::string>{"QMK1", "QMK2", "QMK3", "QMK4", "QMK5", "QMK6", "QMK7",
                                          "QMK8"}));
  for (auto& v : r.events("verdict")) EXPECT_EQ(json_field(v, "right"), "true");
}

}  // namespace
