// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "support/harness.h"
#include "support/pixels.h"
#include "support/seed_table.h"

using testing_support::expect_pixels;
using testing_support::Harness;
using testing_support::json_field;
using testing_support::seed_case_name;
using testing_support::SeedTable;
using testing_support::utf8;

namespace {

// Decimal text of a value in its own type, so a product is never widened after
// the fact.
template <typename T>
std::string S(T v) {
  return std::to_string(v);
}

using Case = testing_support::ReplayCase;

// The same words as the ask_ strings in cases(), without the leading ". ", which in visual order
// is the end of the line.
const std::string kPerimeter = "ןבלמה ףקיה תא בשח"_t;
const std::string kArea = "ןבלמה חטש תא בשח"_t;

// Rows 6 to 8 of QL1 and QL3.
std::vector<std::string> multiplied_rows() {
  return {S(IQ2) + ":ובחורו  "_t + S(IQ1) + ":ןבלמה ךרוא"_t, S(IQ3) + " יפ וליפכה וכרוא תא"_t,
          S(IQ4) + " יפ ובחור תאו"_t};
}
// Rows 6 and 7 of QL2, QL4, QL5 and QL6: the width only as its shortfall.
std::vector<std::string> shortfall_rows() {
  // With IQ1 = 15 and IQ2 = 6 the rows show 15 and 9. The width 6 itself is never printed, so the
  // pupil has to subtract to get it.
  return {S(IQ1) + " : ןבלמה ךרוא"_t, S(IQ1 - IQ2) + " -ב וכרואמ ןטק ןבלמה בחור"_t};
}
// The first list is taken by value, so the rows are added to a copy.
std::vector<std::string> plus(std::vector<std::string> v, const std::vector<std::string>& more) {
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

std::vector<Case> cases() {
  // These checks draw the random numbers again and compare, so they hold only when the generator
  // stands where it stood before the exercise drew. Each line uses up one number: the order must
  // match the exercise's own, and a draw added or moved there has to be added or moved here.
  auto four = [] {
    EXPECT_EQ(IQ1, 11 + Random(10));
    EXPECT_EQ(IQ2, 2 + Random(8));
    EXPECT_EQ(IQ3, 2 + Random(4));
    EXPECT_EQ(IQ4, 2 + Random(3));
  };
  auto two = [] {
    EXPECT_EQ(IQ1, 11 + Random(10));
    EXPECT_EQ(IQ2, 2 + Random(8));
  };
  auto three = [] {
    EXPECT_EQ(IQ1, 11 + Random(10));
    EXPECT_EQ(IQ2, 2 + Random(8));
    EXPECT_EQ(IQ3, 2 + Random(4));
  };
  // The division drops the remainder, so draws of 11 to 30 give 5 to 15, and 10 and 11 cannot be
  // told apart by their halves: 20 and 21 both give 10.
  auto halved = [] { EXPECT_EQ(IQ1, (11 + Random(20)) / 2); };
  auto none = [] { return std::string(); };
  const std::string ask_perimeter = ". ןבלמה ףקיה תא בשח"_t;
  const std::string ask_area = ". ןבלמה חטש תא בשח"_t;
  const std::string equal_perimeter = "?ןבלמ לכ ףקיה והמ.םיווש"_t;
  // The two large numbers near the end of a row are the smallest and largest answers the draws
  // allow. For QL1 these are 2 * (11 * 2 + 2 * 2) = 52 and 2 * (20 * 5 + 9 * 4) = 272. A changed
  // draw range moves them too.
  return {
      {"QL1", QL1, four, [] { return plus(multiplied_rows(), {".שדחה ןבלמה ףקיה תא בשח"_t}); },
       kPerimeter,
       [] { return "2X((" + S(IQ1) + "X" + S(IQ3) + ")+(" + S(IQ2) + "X" + S(IQ4) + "))"; }, 52,
       272, 12},
      {"QL2", QL2, two, [=] { return plus(shortfall_rows(), {ask_area}); }, kArea,
       [] { return S(IQ1) + "X(" + S(IQ1) + "-" + S(IQ1 - IQ2) + ")"; }, 22, 180, 12},
      {"QL3", QL3, four, [] { return plus(multiplied_rows(), {".שדחה ןבלמה חטש תא בשח"_t}); },
       kArea, [] { return "(" + S(IQ1) + "X" + S(IQ3) + ")X(" + S(IQ2) + "X" + S(IQ4) + ")"; }, 88,
       9 * 4 * 20 * 5, 12},
      {"QL4", QL4, two, [=] { return plus(shortfall_rows(), {ask_perimeter}); }, kPerimeter,
       [] { return "2X(" + S(IQ1) + "+" + S(IQ1) + "-" + S(IQ1 - IQ2) + ")"; }, 26, 58, 12},
      {"QL5", QL5, three,
       [=] {
         // Only the length grows. With 15, 6 and 3 the computation is "2X((15+3)+(15-9))", which
         // is 48.
         return plus(shortfall_rows(), {S(IQ3) + " -ב ןבלמה ךרוא תא ולידגה"_t, ask_perimeter});
       },
       kPerimeter,
       [] { return "2X((" + S(IQ1) + "+" + S(IQ3) + ")+(" + S(IQ1) + "-" + S(IQ1 - IQ2) + "))"; },
       30, 68, 12},
      {"QL6", QL6, three,
       [=] {
         // Here the width grows instead, but the sum of the sides is the same as in QL5, so both
         // rows share the limits 30 and 68.
         return plus(shortfall_rows(), {S(IQ3) + " -ב ןבלמה בחור תא ולידגה"_t, ask_perimeter});
       },
       kPerimeter,
       [] { return "2X(" + S(IQ1) + "+" + S(IQ1) + "-" + S(IQ1 - IQ2) + "+" + S(IQ3) + ")"; }, 30,
       68, 12},
      {"QL7", QL7, halved,
       [=] {
         // IQ1 is the strip's short side and the square's side is twice that. For 5 the area is
         // 100, each strip is 10 by 5, and its perimeter is 6 * 5 = 30.
         return std::vector<std::string>{S(4 * IQ1 * IQ1) + ":עוביר חטש"_t,
                                         " םינבלמ 2-ל קלוח עובירה"_t, equal_perimeter};
       },
       kPerimeter, none, 30, 90, 13},
      {"QL8", QL8, halved,
       [] {
         // The square's side is three times IQ1. For 5 the area is 225 and each strip, 15 by 5,
         // has 75.
         return std::vector<std::string>{S(9 * IQ1 * IQ1) + ":עוביר חטש"_t,
                                         " םינבלמ 3-ל קלוח עובירה"_t, "?ןבלמ לכ חטש והמ.םיווש"_t};
       },
       kArea, none, 75, 675, 13},
      {"QL9", QL9, halved,
       [=] {
         // The same strips as in QL8, asked for their perimeter: 8 * IQ1, so 40 for 5 and 120 for
         // 15.
         return std::vector<std::string>{S(9 * IQ1 * IQ1) + ":עוביר חטש"_t,
                                         " םינבלמ 3-ל קלוח עובירה"_t, equal_perimeter};
       },
       kPerimeter, none, 40, 120, 13},
  };
}

TEST_P(SeedTable, OverManySeeds) {
  check_over_seeds(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Rectangles, SeedTable,
                         ::testing::ValuesIn(testing_support::replayed(5, cases())),
                         seed_case_name);

TEST(Rectangles, StripExercisesShowNoComputationAfterAWrongAnswer) {
  void (*strips[])() = {QL7, QL8, QL9};
  for (auto run : strips) {
    Harness h("<wrong><Enter>x", 11);
    IZN = 5;
    ASSERT_EQ(h.run(run), std::nullopt);
    EXPECT_EQ(json_field(h.events("verdict")[0], "right"), "false");
    bool answer_shown = false;
    for (const auto& t : h.texts()) {
      EXPECT_NE(t.y, 17 * 26) << t.text;
      // rfind from position 0 tests for a prefix. The number comes first because the label after
      // it is in visual order.
      if (t.y == 16 * 26 && t.text.rfind(S(ANS) + ":", 0) == 0) answer_shown = true;
    }
    EXPECT_TRUE(answer_shown);
  }
  // QL2 does show its computation on row 17.
  Harness h("<wrong><Enter>x", 11);
  IZN = 5;
  ASSERT_EQ(h.run(QL2), std::nullopt);
  bool computation = false;
  // If several texts were drawn on this row, the last one decides, since each overwrites the
  // result.
  for (const auto& t : h.texts())
    if (t.y == 17 * 26) computation = t.text == utf8(" " + STANS + ":בושיחה"_t);
  EXPECT_TRUE(computation);
}

TEST(Rectangles, FiguresAtTheirGridPositions) {
  {
    // MALBEN at 640x480: outline over x 195..333, y 253..322.
    Harness h("<ans><Enter>x", 5);
    IZN = 5;
    h.run(QL1);
    // One point on each side, the centre to show that the box is not filled, and two points
    // outside it.
    expect_pixels("MALBEN", {{195, 290, 12},
                             {333, 290, 12},
                             {264, 253, 12},
                             {264, 322, 12},
                             {264, 290, 0},
                             {340, 290, 0},
                             {264, 330, 0}});
  }
  {
    // MALBENF: the same box filled, no outline beyond it.
    Harness h("<ans><Enter>x", 5);
    IZN = 5;
    h.run(QL2);
    // Two opposite corners and the centre are painted, and the pixel just past each of the four
    // sides is not, so a fill one pixel too large fails.
    expect_pixels("MALBENF", {{195, 253, 12},
                              {333, 322, 12},
                              {264, 290, 12},
                              {194, 290, 0},
                              {334, 290, 0},
                              {264, 252, 0},
                              {264, 323, 0}});
  }
  {
    // Two strips: 253..321 in 12, row 322 unpainted, 323..391 in 13.
    Harness h("<ans><Enter>x", 5);
    IZN = 5;
    h.run(QL7);
    // The rows on both sides of each border are read, so a strip shifted by a single pixel is
    // noticed.
    expect_pixels("two strips", {{264, 253, 12},
                                 {264, 321, 12},
                                 {264, 322, 0},
                                 {264, 323, 13},
                                 {333, 391, 13},
                                 {264, 392, 0},
                                 {334, 300, 0}});
  }
  {
    // Three strips: 253..298 and 301..344 in 12, 346..391 in 13.
    Harness h("<ans><Enter>x", 5);
    IZN = 5;
    h.run(QL8);
    // The gaps are not equal: two rows, 299 and 300, after the first strip but only row 345 after
    // the second.
    expect_pixels("three strips", {{264, 298, 12},
                                   {264, 299, 0},
                                   {264, 300, 0},
                                   {264, 301, 12},
                                   {264, 344, 12},
                                   {264, 345, 0},
                                   {264, 346, 13},
                                   {195, 391, 13},
                                   {264, 392, 0}});
  }
  {
    // Three strips at 640x350 (TVY = 17): 187..220, 223..254, 256..289.
    Harness h("<ans><Enter>x", 5, graph::Display::EGA);
    IZN = 5;
    h.run(QL9);
    // The figure runs from 11 to 17 times TVY on both screens: 187 to 289 here, 253 to 391 at
    // 640x480. The gaps keep their two rows and one row and do not shrink with the grid.
    expect_pixels("three strips at 640x350", {{246, 220, 12},
                                              {246, 221, 0},
                                              {246, 222, 0},
                                              {246, 223, 12},
                                              {246, 254, 12},
                                              {246, 255, 0},
                                              {246, 256, 13},
                                              {297, 289, 13},
                                              {298, 289, 0}});
  }
}

}  // namespace
