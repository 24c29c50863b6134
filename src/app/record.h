// SPDX-License-Identifier: GPL-2.0-or-later
// A teacher's record of the session (--record FILE): every exercise asked,
// the right and the typed answer, the verdict and the time it took, then the
// grades of the score table, appended to a CSV file that a spreadsheet opens.
//
// The record only listens: it hears the answer check and the score table as
// one of the drill's listeners (platform/drill_events.h), and nothing of the
// drill changes with it or without it.
#pragma once

#include <string>

namespace app::record {

// Opens FILE for appending at start-up; a new or empty file gets the
// byte-order mark and the header row of the second layout at once, a record
// keeps its own layout. PUPIL (UTF-8, empty when unknown) goes into every row
// of the second layout. False and a one-line cause when the file cannot be
// opened, read or written, or holds something other than a record; a file
// this run created is then removed.
bool open(const std::string& path, const std::string& pupil, std::string& error);

// The run's end, however it came: an exercise still waiting for its answer
// gets its row, the summary follows if the score table never came, and the
// file is closed once every row is written. A row that could not be
// written was said on stderr as it happened, as every output's failure is,
// and marks the run's outputs as failed (plat::output_failed). Nothing
// without a record.
void close();

}  // namespace app::record
