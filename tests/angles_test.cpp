// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"
#include "support/expr.h"
#include "support/harness.h"
#include "support/seed_table.h"

using testing_support::CliRun;
using testing_support::DrawnText;
using testing_support::evaluate;
using testing_support::find_text;
using testing_support::Harness;
using testing_support::json_field;
using testing_support::run_cli;
using testing_support::seed_case_name;
using testing_support::SeedTable;
using testing_support::utf8;

namespace {

std::string D(std::int32_t v) {
  return std::to_string(v);
}

using testing_support::Draw;
using testing_support::Expected;
using testing_support::SeedCase;

std::vector<SeedCase> cases() {
  const std::string adjacent = "הדומצה תיוזה תא בשח"_t;
  const std::string missing = "הרסחה תיוזה תא בשח"_t;
  const std::string second = ".הינשה הדומצה תיוזה לדוג תא בשח"_t;
  const std::string than = ".הינשה הדומצה תיוזהמ"_t;
  auto in = [](std::int32_t v, int lo, int hi) {
    EXPECT_GE(v, lo);
    EXPECT_LE(v, hi);
  };
  // The seeds 0..299 as the clock starts; every fifteenth answers wrong.
  auto chapter = [](SeedCase c) {
    c.chapter = 1;
    c.first_seed = 0;
    c.seed_step = 1;
    c.wrong_every = 15;
    return c;
  };
  return {
      chapter(
          {.name = "QZ1",
           .gen = QZ1,
           .more =
               [=] {
                 in(IQ1, 1, 170);
                 EXPECT_EQ(ANS, 180 - IQ1);
               },
           .expected =
               [=] {
                 return Expected{{".תולעמ "_t + D(IQ1) + " :תב איה תודומצה תויוזה תחא"_t, second}};
               },
           .title = adjacent,
           .prompt_color = 12}),
      chapter({.name = "QZ2",
               .gen = QZ2,
               .draws = {Draw::every([] { return IQ1; }, 22, 60, 2)},
               .more =
                   [=] {
                     in(IQ1, 22, 60);
                     EXPECT_EQ(IQ1 % 2, 0);
                     in(ANS, 60, 79);
                     EXPECT_EQ(2 * ANS + IQ1, 180);
                   },
               .expected =
                   [=] {
                     return Expected{
                         {"תולעמ "_t + D(IQ1) + " :ב הלודג תודומצה תויוזה תחא"_t, than, second}};
                   },
               .title = adjacent,
               .prompt_color = 12}),
      chapter({.name = "QZ3",
               .gen = QZ3,
               .draws = {Draw::exactly([] { return ANS; }, {30, 36, 45, 60})},
               .more =
                   [=] {
                     in(IQ1, 2, 5);
                     EXPECT_EQ(ANS * (IQ1 + 1), 180);
                   },
               .expected =
                   [=] {
                     return Expected{{D(IQ1) + " : יפ הלודג תודומצה תויוזה תחא"_t, than, second}};
                   },
               .title = adjacent,
               .prompt_color = 12}),
      chapter({.name = "QZ4",
               .gen = QZ4,
               .more =
                   [=] {
                     in(IQ1, 1, 120);
                     in(IQ2, 1, 110);
                     in(IQ3, 1, 100);
                     in(ANS, 30, 357);
                     EXPECT_EQ(ANS + IQ1 + IQ2 + IQ3, 360);
                   },
               .expected =
                   [=] {
                     return Expected{{"תב תחאה :תויוז 4 הדוקנל ביבסמ"_t,
                                      ",תולעמ "_t + D(IQ2) + ":תב הינשה ,תולעמ "_t + D(IQ1),
                                      ".תולעמ "_t + D(IQ3) + " :תב תישילשהו"_t,
                                      ".תיעיברה תיוזה לדוג תא בשח"_t}};
                   },
               .title = missing,
               .prompt_color = 12}),
      chapter({.name = "QZ5",
               .gen = QZ5,
               // Every pair of hands the exercise can show.
               .draws = {Draw::exactly([] { return IQ1 * 100 + IQ2; },
                                       [] {
                                         std::set<std::int32_t> all;
                                         for (int a = 1; a <= 5; ++a)
                                           for (int b = a + 2; b <= a + 6; ++b)
                                             all.insert(a * 100 + b);
                                         return all;
                                       }())},
               .more =
                   [=] {
                     in(IQ1, 1, 5);
                     in(IQ2 - IQ1, 2, 6);
                     in(IQ2, 3, 11);
                     EXPECT_EQ(ANS, (IQ2 - IQ1) * 30);
                   },
               .expected =
                   [=] {
                     return Expected{{"לע  הארמ ןועשה לש לודגה גוחמה"_t,
                                      "."_t + D(IQ2) + " :לע הארמ ןטקה גוחמה ,"_t + D(IQ1),
                                      "ןיב (תולעמב) תיוזה לדוג המ"_t, ".ןטקה גוחמל לודגה גוחמה"_t}};
                   },
               .title = missing,
               .prompt_color = 3}),
  };
}

TEST_P(SeedTable, OverManySeeds) {
  check_over_seeds(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Angles, SeedTable, ::testing::ValuesIn(cases()), seed_case_name);

// 640x480: TVX = 15, TVY = 23.
TEST(AnglesFigures, AdjacentAnglesAt640x480) {
  Harness h("<ans><Enter>x", 7);
  IZN = 1;
  ASSERT_FALSE(h.run(QZ1).has_value());
  // The straight line (180, 345)-(360, 345), three pixels thick.
  for (int x : {180, 230, 300, 360})
    for (int y : {344, 345, 346}) EXPECT_EQ(GetPixel(x, y), 12) << x << "," << y;
  EXPECT_EQ(GetPixel(179, 345), 0);
  EXPECT_EQ(GetPixel(361, 345), 0);
  EXPECT_EQ(GetPixel(230, 343), 0);
  EXPECT_EQ(GetPixel(230, 347), 0);
  // The half circle of radius 15 around (270, 345): only the upper half.
  EXPECT_EQ(GetPixel(270, 330), 12);
  EXPECT_EQ(GetPixel(270, 329), 12);
  EXPECT_EQ(GetPixel(270, 331), 12);
  EXPECT_EQ(GetPixel(270, 360), 0);
  EXPECT_EQ(GetPixel(281, 356), 0);
  EXPECT_EQ(GetPixel(264, 338), 0);  // inside the arc, left of the arm
  // The common arm from (270, 345) to (300, 253), thick across x.
  for (int x : {299, 300, 301}) EXPECT_EQ(GetPixel(x, 253), 12) << x;
  EXPECT_EQ(GetPixel(300, 252), 0);
  EXPECT_EQ(GetPixel(285, 299), 12);
}

TEST(AnglesFigures, FourRaysAt640x480) {
  Harness h("<ans><Enter>x", 3);
  IZN = 1;
  ASSERT_FALSE(h.run(QZ4).has_value());
  EXPECT_EQ(GetPixel(180, 299), 12);
  for (auto [x, y] : {std::pair{270, 322}, {210, 368}, {135, 368}, {90, 253}})
    EXPECT_EQ(GetPixel(x, y), 12) << x << "," << y;
  // Nothing beyond the ends.
  EXPECT_EQ(GetPixel(275, 323), 0);
  EXPECT_EQ(GetPixel(210, 372), 0);
  EXPECT_EQ(GetPixel(86, 252), 0);
}

// How many pixels of colour c lie within d of (x, y).
int near(int x, int y, int d, int c) {
  int n = 0;
  for (int yy = y - d; yy <= y + d; ++yy)
    for (int xx = x - d; xx <= x + d; ++xx) n += GetPixel(xx, yy) == c;
  return n;
}

// The hands point at IQ1 and IQ2 and nowhere else: probe half-way out along
// each hour's direction.
void expect_hands(int cx, int cy, double r, int hand, int d) {
  for (int hour = 1; hour <= 12; ++hour) {
    const double a = hour * std::numbers::pi / 6;
    const int x = cx + static_cast<int>(std::lround(0.5 * r * std::sin(a)));
    const int y = cy - static_cast<int>(std::lround(0.5 * r * std::cos(a)));
    EXPECT_EQ(near(x, y, d, hand) > 0, hour == IQ1 || hour == IQ2)
        << "hour " << hour << " hands " << IQ1 << "," << IQ2;
  }
}

TEST(AnglesClock, FaceAt640x480) {
  std::set<std::int32_t> hands_seen;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Harness h("<ans><Enter>x", seed);
    IZN = 1;
    ASSERT_FALSE(h.run(QZ5).has_value());
    hands_seen.insert(IQ1);
    hands_seen.insert(IQ2);
    // Centre (165, 299), R = 60: marks from 0.85 R = 51 to 0.95 R = 57.
    EXPECT_EQ(GetPixel(165, 299), 15);  // where both hands start
    for (int k = 0; k <= 6; ++k) {
      EXPECT_EQ(GetPixel(165, 299 - 51 - k), 14);  // 12
      EXPECT_EQ(GetPixel(165 + 51 + k, 299), 14);  // 3
      EXPECT_EQ(GetPixel(165, 299 + 51 + k), 14);  // 6
      EXPECT_EQ(GetPixel(165 - 51 - k, 299), 14);  // 9
    }
    EXPECT_EQ(GetPixel(165, 299 - 58), 0);
    EXPECT_EQ(GetPixel(165 + 58, 299), 0);
    // Thin: nothing beside the 3 o'clock mark.
    EXPECT_EQ(GetPixel(165 + 54, 298), 0);
    EXPECT_EQ(GetPixel(165 + 54, 300), 0);
    // The first minute mark (6 degrees): (170, 248) to (171, 242).
    EXPECT_EQ(GetPixel(170, 248), 14);
    EXPECT_EQ(GetPixel(171, 242), 14);
    // At 2 o'clock -0.85 R cos 60 is a half: the hour mark (theta = 2 pi/6,
    // one ulp short of 60 degrees) rounds -25.5000...07 away from zero to
    // -26, while the tenth minute mark (theta summed ten times, a few ulps
    // past it) gives -25.4999...93 and -25: the two marks lie one pixel apart.
    EXPECT_EQ(GetPixel(209, 273), 14);
    EXPECT_EQ(GetPixel(214, 270), 14);
    EXPECT_EQ(GetPixel(209, 274), 14);
    EXPECT_EQ(GetPixel(214, 271), 14);
    EXPECT_EQ(GetPixel(209, 275), 0);
    EXPECT_EQ(GetPixel(209, 272), 0);
    expect_hands(165, 299, 60, 15, 2);
    // No numerals on the face: every text is a row, the prompt or a digit.
    for (const auto& t : h.texts()) EXPECT_TRUE(t.x == GetMaxX() / 2 || t.x >= 450) << t.text;
  }
  EXPECT_EQ(hands_seen.size(), 11u);  // hands at 1 to 11 all shown
}

TEST(AnglesClock, FaceAt320x200TakesTheCgaColours) {
  Harness h("<ans><Enter>x", 11, graph::Display::CGA);
  IZN = 1;
  ASSERT_FALSE(h.run(QZ5).has_value());
  // Centre (77, 117), R = 28: the 3 o'clock mark from 24 to 27 out.
  for (int k = 24; k <= 27; ++k) EXPECT_EQ(GetPixel(77 + k, 117), 2);
  EXPECT_EQ(GetPixel(77, 117 - 24), 2);
  EXPECT_EQ(GetPixel(77, 117), 3);
  expect_hands(77, 117, 28, 3, 1);
  const auto texts = h.texts();
  const DrawnText* prompt = find_text(texts, ">");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->color, 3);
}

