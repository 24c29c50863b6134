// SPDX-License-Identifier: GPL-2.0-or-later
// The class report as one HTML file, and the class table as CSV.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/summary.h"

namespace report {

// A self-contained page: inline style and SVG, no script, right to left,
// printing on A4 with each pupil on a sheet of their own.
std::string render_html(const ClassSummary& c);

// The class table (pupils by chapters: last grade, best grade, sessions) as
// CSV a spreadsheet opens: UTF-8 with a byte-order mark, CRLF; no cell
// reads as a formula.
std::string render_class_csv(const ClassSummary& c);

// What the report says at its top about the files (skipped, merged,
// guessed), one line each in Hebrew, for a status line.
std::vector<std::string> note_lines(const ClassSummary& c);

// Text from the files made safe inside HTML: markup characters escaped,
// control characters and broken UTF-8 replaced.
std::string html_text(std::string_view s);

}  // namespace report
