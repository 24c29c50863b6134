// SPDX-License-Identifier: GPL-2.0-or-later
// A record file read back before rows are appended to it: which layout its
// header row names, the highest session number in it, and how its last row
// ends, each in one pass through a small buffer, so a file of any size is
// read in bounded memory and a file that is not a record is refused from its
// first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "record/format.h"

namespace record {

// Reads up to n bytes at offset into buf; the count, 0 at the end, or -1
// with errno set.
using ReadAt = std::function<long(std::uint64_t offset, char* buf, std::size_t n)>;

struct Head {
  enum class Kind { Blank, Record, NotRecord, Unreadable } kind = Kind::Blank;
  Layout layout = kNewest;  // for a Record
  int err = 0;              // for Unreadable
};
// The file's header row, read from its first bytes alone: Blank for a file
// holding nothing but line ends and a byte-order mark, a Record's layout, or
// NotRecord. A header may follow line ends and a byte-order mark (older
// blank files got it there).
Head read_head(const ReadAt& read);

struct Tail {
  bool ok = false;
  int err = 0;                    // when not ok
  std::int64_t next_session = 1;  // one above the highest session number
  std::string closing;            // as CsvReader::closing()
};
// The whole file, row by row: the next session number and the bytes that
// close a damaged last row.
Tail read_tail(const ReadAt& read, Layout layout);

}  // namespace record