int count_text(const CliRun& r, const std::string& stored) {
  int n = 0;
  for (const auto& l : r.events("text")) n += json_field(l, "text") == utf8(stored);
  return n;
}

TEST(AnglesChapter, RightAndWrongAnswersFromTheMenuAreCountedOnTheAnglesLine) {
  // Title, no voice, no tones, chapter 1; then three right and two wrong.
  std::string keys = "x221";
  const char* answers[] = {"<ans>", "<wrong>", "<ans>", "<wrong>", "<ans>"};
  for (int i = 0; i < 5; ++i) keys += std::string(answers[i]) + "<Enter>" + (i < 4 ? "x" : "<Esc>");
  keys += "<Esc>x";
  CliRun r = run_cli({"--headless", "--seed", "5", "--keys", keys});
  ASSERT_EQ(r.code, 0);

  auto ex = r.events("exercise");
  auto verdicts = r.events("verdict");
  ASSERT_EQ(ex.size(), 5u);
  ASSERT_EQ(verdicts.size(), 5u);
  const std::set<std::string> names = {"QZ1", "QZ2", "QZ3", "QZ4", "QZ5"};
  for (std::size_t i = 0; i < ex.size(); ++i) {
    EXPECT_EQ(json_field(ex[i], "chapter"), "1");
    EXPECT_TRUE(names.count(json_field(ex[i], "generator"))) << ex[i];
    const std::int64_t ans = std::stoll(json_field(ex[i], "ans"));
    EXPECT_EQ(evaluate(json_field(ex[i], "stans")), std::optional<std::int64_t>(ans));
    const bool right = i % 2 == 0;
    EXPECT_EQ(json_field(verdicts[i], "right"), right ? "true" : "false");
    EXPECT_EQ(json_field(verdicts[i], "typed"), D(right ? ans : ans + 1));
  }
  // Grade 3 of 5 = 60, on the angles line and on no other.
  EXPECT_EQ(count_text(r, " 60 " + std::string(6, ' ') + "5  " + std::string(6, ' ') + "3  " + " " +
                              "       תויוז"_t),
            1);
  // One chapter, one line: nothing on table row 5 (y = 130).
  int table_rows = 0;
  for (const auto& l : r.events("text")) table_rows += json_field(l, "y") == "130";
  EXPECT_EQ(table_rows, 0);
}

}  // namespace
