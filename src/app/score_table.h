// SPDX-License-Identifier: GPL-2.0-or-later
// The score table at the end of the run: one row a chapter that was played.
#pragma once

#include <vector>

#include "platform/drill_events.h"

// Shows the score table and tells the drill's listeners its rows.
void TZN();

namespace app {

using ScoreRow = drill::ScoreRow;

// From the tallies, in chapter order; chapters without an answer are left out.
std::vector<ScoreRow> score_rows();

}  // namespace app
