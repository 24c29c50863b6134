// SPDX-License-Identifier: GPL-2.0-or-later
// The one case table of the chapter tests: each generator run over a few
// hundred seeds, its draws, rows, computation, verdict and figure checked.
// A chapter test lists its cases and instantiates the table with them
// (tests/rhombus_test.cpp):
//
//   TEST_P(SeedTable, OverManySeeds) { check_over_seeds(GetParam()); }
//   INSTANTIATE_TEST_SUITE_P(Rhombus, SeedTable,
//                            ::testing::ValuesIn(in_chapter(7, cases(), figure)),
//                            seed_case_name);
//
// Each generator is then a test of its own, named after it: `ctest -R QZ5` or
// `--gtest_filter='*QZ5*'` runs the clock exercise alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// A value a generator draws or derives from its draws: its bounds, and the
// values that must turn up over the seeds (both ends unless told otherwise).
struct Draw {
  Draw(const std::int32_t* var, std::int32_t lo, std::int32_t hi);
  Draw(std::function<std::int32_t()> value, std::int32_t lo, std::int32_t hi);
  // Exactly these values, each at least once.
  static Draw exactly(std::function<std::int32_t()> value, std::set<std::int32_t> all);
  // Every step-th value from lo to hi, each at least once.
  static Draw every(std::function<std::int32_t()> value, std::int32_t lo, std::int32_t hi,
                    std::int32_t step);
  // Only the top end must turn up: the bottom needs several draws at their least.
  Draw top_end_only() &&;

  std::function<std::int32_t()> value;
  std::int32_t lo, hi;
  std::set<std::int32_t> all;  // empty: the two ends
  bool low_end = true;
};

struct Expected {
  std::vector<std::string> rows;          // rows 6, 7, ... in stored order
  std::optional<std::string> stans = {};  // the computation; nullopt: not compared
};

struct SeedCase {
  const char* name;  // the generator's name, and the test's
  void (*gen)();
  std::vector<Draw> draws = {};
  std::function<void()> more = {};          // what the draws must satisfy, and ANS
  std::function<Expected()> expected = {};  // null: the rows are only counted (`rows`)
  bool whole_steps = true;                  // every step of the computation is whole: it gives ANS

  int chapter = 0;
  std::function<void()> figure = {};            // checks the final screen
  std::string title = {};                       // stored; empty: not compared
  int rows = 0;                                 // statement rows; 0: as many as `expected` gives
  int prompt_color = 13;                        // the colour the figure leaves for the answer field
  int colour_row = 0;                           // a statement row written in another colour ...
  int colour = 14;                              // ... this one
  std::int32_t ans_lo = 1, ans_hi = 9'999'999;  // the answer field holds seven digits
  std::uint32_t first_seed = 1, seed_step = 7919;
  int wrong_every = 0;                // seeds divisible by it answer wrong; 0: never
  bool replay = false;                // RandSeed set back to the seed before `more`
  std::function<void()> before = {};  // runs before the generator
};

// A figure check: the outline in colour 12 at each of `on`, the background
// at `inside`.
struct Point {
  int x, y;
};
std::function<void()> outline_at(std::vector<Point> on, Point inside);

// The chapter's cases, each given its chapter number and figure check.
std::vector<SeedCase> in_chapter(int chapter, std::vector<SeedCase> cases,
                                 const std::function<void()>& figure);

// 300 seeds. Each: nothing cut, the draws in range, `more`, ANS in range, the
// computation as expected, evaluating to ANS when its steps are whole and
// short enough for its row, one exercise and one verdict traced, the tally of
// the chapter counted, the title on top, the statement rows centred in colour
// 14 at their rows, the prompt in its colour, after a wrong answer the
// computation on row 17, the figure. Over all seeds: every value of each draw
// that must turn up did.
void check_over_seeds(const SeedCase& c);

// A case as the squares and rectangles chapters write it: the generator's
// draws replayed from the seed it reseeded with, and the rows and computation
// expected from the values drawn.
struct ReplayCase {
  const char* name;
  void (*run)();
  std::function<void()> check_draws;               // replays the draws, checks what was kept
  std::function<std::vector<std::string>()> rows;  // rows 6, 7, ... in stored order
  std::string title;
  std::function<std::string()> stans;  // the computation; empty where none is shown
  int ans_lo, ans_hi;
  int prompt_color;
};

// Those cases in the table: the seeds 1..300, each draw replayed.
std::vector<SeedCase> replayed(int chapter, const std::vector<ReplayCase>& cases);

class SeedTable : public ::testing::TestWithParam<SeedCase> {};
std::string seed_case_name(const ::testing::TestParamInfo<SeedCase>& info);
void PrintTo(const SeedCase& c, std::ostream* os);

}  // namespace testing_support
