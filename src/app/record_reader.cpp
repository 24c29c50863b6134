// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/record_reader.h"

#include <algorithm>
#include <cerrno>

namespace app::record {

namespace {

// A header row is short; a first row longer than this is no header.
constexpr std::uint64_t kHeadLimit = std::uint64_t{64} << 10;
// Fields kept of one row: a record's rows have 16 at most.
constexpr std::size_t kFieldsCap = 64;
constexpr std::size_t kChunk = std::size_t{64} << 10;

}  // namespace

const std::vector<std::string>& header(Layout layout) {
  static const std::vector<std::string> kFirst = {
      "Session start", "Session", "Chapter", "Chapter name", "Exercise", "Correct answer",
      "Typed answer",  "Result",  "Seconds", "Asked",        "Right",    "Grade"};
  static const std::vector<std::string> kSecond = {
      "תאריך ושעה", "אזור זמן",    "מפגש",          "תלמיד", "מחשב",  "פרק",   "שם הפרק", "תרגיל",
      "סוג התרגיל", "תשובה נכונה", "תשובה שהוקלדה", "תוצאה", "שניות", "נשאלו", "נכונות",  "ציון"};
  static const std::vector<std::string> kNone;
  switch (layout) {
    case Layout::First:
      return kFirst;
    case Layout::Second:
      return kSecond;
    case Layout::None:
      break;
  }
  return kNone;
}

std::size_t session_column(Layout layout) {
  return layout == Layout::Second ? 2 : 1;
}

void CsvScanner::add(char c) {
  if (field_.size() < kFieldCap) field_ += c;
}

void CsvScanner::end_field() {
  if (row_.size() < kFieldsCap) row_.push_back(field_);
  field_.clear();
}

bool CsvScanner::end_row() {
  end_field();
  state_ = State::FieldStart;
  if (!row_started_) {  // a line end alone: a blank line, no row
    row_.clear();
    return true;
  }
  row_started_ = false;
  fields_.swap(row_);
  row_.clear();
  return sink_(fields_);
}

bool CsvScanner::feed(std::string_view bytes) {
  for (const char c : bytes) {
    any_ = true;
    if (after_cr_) {
      after_cr_ = false;
      if (c == '\n') {  // the LF of a CRLF that already ended its row
        last_ = c;
        continue;
      }
    }
    last_ = c;
    if (state_ == State::Quoted) {
      if (c == '"')
        state_ = State::QuoteInQuoted;
      else
        add(c);
      continue;
    }
    if (state_ == State::QuoteInQuoted && c == '"') {
      add('"');
      state_ = State::Quoted;
      continue;
    }
    if (c == ',') {
      row_started_ = true;
      end_field();
      state_ = State::FieldStart;
      continue;
    }
    if (c == '\r' || c == '\n') {
      after_cr_ = c == '\r';
      if (!end_row()) return false;
      continue;
    }
    row_started_ = true;
    if (state_ == State::FieldStart && c == '"') {
      state_ = State::Quoted;
      continue;
    }
    // After a closing quote a stray byte joins the field, as spreadsheets read it.
    state_ = State::Unquoted;
    add(c);
  }
  return true;
}

std::string CsvScanner::closing() const {
  if (!any_) return "";
  if (state_ == State::Quoted) return "\"\r\n";
  if (!row_started_) {
    if (last_ == '\n') return "";
    if (last_ == '\r') return "\n";
  }
  return "\r\n";
}

bool CsvScanner::finish() {
  if (!row_started_) return true;
  end_field();
  fields_.swap(row_);
  row_.clear();
  return sink_(fields_);
}

Head read_head(const ReadAt& read) {
  Head head;
  bool decided = false;
  CsvScanner scanner([&](const std::vector<std::string>& fields) {
    std::string first = fields.empty() ? std::string() : fields[0];
    if (first.compare(0, kBom.size(), kBom) == 0) first.erase(0, kBom.size());
    if (fields.size() == 1 && first.empty()) return true;  // a byte-order mark alone
    decided = true;
    std::vector<std::string> row = fields;
    row[0] = first;
    for (const Layout l : {Layout::First, Layout::Second}) {
      if (row == header(l)) {
        head.kind = Head::Kind::Record;
        head.layout = l;
        return false;
      }
    }
    head.kind = Head::Kind::NotRecord;
    return false;
  });
  std::string buf(4096, '\0');
  std::uint64_t offset = 0;
  while (!decided && offset < kHeadLimit) {
    const long n = read(offset, buf.data(), buf.size());
    if (n < 0) {
      head.kind = Head::Kind::Unreadable;
      head.err = errno;
      return head;
    }
    if (n == 0) {
      scanner.finish();
      if (!decided) head.kind = Head::Kind::Blank;
      return head;
    }
    offset += static_cast<std::uint64_t>(n);
    scanner.feed(std::string_view(buf.data(), static_cast<std::size_t>(n)));
  }
  if (!decided) head.kind = Head::Kind::NotRecord;
  return head;
}

Tail read_tail(const ReadAt& read, Layout layout) {
  Tail tail;
  const std::size_t col = session_column(layout);
  std::int64_t highest = 0;
  CsvScanner scanner([&](const std::vector<std::string>& fields) {
    if (fields.size() <= col) return true;
    const std::string& f = fields[col];
    if (f.empty() || f.size() > 8 || f.find_first_not_of("0123456789") != std::string::npos)
      return true;
    highest = std::max<std::int64_t>(highest, std::stoll(f));
    return true;
  });
  std::string buf(kChunk, '\0');
  std::uint64_t offset = 0;
  for (;;) {
    const long n = read(offset, buf.data(), buf.size());
    if (n < 0) {
      tail.err = errno;
      return tail;
    }
    if (n == 0) break;
    offset += static_cast<std::uint64_t>(n);
    scanner.feed(std::string_view(buf.data(), static_cast<std::size_t>(n)));
  }
  tail.closing = scanner.closing();
  scanner.finish();
  tail.ok = true;
  tail.next_session = highest + 1;
  return tail;
}

}  // namespace app::record
