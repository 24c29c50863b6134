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

// The Hebrew literals are stored in visual order, last letter first. Text meant to be read after a
// phrase is therefore put in front of it: S(IQ1) + kSide reads, from the right, as the phrase, the
// colon and then the number.
const std::string kPerimeter = "עובירה ףקיה תא בשח"_t;
const std::string kArea = "עובירה חטש תא בשח"_t;
const std::string kSide = " : עובירה עלצ ךרוא"_t;
// The two blanks in the middle belong to the expected text; kPerimeter has only one there.
const std::string kAskPerimeter = ".עובירה ףקיה  תא בשח"_t;
const std::string kAskArea = ".עובירה חטש תא בשח"_t;
const std::string kEnlarged = " -ב עלצה תא ולידגה"_t;
const std::string kReduced = " -ב עלצה תא וניטקה"_t;

std::vector<Case> cases() {
  // Each draw is a statement of its own, which fixes the order: the values match only if Random is
  // called with the same ranges in the same sequence as in the exercise. The bounds are captured
  // by copy because the returned lambda outlives this call.
  auto two = [](int o1, int n1, int o2, int n2) {
    return [=] {
      EXPECT_EQ(IQ1, o1 + Random(n1));
      EXPECT_EQ(IQ2, o2 + Random(n2));
    };
  };
  auto one = [](int o, int n) { return [=] { EXPECT_EQ(IQ1, o + Random(n)); }; };
  // Integer division: 11..30 halved gives sides of 5..15, an odd draw losing its half (11 gives
  // 5).
  auto halved = [] { EXPECT_EQ(IQ1, (11 + Random(20)) / 2); };
  // The parameters are references, but [=] copies the strings they refer to, so the lambda stays
  // valid after side_changed returns. IQ1 and IQ2 are read only when it runs.
  auto side_changed = [](const std::string& change, const std::string& ask) {
    return [=] { return std::vector<std::string>{S(IQ1) + kSide, S(IQ2) + change, ask}; };
  };
  const std::string triangle = ":תועלצ הווש שלושמ ףקיה"_t;
  const std::string built = "ונב ויתועלצמ תחא לע"_t;
  // The two numbers after each computation are the smallest and largest answer the draws allow.
  // For QR3 the side is 30..49 less 3..18, so the perimeter runs from 4 * (30 - 18) = 48 to 4 *
  // (49 - 3) = 184. Changing a draw's range means recomputing both.
  return {
      {"QR1", QR1, one(12, 40),
       [] {
         return std::vector<std::string>{S(IQ1) + kSide, kAskPerimeter};
       },
       kPerimeter, [] { return "4X" + S(IQ1); }, 48, 204, 12},
      {"QR2", QR2, two(2, 20, 3, 16), side_changed(kEnlarged, kAskPerimeter), kPerimeter,
       [] { return "4X(" + S(IQ1) + "+" + S(IQ2) + ")"; }, 20, 156, 12},
      {"QR3", QR3, two(30, 20, 3, 16), side_changed(kReduced, kAskPerimeter), kPerimeter,
       [] { return "4X(" + S(IQ1) + "-" + S(IQ2) + ")"; }, 48, 184, 12},
      {"QR4", QR4, one(9, 10),
       [] {
         return std::vector<std::string>{S(IQ1) + kSide, kAskArea};
       },
       kArea, [] { return S(IQ1) + "X" + S(IQ1); }, 81, 324, 12},
      {"QR5", QR5, two(2, 10, 2, 8), side_changed(kEnlarged, kAskArea), kArea,
       [] { return "(" + S(IQ1) + "+" + S(IQ2) + ")X(" + S(IQ1) + "+" + S(IQ2) + ")"; }, 16, 400,
       12},
      {"QR6", QR6, two(11, 10, 2, 8), side_changed(kReduced, kAskArea), kArea,
       [] { return "(" + S(IQ1) + "-" + S(IQ2) + ")X(" + S(IQ1) + "-" + S(IQ2) + ")"; }, 4, 324,
       12},
      {"QR7", QR7, one(11, 20),
       [] {
         // The pupil sees the perimeter, not the side: a side of 11 is shown as 44, and the answer
         // is 121.
         return std::vector<std::string>{S(4 * IQ1) + " : עוביר לש ופקיה"_t, kAskArea};
       },
       kArea, [] { return "(" + S(4 * IQ1) + ":4)X(" + S(4 * IQ1) + ":4)"; }, 121, 900, 12},
      {"QR8", QR8, one(10, 20),
       [] {
         return std::vector<std::string>{S(IQ1 * IQ1) + " : עובירה חטש"_t, kAskPerimeter};
       },
       kPerimeter, [] { return "4X(\xFB" + S(IQ1 * IQ1) + ")"; }, 40, 116, 12},
      {"QR9", QR9,
       [] {
         // The tile is drawn before the multiplier, and the room's side is their product, so the
         // tiles always fit exactly. The answer is k * k whatever the tile: tile 20 and k 9 give a
         // room of 180 and 81 tiles.
         const int tile = 1 + Random(20);
         const int k = 9 + Random(10);
         EXPECT_EQ(IQ2, tile);
         EXPECT_EQ(IQ1, k * tile);
       },
       [] {
         return std::vector<std::string>{
             ".מ״ס "_t + S(IQ1) + " : יעוביר רדח ךרוא"_t, "םיחיראב רדחה תא ופציר"_t,
             ".מ״ס "_t + S(IQ2) + " :ךרואב םייעוביר"_t, ".שרדנה םיחיראה רפסמ תא בשח"_t};
       },
       "םיחיראה רפסמ תא בשח"_t,
       [] { return "(" + S(IQ1) + "X" + S(IQ1) + "):(" + S(IQ2) + "X" + S(IQ2) + ")"; }, 81, 324,
       12},
      {"QR10", QR10, halved,
       [=] {
         // The square stands on a side of the triangle, so both share IQ1: a shown perimeter of 15
         // means side 5 and area 25. The last line begins with the word that ends the sentence
         // started in built.
         return std::vector<std::string>{S(3 * IQ1) + triangle, built, "? עובירה חטש והמ .עוביר"_t};
       },
       kArea, [] { return "(" + S(3 * IQ1) + ":3)X(" + S(3 * IQ1) + ":3)  "; }, 25, 225, 13},
      {"QR11", QR11, halved,
       [=] {
         return std::vector<std::string>{S(3 * IQ1) + triangle, built,
                                         "? עובירה ףקיה והמ .עוביר"_t};
       },
       kPerimeter, [] { return "(" + S(3 * IQ1) + ":3)X4  "; }, 20, 60, 13},
  };
}

