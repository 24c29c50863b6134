// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a teacher's record back: which layout its header row names, the
// highest session number in it, and how its last row ends, all in one pass
// over a small buffer, so a file of any size is read in bounded memory and a
// file that is not a record is refused from its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace app::record {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The two layouts a record file can have; its header's first field tells.
enum class Layout { None, First, Second };

const std::vector<std::string>& header(Layout layout);
// The column holding the session number.
std::size_t session_column(Layout layout);

// RFC 4180, fed in pieces: a field opens its quotes at its start only, a
// doubled quote inside stands for one, a row ends at CRLF, LF or a bare CR.
// Fields are kept up to kFieldCap bytes (the rest is read and dropped), so a
// huge field costs no memory.
class CsvScanner {
 public:
  static constexpr std::size_t kFieldCap = 256;
  // Told each row as it ends; false stops the scan.
  using RowSink = std::function<bool(const std::vector<std::string>& fields)>;
  explicit CsvScanner(RowSink sink) : sink_(std::move(sink)) {}

  // False once the sink stopped the scan.
  bool feed(std::string_view bytes);
  // The end of the input: a last row without its line end is told too.
  bool finish();
  // The bytes that close a damaged last row so that what is appended next
  // starts a row of its own: "" for a file that ends with a line end (or is
  // empty), "\n" after a bare CR, "\"\r\n" inside an open quoted field,
  // "\r\n" after anything else.
  std::string closing() const;

 private:
  enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
  void add(char c);
  void end_field();
  bool end_row();

  RowSink sink_;
  State state_ = State::FieldStart;
  bool after_cr_ = false;     // the last byte was a CR that ended a row
  bool row_started_ = false;  // some byte of the current row was read
  bool any_ = false;          // some byte was read at all
  char last_ = 0;
  std::string field_;
  std::vector<std::string> fields_;
  std::vector<std::string> row_;
};

// Reads up to n bytes at offset into buf; the count, 0 at the end, or -1
// with errno set.
using ReadAt = std::function<long(std::uint64_t offset, char* buf, std::size_t n)>;

struct Head {
  enum class Kind { Blank, Record, NotRecord, Unreadable } kind = Kind::Blank;
  Layout layout = Layout::None;
  int err = 0;  // for Unreadable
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
  std::string closing;            // as CsvScanner::closing()
};
// The whole file, row by row: the next session number and the bytes that
// close a damaged last row.
Tail read_tail(const ReadAt& read, Layout layout);

}  // namespace app::record
