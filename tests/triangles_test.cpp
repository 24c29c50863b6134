// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chapters/chapters.h"
#include "chapters/triangle_figures.h"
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

// Checks the eighteen triangle exercises and the four outlines they draw on. Generators() is the
// table of exercises, and seed_cases() converts each entry into a SeedCase for the shared check
// over many seeds. Lambdas in the table read the global draws and ANS after a run, so they must
// not be called earlier. The remaining tests look at what the table leaves out: the exact
// computation text and its closing blanks, play from the menu, and the outlines by themselves on
// several displays.
enum Figure { kMsls1, kMsls2, kMsls3, kMsls4 };

// One pixel at 640x480 that lies on exactly one of the four outlines.
struct Probe {
  int x, y;
};
// In the order of Figure, which is used as the index. The points are picked where the outlines
// part: at height 322 the right side of kMsls3 is at x = 300, while that of kMsls1 is at 315 and
// that of kMsls4 at 255.
constexpr Probe kProbes[4] = {{355, 368}, {355, 390}, {300, 322}, {210, 322}};

std::string D(std::int32_t v) {
  return std::to_string(v);
}

// Entries are filled by position, so a new field belongs at the end or every entry must change. A
// null check or exact_rows leaves that test out; the row count is compared either way.
struct Gen {
  const char* name;
  void (*run)();
  int chapter;
  std::string title;  // stored
  int rows;           // statement rows from row 6 on
  int colour_row;     // a row written in another colour, or 0
  int colour;
  Figure figure;
  int ans_lo, ans_hi;
  // The draw whose whole range a few hundred seeds must cover, with its range.
  std::function<std::int32_t()> tracked;
  int tracked_lo, tracked_hi;
  // Further relations between the draws.
  std::function<void()> check;
  // Exact statement rows, for the exercises that show derived numbers.
  std::function<std::vector<std::string>()> exact_rows;
  // The longest of three draws: its bottom needs all three at their least.
  bool only_top_reached = false;
};

