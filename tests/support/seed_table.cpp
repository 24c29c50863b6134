// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/seed_table.h"

#include <algorithm>
#include <utility>

#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"
#include "support/expr.h"
#include "support/harness.h"

namespace testing_support {

// Runs a generator under many seeds and checks its draws, texts, verdict and picture against a
// SeedCase. A Draw reads its value through a callback after the generator has run, so it sees the
// globals that run left behind. check_over_seeds builds a new Harness per seed, checks that run,
// and gathers the drawn values in sets that are judged once the loop is over. in_chapter and
// replayed prepare cases for it, and outline_at makes a figure check.
Draw::Draw(const std::int32_t* var, std::int32_t lo, std::int32_t hi)
    : value([var] { return *var; }), lo(lo), hi(hi) {}

Draw::Draw(std::function<std::int32_t()> value, std::int32_t lo, std::int32_t hi)
    : value(std::move(value)), lo(lo), hi(hi) {}

// The set must not be empty: its smallest and largest members become the bounds, and they are read
// before the set is moved away.
Draw Draw::exactly(std::function<std::int32_t()> value, std::set<std::int32_t> all) {
  Draw d(std::move(value), *all.begin(), *all.rbegin());
  d.all = std::move(all);
  return d;
}

// The upper bound is the last value reached, not hi itself: 1 to 10 by 4 gives 1, 5, 9 and a bound
// of 9.
Draw Draw::every(std::function<std::int32_t()> value, std::int32_t lo, std::int32_t hi,
                 std::int32_t step) {
  std::set<std::int32_t> all;
  for (std::int32_t v = lo; v <= hi; v += step) all.insert(v);
  return exactly(std::move(value), std::move(all));
}

// Callable on a temporary or a moved Draw only, because it moves its own contents into the result.
Draw Draw::top_end_only() && {
  low_end = false;
  return std::move(*this);
}

std::vector<SeedCase> in_chapter(int chapter, std::vector<SeedCase> cases,
                                 const std::function<void()>& figure) {
  for (SeedCase& c : cases) {
    c.chapter = chapter;
    c.figure = figure;
  }
  return cases;
}

void check_over_seeds(const SeedCase& c) {
  // One set per draw, kept outside the seed loop so that coverage adds up over the runs.
  std::vector<std::set<std::int32_t>> seen(c.draws.size());
  for (std::uint32_t k = 0; k < 300; ++k) {
    // With the default start 1 and step 7919 the seeds are 1, 7920, 15839 and so on.
    const std::uint32_t seed = c.first_seed + k * c.seed_step;
    SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
    // A right answer proves no row was cut; a wrong one now and then shows
    // that the computation row fits too.
    const bool wrong = c.wrong_every > 0 && seed % static_cast<std::uint32_t>(c.wrong_every) == 0;
    Harness h(wrong ? "<wrong><Enter>x" : "<ans><Enter>x", seed);
    // The chapter must be set after the Harness, which resets the globals, and before the
    // generator, whose verdict is tallied under it.
    IZN = static_cast<std::int16_t>(c.chapter);
    quiz::current_generator = c.name;
    if (c.before) c.before();
    g_short_string_cuts = 0;
    // An ASSERT that fails leaves the function, so later seeds and the coverage check are skipped.
    ASSERT_EQ(h.run(c.gen), std::nullopt);
    EXPECT_EQ(g_short_string_cuts, 0u);

    if (c.replay) RandSeed = seed;  // the clock the generator reseeded from starts at the seed
    for (std::size_t d = 0; d < c.draws.size(); ++d) {
      const std::int32_t v = c.draws[d].value();
      EXPECT_GE(v, c.draws[d].lo) << "draw " << d;
      EXPECT_LE(v, c.draws[d].hi) << "draw " << d;
      seen[d].insert(v);
    }
    if (c.more) c.more();
    EXPECT_GE(ANS, c.ans_lo);
    EXPECT_LE(ANS, c.ans_hi);

    // Called after the run because the expected texts are built from the values just drawn.
    const std::optional<Expected> e = c.expected ? std::optional(c.expected()) : std::nullopt;
    if (e && e->stans) {
      EXPECT_EQ(STANS.str(), *e->stans);
    }
    if (c.whole_steps && !STANS.empty()) {
      const auto value = evaluate(STANS.str());
      ASSERT_TRUE(value.has_value()) << utf8(STANS.str());
      EXPECT_EQ(*value, ANS) << STANS.str();
    }
    // Longer computations would lose their label on row 17.
    EXPECT_LE(STANS.length(), 32u);

    auto ex = h.events("exercise");
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_EQ(json_field(ex[0], "ans"), std::to_string(ANS));
    EXPECT_EQ(json_field(ex[0], "generator"), c.name);
    auto v = h.events("verdict");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(json_field(v[0], "right"), wrong ? "false" : "true");
    EXPECT_EQ(VZN[c.chapter][1], 1);
    EXPECT_EQ(VZN[c.chapter][2], wrong ? 0 : 1);

    // The title, the statement rows, then the answer prompt.
    const auto t = h.texts();
    ASSERT_FALSE(t.empty());
    if (!c.title.empty()) {
      EXPECT_EQ(t[0].text, utf8(c.title));
    }
    EXPECT_EQ(t[0].y, 2 * TVY + 4);
    const std::size_t rows = e ? e->rows.size() : static_cast<std::size_t>(c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(rows, static_cast<std::size_t>(c.rows));
    }
    auto prompt = std::find_if(t.begin(), t.end(), [](auto& x) { return x.text == ">"; });
    ASSERT_NE(prompt, t.end());
    // Text 0 is the title, so with three statement rows the prompt must be text 4; an extra or
    // missing text shifts it.
    ASSERT_EQ(prompt - t.begin(), static_cast<long>(1 + rows));
    for (std::size_t r = 0; r < rows; ++r) {
      const int row = static_cast<int>(6 + r);
      const DrawnText& line = t[1 + r];
      if (e) {
        EXPECT_EQ(line.text, utf8(e->rows[r])) << "row " << row;
      }
      EXPECT_EQ(line.x, GetMaxX() / 2) << "row " << row;
      EXPECT_EQ(line.y, screen::wr1_y(row)) << "row " << row;
      EXPECT_EQ(line.color, row == c.colour_row ? c.colour : 14) << "row " << row;
      EXPECT_EQ(line.size, 2) << "row " << row;
    }
    EXPECT_EQ(prompt->x, 30 * TVX);
    EXPECT_EQ(prompt->color, c.prompt_color);
    if (wrong && !STANS.empty()) {
      const DrawnText* computation = find_text(t, utf8(" " + STANS + ":בושיחה"_t));
      ASSERT_NE(computation, nullptr);
      EXPECT_EQ(computation->y, screen::wr1_y(17));
    }
    if (c.figure) c.figure();
  }
  // Each seed inserted a value for each draw, so the sets have a first and a last member here.
  for (std::size_t d = 0; d < c.draws.size(); ++d) {
    const Draw& draw = c.draws[d];
    if (!draw.all.empty()) {
      EXPECT_EQ(seen[d], draw.all) << c.name << " draw " << d;
      continue;
    }
    if (draw.low_end) {
      EXPECT_EQ(*seen[d].begin(), draw.lo) << c.name << " draw " << d;
    }
    EXPECT_EQ(*seen[d].rbegin(), draw.hi) << c.name << " draw " << d;
  }
}

std::string seed_case_name(const ::testing::TestParamInfo<SeedCase>& info) {
  return info.param.name;
}

void PrintTo(const SeedCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<SeedCase> replayed(int chapter, const std::vector<ReplayCase>& cases) {
  std::vector<SeedCase> out;
  for (const ReplayCase& k : cases) {
    SeedCase c{k.name, k.run};
    c.more = k.check_draws;
    // The two functions are copied into the closure, which may outlive the list of cases. An empty
    // stans result is still compared, so STANS must then be empty too.
    c.expected = [rows = k.rows, stans = k.stans] { return Expected{rows(), stans()}; };
    c.chapter = chapter;
    c.title = k.title;
    c.prompt_color = k.prompt_color;
    c.ans_lo = k.ans_lo;
    c.ans_hi = k.ans_hi;
    c.first_seed = 1;
    c.seed_step = 1;
    c.replay = true;
    out.push_back(std::move(c));
  }
  return out;
}

// The points move into the returned function, so the caller need not keep them.
std::function<void()> outline_at(std::vector<Point> on, Point inside) {
  return [on = std::move(on), inside] {
    for (const Point& p : on) EXPECT_EQ(GetPixel(p.x, p.y), 12) << "at " << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(inside.x, inside.y), 0) << "inside";
  };
}

}  // namespace testing_support
