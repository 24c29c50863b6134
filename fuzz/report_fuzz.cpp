// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds any bytes to the whole class report as one to three record files
// (the input after its first byte, split at each "\n--\n"; the first byte
// names them, as copies of one pupil's file or as others'): the report is the same whichever
// order the files come in, its HTML and its notes are valid UTF-8, and the
// class table parses as CSV with rows of one width and no cell that a
// spreadsheet would take for a formula.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "record/csv.h"
#include "report/report.h"

namespace {

using fuzz::check;

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80                 ? 1
                            : c >= 0xC2 && c < 0xE0  ? 2
                            : c >= 0xE0 && c < 0xF0  ? 3
                            : c >= 0xF0 && c <= 0xF4 ? 4
                                                     : 0;
    if (len == 0 || i + len > s.size()) return false;
    std::uint32_t cp = len == 1 ? c : c & (0x7Fu >> len);
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kNames[2][3] = {{"file 1.csv", "file 2.csv", "file 3.csv"},
                                           {"dana.csv", "dana (copy).csv", "Dana.CSV"}};
  const char* const* names = kNames[data[0] & 1];
  const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<report::RecordFile> files;
  for (std::size_t at = 0; files.size() < 3;) {
    const std::size_t cut = files.size() == 2 ? std::string_view::npos : in.find("\n--\n", at);
    files.push_back({names[files.size()],
                     std::string(in.substr(at, cut == std::string_view::npos ? cut : cut - at))});
    if (cut == std::string_view::npos) break;
    at = cut + 4;
  }
  const report::ClassReport r = report::make_report(files);
  check(valid_utf8(r.html) && valid_utf8(r.csv));
  for (const std::string& n : r.notes) {
    check(valid_utf8(n));
    fuzz::check_line(n);
  }
  for (const std::string& p : r.problems) check(!p.empty());
  // Every other order of the files: the same report.
  std::vector<report::RecordFile> other(files.rbegin(), files.rend());
  for (std::size_t turn = 0; turn < files.size(); ++turn) {
    const report::ClassReport o = report::make_report(other);
    check(o.html == r.html && o.csv == r.csv && o.notes == r.notes && o.problems == r.problems);
    std::rotate(other.begin(), other.begin() + 1, other.end());
  }
  // The class table: a header and a row a pupil, all of one width, no formula.
  record::CsvReader table(record::over(r.csv));
  std::vector<std::string> row;
  std::size_t width = 0, rows = 0;
  while (table.next_row(row)) {
    check(!table.cut());
    if (rows++ == 0) width = row.size();
    check(row.size() == width);
    for (const std::string& cell : row)
      check(cell.empty() || (cell[0] != '=' && cell[0] != '+' && cell[0] != '-' && cell[0] != '@' &&
                             cell[0] != '\t' && cell[0] != '\r'));
  }
  check(rows == static_cast<std::size_t>(r.pupils) + 1);
  return 0;
}
