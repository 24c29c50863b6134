// SPDX-License-Identifier: GPL-2.0-or-later
// A CSV reader (RFC 4180) over a text held in memory, one row at a time, and
// the writer of the report's own CSV.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace report {

class CsvReader {
 public:
  // The text of a whole file; a leading UTF-8 byte-order mark is skipped.
  explicit CsvReader(std::string_view text);

  // Reads the next row into `fields` (reusing its strings); false at the
  // end. A row ends at CRLF, LF or a bare CR; a line end inside quotes is
  // a field's.
  // A row whose quote is still open at the end of the text is cut:
  // `cut()` then says so.
  bool next(std::vector<std::string>& fields);
  bool cut() const { return cut_; }
  // The line the last row read began on, from 1.
  std::size_t line() const { return row_line_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t row_line_ = 0;
  bool cut_ = false;
};

// One CSV row, fields quoted where needed, ended with CRLF.
void append_csv_row(std::string& out, const std::vector<std::string>& fields);

}  // namespace report
