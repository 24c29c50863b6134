// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"
#include "support/harness.h"
#include "support/seed_table.h"

using testing_support::CliRun;
using testing_support::Draw;
using testing_support::Expected;
using testing_support::Harness;
using testing_support::json_field;
using testing_support::run_cli;
using testing_support::seed_case_name;
using testing_support::SeedCase;
using testing_support::SeedTable;
using testing_support::utf8;

namespace {

// Runs five circle exercises over many seeds and checks the numbers they leave in globals, the
// rows they show and their titles. cases() builds one entry per generator, and the parameterised
// test hands each entry to check_over_seeds. Pi is taken as 22:7, so a circumference is 44/7 of
// the radius, and several checks multiply both sides out to stay in whole numbers. Two further
// tests look at the pixels of the drawn circle and at a complete command-line run in which the
// clock exercise turns up in the circle chapter.
std::string D(std::int32_t v) {
  return std::to_string(v);
}
// A string of one character in the program's own text encoding, so that it can be joined to the
// stored rows; utf8() turns it into U+03C0 for comparison.
const std::string kPi(1, text::kPi);

// Both bounds are inclusive. A miss is recorded without stopping, so the remaining checks of the
// same exercise still run.
void in(std::int32_t v, int lo, int hi) {
  EXPECT_GE(v, lo);
  EXPECT_LE(v, hi);
}

// D:((r X 2 X 22:7):100) divides by the circumference in metres, which is not
// whole (2.2 m for r = 35 cm); worked out with fractions it gives ANS.
bool qmg6_computation_gives_ans() {
  // The text must match to the character, the four trailing spaces included.
  const std::string want = STI2 + ":((" + D(IQ1) + "X2X22:7):100)    ";
  if (STANS.str() != want) return false;
  // For r = 35 and ANS = 500 the distance is 1100: 1100 x 700 = 770,000 and 500 x 35 x 44 =
  // 770,000. In the exercise's own terms, 1100 : 2.2 = 500. Multiplying out avoids the fraction
  // 2.2.
  const std::int64_t d = std::stoll(STI2.str());
  // d : ((r * 44 / 7) / 100) = d * 700 / (r * 44)
  return d * 700 == static_cast<std::int64_t>(ANS) * IQ1 * 44;
}

// Rows 6 on; the pi line carries the pi sign (U+03C0 in the trace).
Expected with_pi(std::vector<std::string> rows) {
  // A failed EXPECT does not return, so the size is tested again below before rows[1] is read.
  EXPECT_GE(rows.size(), 2u);
  if (rows.size() >= 2) {
    EXPECT_NE(utf8(rows[1]).find("\u03C0"), std::string::npos);
  }
  return Expected{std::move(rows)};
}

// The lambdas capture nothing and read IQ1, IQ2, ANS and STI2 when they are called, so they see
// the exercise generated last, not the values from when the table was built.
std::vector<SeedCase> cases() {
  // The seeds 0..299 as the clock starts; every fifteenth answers wrong.
  auto chapter = [](SeedCase c) {
    c.chapter = 9;
    c.first_seed = 0;
    c.seed_step = 1;
    c.wrong_every = 15;
    return c;
  };
  return {
      chapter({.name = "QMG1",
               .gen = QMG1,
               .draws = {Draw::every([] { return IQ1; }, 7, 98, 7)},
               .more =
                   [] {
                     // A radius that is a multiple of 7 makes the circumference whole: 7 gives 44
                     // and 98 gives 616.
                     in(IQ1, 7, 98);
                     EXPECT_EQ(IQ1 % 7, 0);
                     EXPECT_EQ(ANS * 7, IQ1 * 44);
                   },
               .expected =
                   [] {
                     return with_pi({"." + D(IQ1) + " :לגעמ סוידר"_t,
                                     ".( 22:7 יפל "_t + kPi + " בשח )"_t, ".לגעמה ףקיה תא בשח"_t});
                   },
               .title = "לגעמה ףקיה תא בשח"_t}),
      chapter({.name = "QMG3",
               .gen = QMG3,
               .draws = {Draw::every([] { return IQ2; }, 44, 616, 44)},
               .more =
                   [] {
                     // Here the circumference IQ2 is what the pupil sees and IQ1 is the hidden
                     // radius. IQ2 = 44 goes with radius 7 and diameter 14, and 616 with radius 98
                     // and diameter 196, hence the steps of 44 in the draws.
                     in(IQ1, 7, 98);
                     EXPECT_EQ(IQ1 % 7, 0);
                     EXPECT_EQ(IQ2 * 7, IQ1 * 44);
                     EXPECT_EQ(ANS, 2 * IQ1);
                   },
               .expected =
                   [] {
                     return with_pi({"." + D(IQ2) + " :לגעמ ףקיה"_t,
                                     ".( 22:7 יפל "_t + kPi + " בשח )"_t, ".לגעמה רטוק תא בשח"_t});
                   },
               .title = "לגעמה רטוק תא בשח"_t}),
      chapter({.name = "QMG4",
               .gen = QMG4,
               .draws = {Draw::every([] { return IQ2; }, 20, 39, 1)},
               .more =
                   [] {
                     in(IQ1, 7, 98);
                     EXPECT_EQ(IQ1 % 7, 0);
                     in(IQ2, 20, 39);
                     // Dividing by 7 first loses nothing, because the radius was just checked to
                     // be a multiple of 7. Radius 7 at 20 a metre costs 1 x 20 x 44 = 880, the
                     // lower bound below; radius 98 at 39 gives the upper one, 24,024.
                     EXPECT_EQ(ANS, IQ1 / 7 * IQ2 * 44);
                     in(ANS, 880, 14 * 39 * 44);
                   },
               .expected =
                   [] {
                     return with_pi({".רטמ "_t + D(IQ1) + " :לגעמ תרוצב רצח סוידר"_t,
                                     ".(22:7 יפל "_t + kPi + " בשח).רדגב תפקומ רצחה"_t,
                                     ".לקש "_t + D(IQ2) + " :רדג רטמ ריחמ"_t,
                                     ".רדגה ריחמ תא בשח"_t});
                   },
               .title = "רדגה ריחמ תא בשח"_t}),
      chapter({.name = "QMG5",
               .gen = QMG5,
               .draws = {Draw::every([] { return IQ1; }, 35, 126, 7)},
               .more =
                   [] {
                     in(IQ1, 35, 126);
                     EXPECT_EQ(IQ1 % 7, 0);
                     in(IQ2, 5, 14);
                     // Circumference times laps: radius 35 and 5 laps give 5 x 5 x 44 = 1100
                     // metres.
                     EXPECT_EQ(ANS, IQ1 / 7 * IQ2 * 44);
                   },
               .expected =
                   [] {
                     return with_pi({".רטמ "_t + D(IQ1) + " :לגעמ תרוצב חטש סוידר"_t,
                                     ".(22:7 יפל "_t + kPi + " בשח). שיבכב ףקומ חטשה"_t,
                                     ".םימעפ "_t + D(IQ2) + " חטשה תא הפיקה תינוכמ"_t,
                                     ".תינוכמה הרבעש קחרמה המ"_t});
                   },
               .title = "קחרמה תא בשח"_t}),
      chapter({.name = "QMG6",
               .gen = QMG6,
               .draws = {Draw::every([] { return IQ1; }, 35, 56, 7)},
               .more =
                   [] {
                     in(IQ1, 35, 56);
                     EXPECT_EQ(IQ1 % 7, 0);
                     in(IQ2, 500, 5400);
                     // Hundreds of turns, together with a radius divisible by 7, keep the distance
                     // in whole metres: it is IQ1 / 7 x 44 x IQ2 / 100, so 35 cm and 500 turns
                     // give 1100.
                     EXPECT_EQ(IQ2 % 100, 0);
                     EXPECT_EQ(ANS, IQ2);
                     // The distance is the circumference 2 X 22:7 X r cm times the turns.
                     EXPECT_EQ(std::stoll(STI2.str()) * 700,
                               static_cast<std::int64_t>(IQ1) * 44 * IQ2);
                     EXPECT_TRUE(qmg6_computation_gives_ans()) << STANS.str();
                   },
               .expected =
                   [] {
                     return with_pi({".מ״ס "_t + D(IQ1) + " :סוידרב ןפוא עונפואל"_t,
                                     ".(22:7 יפל "_t + kPi + " בשח)"_t,
                                     ".רטמ "_t + STI2 + " עסנ עונפואה"_t,
                                     ".? ןפואה השע םיבוביס המכ"_t});
                   },
               .whole_steps = false,
               .title = "םיבובסה רפסמ תא בשח"_t}),
  };
}

TEST_P(SeedTable, OverManySeeds) {
  check_over_seeds(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Circle, SeedTable, ::testing::ValuesIn(cases()), seed_case_name);

TEST(CircleFigure, MagalAt640x480) {
  // The script gives the right answer, confirms it and passes the wait that follows.
  Harness h("<ans><Enter>x", 4);
  IZN = 9;
  ASSERT_FALSE(h.run(QMG1).has_value());
  // Centre (16 TVX, 14 TVY) = (240, 322), radius 2 TVY = 46, three pixels thick.
  for (int d : {45, 46, 47}) {
    // The four directions from the centre are probed at each distance, so a shifted or flattened
    // circle fails as well as one of the wrong size.
    EXPECT_EQ(GetPixel(240, 322 - d), 12) << d;
    EXPECT_EQ(GetPixel(240, 322 + d), 12) << d;
    EXPECT_EQ(GetPixel(240 - d, 322), 12) << d;
    EXPECT_EQ(GetPixel(240 + d, 322), 12) << d;
  }
  EXPECT_EQ(GetPixel(240, 322), 0);  // no fill
  // 43 and 49 lie two pixels inside and outside the ring of 45 to 47; the pixels right beside it
  // are not tested.
  EXPECT_EQ(GetPixel(240, 322 - 43), 0);
  EXPECT_EQ(GetPixel(240, 322 - 49), 0);
  EXPECT_EQ(GetPixel(240 + 49, 322), 0);
}

// Counts the text events equal to the whole string, not those that merely contain it. The stored
// form is converted first because the trace holds UTF-8.
int count_text(const CliRun& r, const std::string& stored) {
  int n = 0;
  for (const auto& l : r.events("text")) n += json_field(l, "text") == utf8(stored);
  return n;
}

TEST(CircleChapter, TheClockExerciseIsCountedOnTheCircleLine) {
  // The first exercise after the menu comes from the start seed; the second
  // from the clock the first one reseeded from. Find a start time at which
  // the second is the clock, answer it right, the first wrong, and leave.
  const std::string keys = "x229<wrong><Enter>x<ans><Enter><Esc><Esc>x";
  // The script passes the title, answers both sound choices with 2 and picks chapter 9. After the
  // two exercises, one Escape leaves the chapter, the next leaves the menu, and x closes the
  // grades.
  bool found = false;
  for (int seed = 0; seed < 200 && !found; ++seed) {
    CliRun r = run_cli({"--headless", "--seed", std::to_string(seed), "--keys", keys});
    ASSERT_EQ(r.code, 0);
    auto ex = r.events("exercise");
    ASSERT_EQ(ex.size(), 2u);
    // QZ5 is the clock exercise. Other seeds are passed over once their run has ended normally
    // with two exercises.
    if (json_field(ex[1], "generator") != "QZ5") continue;
    found = true;
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The exercise is booked under the chapter chosen in the menu, whichever generator made it.
    EXPECT_EQ(json_field(ex[1], "chapter"), "9");
    auto verdicts = r.events("verdict");
    ASSERT_EQ(verdicts.size(), 2u);
    EXPECT_EQ(json_field(verdicts[0], "right"), "false");
    EXPECT_EQ(json_field(verdicts[1], "right"), "true");
    // The clock's title and rows stood on the screen.
    EXPECT_EQ(count_text(r, "הרסחה תיוזה תא בשח"_t), 1);
    // 1 right of 2 on the circle line, and no angles line.
    EXPECT_EQ(count_text(r, " 50 " + std::string(6, ' ') + "2  " + std::string(6, ' ') + "1  " +
                                " " + "        לגעמ"_t),
              1);
    // The angles label is searched for inside each text, since a grades line would carry figures
    // in front of it.
    for (const auto& l : r.events("text")) {
      const std::string t = json_field(l, "text");
      EXPECT_EQ(t.find(utf8("       תויוז"_t)), std::string::npos) << t;
    }
  }
  // Without this, a run of seeds that never reached the clock would pass with nothing checked.
  EXPECT_TRUE(found) << "no start time in 0..199 draws the clock second";
}

}  // namespace
