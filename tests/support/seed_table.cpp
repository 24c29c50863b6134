#include "support/seed_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "dos/shortstring.h"
#include "quiz/question.h"
#include "screen/screen.h"
#include "support/expr.h"
#include "support/harness.h"

namespace testing_support {

void check_over_seeds(const SeedCase& c, int chapter, const std::function<void()>& figure) {
  std::map<const std::int32_t*, std::set<int>> seen;
  for (std::uint32_t k = 0; k < 300; ++k) {
    const std::uint32_t seed = 1 + k * 7919;
    SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
    Harness h("<ans><Enter>x", seed);
    IZN = static_cast<std::int16_t>(chapter);
    quiz::current_generator = c.name;
    g_short_string_cuts = 0;
    ASSERT_FALSE(h.run(c.gen).has_value());
    EXPECT_EQ(g_short_string_cuts, 0u);

    for (const Draw& d : c.draws) {
      EXPECT_GE(*d.v, d.lo);
      EXPECT_LE(*d.v, d.hi);
      seen[d.v].insert(*d.v);
    }
    c.more();
    EXPECT_GT(ANS, 0);
    if (c.whole_steps) {
      EXPECT_EQ(evaluate(STANS.str()), ANS) << STANS.str();
    }

    const Expected e = c.expected();
    EXPECT_EQ(STANS.str(), e.stans);
    // Statement rows: every text between the title and the answer prompt.
    auto t = h.texts();
    auto prompt = std::find_if(t.begin(), t.end(), [](auto& x) { return x.text == ">"; });
    ASSERT_NE(prompt, t.end());
    EXPECT_EQ(prompt->color, 13);
    ASSERT_EQ(prompt - t.begin(), static_cast<long>(1 + e.rows.size()));
    for (std::size_t r = 0; r < e.rows.size(); ++r) {
      EXPECT_EQ(t[1 + r].text, utf8(e.rows[r])) << "row " << 6 + r;
      EXPECT_EQ(t[1 + r].y, screen::wr1_y(static_cast<int>(6 + r)));
      EXPECT_EQ(t[1 + r].color, 14);
    }
    figure();

    auto v = h.events("verdict");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(json_field(v[0], "right"), "true");
  }
  for (const Draw& d : c.draws) {
    EXPECT_EQ(*seen[d.v].begin(), d.lo) << c.name;
    EXPECT_EQ(*seen[d.v].rbegin(), d.hi) << c.name;
  }
}

}  // namespace testing_support
