// SPDX-License-Identifier: GPL-2.0-or-later
// CSV (RFC 4180) as the record and the report write and read it: one
// writer, and one reader that pulls row after row from a source of bytes,
// so a file of any size is read through a buffer of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace record {

// One row, fields quoted where they hold a comma, a quote or a line end
// (quotes doubled), ended with CRLF, appended to out.
void append_row(std::string& out, const std::vector<std::string>& fields);

// Reads up to n bytes into buf: the count, 0 at the end, or -1 with errno set.
using Source = std::function<long(char* buf, std::size_t n)>;
// A text held elsewhere, as a source; the text must outlive it.
Source over(std::string_view text);

class CsvReader {
 public:
  // What is kept of a row: longer fields are cut (the rest is read and
  // dropped), further fields dropped, so a huge row costs no memory.
  struct Limits {
    std::size_t field_bytes = static_cast<std::size_t>(-1);
    std::size_t fields = static_cast<std::size_t>(-1);
  };
  explicit CsvReader(Source source) : CsvReader(std::move(source), Limits{}) {}
  CsvReader(Source source, Limits limits);

  // The next row into fields (reusing its strings): true, or false at the
  // end of the input or on a read error (error() then tells). A leading
  // UTF-8 byte-order mark is skipped. A field opens its quotes at its start
  // only, a doubled quote inside stands for one, and a byte after the
  // closing quote joins the field, as spreadsheets read it; a row ends at
  // CRLF, LF or a bare CR outside quotes, so a blank line is a row of one
  // empty field. The last row needs no line end.
  bool next_row(std::vector<std::string>& fields);

  // The row just read ran to the end of the input inside an open quote.
  bool cut() const { return cut_; }
  // The row just read ended at the end of the input, without a line end.
  bool unended() const { return unended_; }
  // The line the row just read began on, from 1 (a line end inside quotes counts).
  std::size_t line() const { return row_line_; }
  // The input began with a byte-order mark, which the first row does not hold.
  bool skipped_bom() const { return skipped_bom_; }
  // errno of a failed read; 0 when none failed.
  int error() const { return error_; }
  // Once next_row has said the end: the bytes that close a damaged last
  // row, so that what is appended next starts a row of its own. "" for an
  // input that ends with LF or CRLF (or is empty), "\n" after a bare CR,
  // "\"\r\n" inside an open quote, "\r\n" after anything else.
  std::string closing() const;

 private:
  bool more();  // true when a byte is there to read at pos_
  void keep(std::string* f, const char* from, std::size_t n);

  Source source_;
  Limits limits_;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool done_ = false;  // the source said its end, or failed
  bool began_ = false;
  bool skipped_bom_ = false;
  int error_ = 0;
  bool any_ = false;  // some byte was read at all
  char last_ = 0;     // the last byte read
  bool cut_ = false;
  bool unended_ = false;
  std::size_t line_ = 1;
  std::size_t row_line_ = 0;
  std::string dropped_;  // the fields past the limit are read into this
};

}  // namespace record
