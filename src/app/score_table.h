// SPDX-License-Identifier: GPL-2.0-or-later
// The numbers of the score table, one row a chapter that was played.
#pragma once

#include <cstdint>
#include <vector>

namespace app {

struct ScoreRow {
  int chapter;         // 1..9
  std::int32_t asked;  // questions answered
  std::int32_t right;  // right answers
  std::int32_t grade;  // 100 * right / asked, truncated
};

// From the tallies, in chapter order; chapters without an answer are left out.
std::vector<ScoreRow> score_rows();

}  // namespace app