TEST_P(SeedTable, OverManySeeds) {
  check_over_seeds(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Squares, SeedTable,
                         ::testing::ValuesIn(testing_support::replayed(4, cases())),
                         seed_case_name);

TEST(Squares, ComputationLineAfterAWrongAnswer) {
  // The root sign stands right before the area; QR10 and QR11 keep two
  // blanks before the label.
  Harness h8("<wrong><Enter>x", 7);
  IZN = 4;
  ASSERT_EQ(h8.run(QR8), std::nullopt);
  const std::string label = ":בושיחה"_t;
  // Each expected line is built before the next run, because the next exercise draws a new value
  // into the same IQ1.
  std::string want8 = " 4X(" + std::string(1, text::kSquareRoot) + S(IQ1 * IQ1) + ")" + label;
  Harness h10("<wrong><Enter>x", 7);
  IZN = 4;
  ASSERT_EQ(h10.run(QR10), std::nullopt);
  std::string want10 = " (" + S(3 * IQ1) + ":3)X(" + S(3 * IQ1) + ":3)  " + label;
  Harness h11("<wrong><Enter>x", 7);
  IZN = 4;
  ASSERT_EQ(h11.run(QR11), std::nullopt);
  std::string want11 = " (" + S(3 * IQ1) + ":3)X4  " + label;

  struct Seen {
    Harness* h;
    std::string want;
  } seen[] = {{&h8, want8}, {&h10, want10}, {&h11, want11}};
  // The harnesses are still alive here, so their recorded texts can be searched after all three
  // runs. Without found, a run that wrote nothing at y 442 would pass unnoticed.
  for (const auto& s : seen) {
    bool found = false;
    for (const auto& t : s.h->texts())
      if (t.y == 17 * 26) {
        EXPECT_EQ(t.text, utf8(s.want));
        EXPECT_EQ(t.color, 13);
        found = true;
      }
    EXPECT_TRUE(found) << utf8(s.want);
    EXPECT_EQ(json_field(s.h->events("verdict")[0], "right"), "false");
  }
  // Checks the conversion itself: the comparison above only shows that the text equals utf8 of the
  // expected bytes, not that the root byte becomes this character.
  EXPECT_NE(utf8(want8).find("\u221A"), std::string::npos);
}

TEST(Squares, FiguresAtTheirGridPositions) {
  {
    // RIBUA at 640x480: x 195..333, y 230..368, outline only.
    Harness h("<ans><Enter>x", 3);
    IZN = 4;
    h.run(QR1);
    // The first four points are the middles of the sides, 264 being halfway between 195 and 333.
    // The black ones show that the inside is empty and that nothing is drawn just right of or
    // above the square.
    expect_pixels("RIBUA", {{195, 300, 12},
                            {333, 300, 12},
                            {264, 230, 12},
                            {264, 368, 12},
                            {264, 300, 0},
                            {340, 300, 0},
                            {264, 222, 0}});
  }
  {
    // RIBUA1: x 195..310, y 253..368.
    Harness h("<ans><Enter>x", 3);
    IZN = 4;
    h.run(QR9);
    // The points (333, 300) and (264, 230) lie on the sides of the larger RIBUA, so finding them
    // black tells the two figures apart.
    expect_pixels("RIBUA1", {{195, 300, 12},
                             {310, 300, 12},
                             {264, 253, 12},
                             {264, 368, 12},
                             {333, 300, 0},
                             {264, 230, 0},
                             {264, 300, 0}});
  }
  {
    // Filled square x 195..333, y 253..391, triangle apex at (425, 322) in 13.
    Harness h("<ans><Enter>x", 3);
    IZN = 4;
    h.run(QR10);
    // The points at x 379 are the middles of the slanted sides, halfway from the square's right
    // corners (333, 253) and (333, 391) to the apex. Black at (370, 322) shows that the triangle,
    // unlike the square, is not filled.
    expect_pixels("square with triangle", {{195, 253, 12},
                                           {333, 300, 12},
                                           {195, 391, 12},
                                           {264, 322, 12},
                                           {194, 322, 0},
                                           {264, 393, 0},
                                           {425, 322, 13},
                                           {379, 357, 13},
                                           {379, 288, 13},
                                           {370, 322, 0},
                                           {430, 322, 0}});
  }
  {
    // The same square at 640x350 (TVY = 17): x 195..297, y 170..272.
    Harness h("<ans><Enter>x", 3, graph::Display::EGA);
    IZN = 4;
    h.run(QR4);
    // The side is 6 * 17 = 102 pixels in both directions, against 138 at 640x480, while the left
    // edge stays at x 195.
    expect_pixels("RIBUA at 640x350",
                  {{195, 220, 12}, {297, 220, 12}, {246, 170, 12}, {246, 272, 12}, {246, 220, 0}});
  }
}

}  // namespace