std::vector<Gen> Generators() {
  const std::string angle = "הרסחה תיוזה תא בשח"_t;
  const std::string perimeter = "שלושמה ףקיה תא בשח"_t;
  const std::string area = "שלושמה חטש תא בשח"_t;
  const std::string height = "שלושמה הבוג תא בשח"_t;
  // Shared by the area and height exercises. An even base makes IQ1 * IQ2 / 2 exact, so the areas
  // shown in the rows lose nothing to integer division.
  auto even_base = [] {
    EXPECT_EQ(IQ1 % 2, 0);
    EXPECT_GE(IQ1, 22);
    EXPECT_LE(IQ1, 70);
  };
  // Captured by copy in the checks below, because they are called after this function has
  // returned.
  auto in = [](std::int32_t v, int lo, int hi) {
    EXPECT_GE(v, lo);
    EXPECT_LE(v, hi);
  };
  return {
      {"QS1", QS1, 2, angle, 3, 0, 0, kMsls4, 5, 89, [] { return IQ1; }, 1, 85,
       [] { EXPECT_EQ(ANS, 90 - IQ1); }, nullptr},
      {"QS2", QS2, 2, angle, 3, 0, 0, kMsls3, 35, 89, [] { return IQ1; }, 2, 110,
       [] { EXPECT_EQ(IQ1 % 2, 0); }, nullptr},
      {"QS3", QS3, 2, angle, 3, 0, 0, kMsls1, 19, 67, [] { return IQ2; }, 72, 91,
       [=] { in(IQ1, 41, 70); },
       [] {
         // The second angle is worded as a difference: for 50 and 80 the rows show 50 and 30. The
         // answer bounds fit what remains of 180 degrees: 180 - 70 - 91 = 19 and 180 - 41 - 72 =
         // 67.
         return std::vector<std::string>{
             ".תולעמ "_t + D(IQ1) + " :תב איה  שלושמה תויוזמ תחא"_t,
             ".תולעמ "_t + D(IQ2 - IQ1) + "-ב הנושארהמ הלודג הינש תיוז"_t,
             ".תישילשה תיוזה לדוג תא בשח"_t};
       }},
      {"QS4", QS4, 2, perimeter, 4, 0, 0, kMsls2, 126, 213, [] { return IQ3; }, 42, 71,
       [=] {
         in(IQ1, 42, 71);
         in(IQ2, 42, 71);
       },
       nullptr},
      {"QS5", QS5, 2, perimeter, 4, 9, 10, kMsls2, 125, 215, [] { return IQ1; }, 42, 73,
       [=] {
         // The first side must be the longest, or the rows that call the others shorter would show
         // a negative difference.
         EXPECT_GE(IQ1, IQ2);
         EXPECT_GE(IQ1, IQ3);
         in(IQ2, 41, 71);
         in(IQ3, 41, 73);
       },
       [] {
         // Sides of 70, 60 and 65 are shown as 70, 10 less and 5 less.
         return std::vector<std::string>{D(IQ1) + " : שלושמב הנושאר עלצ ךרוא"_t,
                                         "הנושארהמ "_t + D(IQ1 - IQ2) + "-ב הנטק  הינש עלצ"_t,
                                         "הנושארהמ "_t + D(IQ1 - IQ3) + "-ב הנטק תישילש עלצ"_t,
                                         ".שלושמה ףקיה  תא בשח"_t};
       },
       true},
      {"QS6", QS6, 2, "שלושמה עלצ ךרוא תא בשח"_t, 4, 9, 10, kMsls2, 42, 73, [] { return ANS; }, 42,
       73,
       [=] {
         EXPECT_GE(IQ1, IQ2);
         in(IQ1, 42, 71);
         in(IQ2, 41, 71);
         // IQ3 holds the perimeter here and not a third side as in QS5. With sides 60 and 50 and
         // answer 45 the rows show 60, 10 and 155.
         EXPECT_EQ(IQ3, IQ1 + IQ2 + ANS);
       },
       [] {
         return std::vector<std::string>{D(IQ1) + " : שלושמב הנושאר עלצ ךרוא"_t,
                                         "הנושארהמ "_t + D(IQ1 - IQ2) + "-ב הנטק  הינש עלצ"_t,
                                         D(IQ3) + " :אוה שלושמה ףקיה"_t,
                                         ".תישילשה עלצה ךרוא  תא בשח"_t};
       }},
      {"QS7", QS7, 2, perimeter, 2, 0, 0, kMsls3, 45, 135, [] { return IQ1; }, 15, 45,
       // It keeps the side in a text of its own: STI1 stays as it was.
       [] { EXPECT_EQ(STI1.view(), "sentinel"); },
       [] {
         // One side is enough for an equilateral triangle; the answer bounds 45 and 135 are three
         // times 15 and 45.
         return std::vector<std::string>{D(IQ1) + " :תועלצ הווש שלושמב עלצ ךרוא"_t,
                                         ".שלושמה ףקיה  תא בשח"_t};
       }},
      {"QS8", QS8, 2, perimeter, 3, 0, 0, kMsls1, 126, 213, [] { return IQ2; }, 42, 71,
       [=] { in(IQ1, 42, 71); }, nullptr},
      {"QS9", QS9, 2, angle, 3, 0, 0, kMsls3, 70, 178, [] { return IQ1; }, 1, 55, nullptr, nullptr},

      {"QS10", QS10, 3, area, 3, 0, 0, kMsls3, 121, 875, [] { return IQ2; }, 11, 25, even_base,
       nullptr},
      {"QS11", QS11, 3, area, 3, 0, 0, kMsls3, 308, 3150, [] { return IQ2; }, 6, 20, even_base,
       nullptr},
      {"QS12", QS12, 3, area, 3, 8, 13, kMsls4, 242, 2450, [] { return IQ1; }, 22, 70, even_base,
       nullptr},
      {"QS13", QS13, 3, area, 3, 0, 0, kMsls3, 726, 17150, [] { return IQ2; }, 3, 7, even_base,
       [] {
         // IQ2 is a factor here, not a height: the height is IQ2 times the base. The smallest area
         // is 22 x 66 / 2 = 726 and the largest 70 x 490 / 2 = 17150.
         return std::vector<std::string>{",מ״ס "_t + D(IQ1) + " אוה שלושמה סיסב"_t,
                                         "." + D(IQ2) + " יפ סיסבהמ לודג והבוגו"_t,
                                         ".שלושמה חטש תא בשח"_t};
       }},
      {"QS14", QS14, 3, "שלושמה סיסב תא בשח"_t, 3, 0, 0, kMsls3, 22, 70, [] { return IQ2; }, 11, 25,
       [=] {
         even_base();
         // The base is drawn first and the area derived from it, so solving backwards gives a
         // whole number: base 22 and height 11 make 121, and 121 x 2 / 11 is 22 again.
         EXPECT_EQ(ANS, IQ1);
       },
       [] {
         return std::vector<std::string>{",ר״מס "_t + D(IQ1 * IQ2 / 2) + " אוה שלושמה חטש"_t,
                                         ".מ״ס "_t + D(IQ2) + " והבוגו"_t,
                                         ".שלושמה סיסב ךרוא תא בשח"_t};
       }},
      {"QS15", QS15, 3, area, 3, 0, 0, kMsls4, 308, 3150, [] { return IQ2; }, 6, 20, even_base,
       nullptr},
      {"QS16", QS16, 3, height, 3, 0, 0, kMsls3, 11, 25, [] { return IQ1; }, 22, 70, even_base,
       [] {
         // The same area as in QS14, but with the base given and the height asked for.
         return std::vector<std::string>{",ר״מס "_t + D(IQ1 * IQ2 / 2) + " אוה שלושמה חטש"_t,
                                         ".מ״ס "_t + D(IQ1) + " וסיסבו"_t,
                                         ".שלושמה הבוג ךרוא תא בשח"_t};
       }},
      {"QS17", QS17, 3, height, 3, 0, 0, kMsls3, 11, 25, [] { return ANS; }, 11, 25, even_base,
       [] {
         // The base is hidden in the perimeter. For IQ1 = 30 and IQ2 = 12 the rows show area 180
         // and perimeter 90; 90 / 3 = 30 and 180 x 2 / 30 = 12.
         return std::vector<std::string>{
             ",ר״מס "_t + D(IQ1 * IQ2 / 2) + " אוה תועלצ הווש שלושמ חטש"_t,
             ".מ״ס "_t + D(3 * IQ1) + " ופיקהו"_t, ".שלושמה הבוג ךרוא תא בשח"_t};
       }},
      {"QS18", QS18, 3, area, 4, 9, 13, kMsls3, 143, 1050, [] { return IQ4; }, 2, 5,
       [=] {
         even_base();
         in(IQ2, 11, 25);
         // IQ3 is the area before the height grows by IQ4. The answer belongs to the longer
         // height: 22 x (11 + 2) / 2 = 143 at the least, 70 x (25 + 5) / 2 = 1050 at the most.
         EXPECT_EQ(IQ3, IQ1 * IQ2 / 2);
       },
       [] {
         return std::vector<std::string>{
             ",ר״מס "_t + D(IQ3) + " אוה שלושמה חטש"_t, ".מ״ס "_t + D(IQ1) + " וסיסבו"_t,
             ".מ״ס "_t + D(IQ4) + "-ב שלושמה הבוג תא וכיראה"_t, ".שדחה שלושמה חטש תא בשח"_t};
       }},
  };
}

