// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/file.h"

#include <algorithm>
#include <vector>

#include "record/csv.h"

namespace record {

namespace {

// A header row is short; a first row longer than this is no header.
constexpr std::uint64_t kHeadLimit = std::uint64_t{64} << 10;
// What is kept of a row: a record's rows have 16 fields, a session number 8 digits.
constexpr CsvReader::Limits kLimits = {256, 64};

// The file from its start, as a source; up to limit bytes when one is
// given (`hit` then tells that the limit was reached).
Source from_start(const ReadAt& read, std::uint64_t limit, bool* hit) {
  return [&read, limit, hit, offset = std::uint64_t{0}](char* buf, std::size_t n) mutable -> long {
    if (offset >= limit) {
      if (hit != nullptr) *hit = true;
      return 0;
    }
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, limit - offset));
    const long k = read(offset, buf, n);
    if (k > 0) offset += static_cast<std::uint64_t>(k);
    return k;
  };
}

}  // namespace

Head read_head(const ReadAt& read) {
  Head head;
  bool hit = false;
  CsvReader reader(from_start(read, kHeadLimit, &hit), kLimits);
  std::vector<std::string> row;
  while (reader.next_row(row)) {
    // A row cut off by the limit is no header.
    if (hit && reader.unended()) break;
    // A byte-order mark may open the header's first field, once: the
    // reader has taken the file's own, and one after blank lines (or in
    // quotes) is taken here.
    const bool mark_taken = reader.line() == 1 && reader.skipped_bom();
    if (!mark_taken && !row.empty() && row[0].compare(0, kBom.size(), kBom) == 0)
      row[0].erase(0, kBom.size());
    if (row.size() == 1 && row[0].empty()) continue;  // a blank line, a byte-order mark alone
    if (const auto layout = layout_of(row, Match::Exact)) {
      head.kind = Head::Kind::Record;
      head.layout = *layout;
    } else {
      head.kind = Head::Kind::NotRecord;
    }
    return head;
  }
  if (reader.error() != 0) {
    head.kind = Head::Kind::Unreadable;
    head.err = reader.error();
  } else {
    head.kind = hit ? Head::Kind::NotRecord : Head::Kind::Blank;
  }
  return head;
}

Tail read_tail(const ReadAt& read, Layout layout) {
  Tail tail;
  const std::size_t col = *position(layout, Column::Session);
  std::int64_t highest = 0;
  CsvReader reader(from_start(read, UINT64_MAX, nullptr), kLimits);
  std::vector<std::string> row;
  while (reader.next_row(row)) {
    if (row.size() <= col) continue;
    const std::string& f = row[col];
    if (f.empty() || f.size() > 8 || f.find_first_not_of("0123456789") != std::string::npos)
      continue;
    highest = std::max<std::int64_t>(highest, std::stoll(f));
  }
  if (reader.error() != 0) {
    tail.err = reader.error();
    return tail;
  }
  tail.closing = reader.closing();
  tail.ok = true;
  tail.next_session = highest + 1;
  return tail;
}

}  // namespace record
