// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/csv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "record/format.h"

namespace record {

namespace {

constexpr std::size_t kBuffer = std::size_t{64} << 10;

}  // namespace

void append_row(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& f = fields[i];
    if (f.find_first_of(",\"\r\n") == std::string::npos) {
      out += f;
      continue;
    }
    out += '"';
    for (char c : f) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

Source over(std::string_view text) {
  return [text, at = std::size_t{0}](char* buf, std::size_t n) mutable -> long {
    const std::size_t k = std::min(n, text.size() - at);
    std::copy_n(text.data() + at, k, buf);
    at += k;
    return static_cast<long>(k);
  };
}

CsvReader::CsvReader(Source source, Limits limits)
    : source_(std::move(source)), limits_(limits), buf_(kBuffer, '\0') {}

bool CsvReader::more() {
  if (pos_ < end_) return true;
  if (done_) return false;
  pos_ = 0;
  end_ = 0;
  // The first read gathers enough bytes to tell a byte-order mark.
  const std::size_t want = began_ ? 1 : kBom.size();
  while (end_ < want) {
    long n = 0;
    do {
      errno = 0;
      n = source_(buf_.data() + end_, buf_.size() - end_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      error_ = errno != 0 ? errno : EIO;
      done_ = true;
      end_ = 0;
      return false;
    }
    if (n == 0) {
      done_ = true;
      break;
    }
    end_ += static_cast<std::size_t>(n);
  }
  if (end_ == 0) return false;
  any_ = true;
  last_ = buf_[end_ - 1];
  if (!began_) {
    began_ = true;
    if (std::string_view(buf_.data(), end_).substr(0, kBom.size()) == kBom) {
      pos_ = kBom.size();
      skipped_bom_ = true;
    }
    return more();
  }
  return true;
}

void CsvReader::keep(std::string* f, const char* from, std::size_t n) {
  if (f == &dropped_ || n == 0) return;
  const std::size_t room = limits_.field_bytes - std::min(limits_.field_bytes, f->size());
  f->append(from, std::min(n, room));
}

bool CsvReader::next_row(std::vector<std::string>& fields) {
  if (!more()) return false;
  cut_ = false;
  unended_ = false;
  row_line_ = line_;
  std::size_t count = 0;
  const auto next_field = [&]() -> std::string* {
    std::string* f = &dropped_;
    if (count < limits_.fields) {
      if (count == fields.size()) fields.emplace_back();
      f = &fields[count];
    }
    ++count;
    f->clear();
    return f;
  };
  std::string* f = next_field();
  enum class State { Start, Unquoted, Quoted, QuoteSeen } state = State::Start;
  for (;;) {
    if (!more()) {
      if (error_ != 0) return false;
      cut_ = state == State::Quoted;
      unended_ = true;
      break;
    }
    const char* p = buf_.data() + pos_;
    const char* const e = buf_.data() + end_;
    if (state == State::Start) {
      if (*p == '"') {
        ++pos_;
        state = State::Quoted;
        continue;
      }
      state = State::Unquoted;
    }
    if (state == State::QuoteSeen) {
      if (*p == '"') {  // a doubled quote
        keep(f, p, 1);
        ++pos_;
        state = State::Quoted;
        continue;
      }
      state = State::Unquoted;
    }
    if (state == State::Quoted) {
      const void* found = std::memchr(p, '"', static_cast<std::size_t>(e - p));
      const char* q = found != nullptr ? static_cast<const char*>(found) : e;
      line_ += static_cast<std::size_t>(std::count(p, q, '\n'));
      keep(f, p, static_cast<std::size_t>(q - p));
      pos_ += static_cast<std::size_t>(q - p);
      if (q != e) {
        ++pos_;
        state = State::QuoteSeen;
      }
      continue;
    }
    const char* q = p;
    while (q < e && *q != ',' && *q != '\r' && *q != '\n') ++q;
    keep(f, p, static_cast<std::size_t>(q - p));
    pos_ += static_cast<std::size_t>(q - p);
    if (q == e) continue;
    const char c = *q;
    ++pos_;
    if (c == ',') {
      f = next_field();
      state = State::Start;
      continue;
    }
    // A failed read here is told with the next row: this one has ended.
    if (c == '\r' && more() && buf_[pos_] == '\n') ++pos_;
    ++line_;
    break;
  }
  fields.resize(std::min(count, limits_.fields));
  return true;
}

std::string CsvReader::closing() const {
  if (!any_) return "";
  if (unended_) return cut_ ? "\"\r\n" : "\r\n";
  if (last_ == '\n') return "";
  if (last_ == '\r') return "\n";
  return "\r\n";
}

}  // namespace record