// The table's cases: the seeds 0..299 as the clock starts, STI1 set to a
// sentinel first, and the one outline each exercise draws.
std::vector<SeedCase> seed_cases() {
  std::vector<SeedCase> out;
  for (const Gen& g : Generators()) {
    SeedCase c{g.name, g.run};
    Draw tracked(g.tracked, g.tracked_lo, g.tracked_hi);
    // top_end_only works on an rvalue, hence the move. Without it the draw is copied and both ends
    // of its range must turn up.
    c.draws = {g.only_top_reached ? std::move(tracked).top_end_only() : tracked};
    c.more = g.check;
    // Expected gets rows but no stans, so the wording of the computation is not compared here; its
    // value still has to equal ANS. Without exact rows the function stays null and only c.rows is
    // used.
    if (g.exact_rows) c.expected = [rows = g.exact_rows] { return Expected{rows()}; };
    c.chapter = g.chapter;
    c.title = g.title;
    c.rows = g.rows;
    c.prompt_color = 12;  // the outline leaves colour 12 for the answer field
    c.colour_row = g.colour_row;
    c.colour = g.colour;
    c.ans_lo = g.ans_lo;
    c.ans_hi = g.ans_hi;
    c.first_seed = 0;
    c.seed_step = 1;
    // Runs after the Harness has reset the globals and before the generator, so a changed STI1 can
    // only come from the exercise.
    c.before = [] { STI1 = "sentinel"; };
    c.figure = [figure = g.figure] {
      // One probe must be lit and the other three dark, so a wrong or additional outline is
      // noticed.
      for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(GetPixel(kProbes[f].x, kProbes[f].y), f == figure ? 12 : 0) << "probe " << f;
      }
    };
    out.push_back(std::move(c));
  }
  return out;
}

TEST_P(SeedTable, OverManySeeds) {
  check_over_seeds(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Triangles, SeedTable, ::testing::ValuesIn(seed_cases()), seed_case_name);

TEST(Triangles, ComputationShownAfterAWrongAnswer) {
  Harness h("<wrong><Enter>x", 7);
  IZN = 3;
  h.run(QS18);
  // Built after the run, when the draws are known. With IQ1 = 30, IQ3 = 180 and IQ4 = 3 it reads
  // (30X((180X2:30)+3)):2, which is 30 x 15 / 2 = 225.
  const std::string expected =
      "(" + D(IQ1) + "X((" + D(IQ3) + "X2:" + D(IQ1) + ")+" + D(IQ4) + ")):2  ";
  EXPECT_EQ(STANS.str(), expected);
  // Without this flag the test would pass when no text at all was drawn on row 17.
  bool shown = false;
  for (const auto& t : h.texts())
    if (t.y == 26 * 17) {
      EXPECT_EQ(t.text, utf8(" " + expected + ":בושיחה"_t));
      EXPECT_EQ(t.color, 13);
      shown = true;
    }
  EXPECT_TRUE(shown);
  // One exercise counted for the chapter and none of them right.
  EXPECT_EQ(VZN[3][1], 1);
  EXPECT_EQ(VZN[3][2], 0);
}

TEST(Triangles, TrailingBlanksOfTheComputations) {
  struct Case {
    void (*run)();
    int blanks;
  } cases[] = {{QS1, 0},  {QS2, 2},  {QS3, 0},  {QS4, 0},  {QS5, 0},  {QS6, 0},
               {QS7, 0},  {QS8, 0},  {QS9, 2},  {QS10, 2}, {QS11, 2}, {QS12, 2},
               {QS13, 2}, {QS14, 3}, {QS15, 2}, {QS16, 3}, {QS17, 2}, {QS18, 2}};
  for (const auto& c : cases) {
    Harness h("<ans><Enter>x", 3);
    // One chapter number serves all eighteen, since only STANS is examined afterwards.
    IZN = 2;
    h.run(c.run);
    const std::string s = STANS.str();
    const std::size_t last = s.find_last_not_of(' ');
    // A text that is empty or all blanks has no last character, and the subtraction below would be
    // meaningless.
    ASSERT_NE(last, std::string::npos);
    // Ten characters with the last non-blank at index 7 leave 10 - 1 - 7 = 2 blanks.
    EXPECT_EQ(s.size() - 1 - last, static_cast<std::size_t>(c.blanks)) << s;
  }
}

TEST(Triangles, MenuKeysRunTheirOwnNineExercises) {
  struct Case {
    char key;
    int first;  // QS<first> .. QS<first + 8>
  } cases[] = {{'2', 1}, {'3', 10}};
  for (const auto& c : cases) {
    std::string keys = "x21";
    keys += c.key;
    for (int i = 0; i < 80; ++i) keys += "<ans><Enter>x";
    // The 81st answer is followed by Esc, which ends the round begun by the 80 before it.
    keys += "<ans><Enter><Esc><Esc>x";
    CliRun r = run_cli({"--headless", "--seed", "9", "--keys", keys});
    EXPECT_EQ(r.code, 0);
    std::map<std::string, int> seen;
    for (const auto& e : r.events("exercise")) {
      EXPECT_EQ(json_field(e, "chapter"), std::string(1, c.key));
      ++seen[json_field(e, "generator")];
    }
    EXPECT_EQ(r.events("exercise").size(), 81u);
    // Nine distinct names, together with the nine expected ones each being seen below, rule out an
    // exercise from the other chapter.
    ASSERT_EQ(seen.size(), 9u);
    // Indexing the map with a name that never came up inserts a zero, which then fails the
    // comparison.
    for (int i = 0; i < 9; ++i) EXPECT_GT(seen["QS" + std::to_string(c.first + i)], 0);
    for (const auto& v : r.events("verdict")) EXPECT_EQ(json_field(v, "right"), "true");
  }
}

TEST(TriangleFigures, OutlinesAt640x480) {
  struct Case {
    void (*draw)();
    std::vector<Probe> on;   // corners and mid-points of the sides
    std::vector<Probe> off;  // inside and just outside
  } cases[] = {
      {MSLS1,
       {{180, 368}, {360, 368}, {270, 276}, {270, 368}, {315, 322}, {225, 322}},
       {{270, 340}, {270, 372}, {365, 368}}},
      {MSLS2,
       {{180, 368}, {360, 391}, {270, 276}, {270, 380}, {315, 334}, {225, 322}},
       {{270, 340}, {270, 368}, {360, 368}}},
      {MSLS3,
       {{210, 368}, {330, 368}, {270, 276}, {270, 368}, {300, 322}, {240, 322}},
       {{270, 340}, {335, 368}, {180, 368}}},
      {MSLS4,
       {{210, 276}, {210, 368}, {300, 368}, {210, 322}, {255, 368}, {255, 322}},
       {{230, 350}, {305, 368}, {210, 270}}},
  };
  for (const auto& c : cases) {
    Harness h;
    // A different colour is set first, so finding 12 afterwards shows that the figure procedure
    // selected it itself.
    SetColor(3);
    c.draw();
    EXPECT_EQ(GetColor(), 12);
    for (const auto& p : c.on) EXPECT_EQ(GetPixel(p.x, p.y), 12) << p.x << "," << p.y;
    // Points inside must stay background, which a filled figure would fail; those just outside
    // catch a side that runs too far.
    for (const auto& p : c.off) EXPECT_EQ(GetPixel(p.x, p.y), 0) << p.x << "," << p.y;
  }
}

TEST(TriangleFigures, FollowTheGridOnSmallerScreens) {
  // 640x350: one cell is 15 x 17; 320x200: 7 x 9.
  struct Case {
    graph::Display d;
    // The same grid cells as at 640x480, where column 14, row 16 is (210, 368) and column 18, row
    // 12 is (270, 276).
    Probe corner, apex;
  } cases[] = {{graph::Display::EGA, {14 * 15, 16 * 17}, {18 * 15, 12 * 17}},
               {graph::Display::CGA, {14 * 7, 16 * 9}, {18 * 7, 12 * 9}}};
  for (const auto& c : cases) {
    Harness h("", 0, c.d);
    MSLS3();
    // Tested against the background alone and not for colour 12, unlike the 640x480 test.
    EXPECT_NE(GetPixel(c.corner.x, c.corner.y), 0);
    EXPECT_NE(GetPixel(c.apex.x, c.apex.y), 0);
    // Two cells above the base and straight below the apex: row 14, halfway down the figure, which
    // is y = 238 on EGA and 126 on CGA.
    EXPECT_EQ(GetPixel(c.apex.x, c.corner.y - 2 * TVY), 0);  // inside
  }
}

}  // namespace
