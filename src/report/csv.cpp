// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/csv.h"

namespace report {

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

bool CsvReader::next(std::vector<std::string>& fields) {
  const std::size_t n = text_.size();
  if (pos_ >= n) return false;
  row_line_ = line_;
  cut_ = false;
  std::size_t count = 0;
  auto field = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& f = fields[count++];
    f.clear();
    return f;
  };
  for (;;) {
    std::string& f = field();
    if (pos_ < n && text_[pos_] == '"') {
      ++pos_;
      for (;;) {
        const std::size_t q = text_.find('"', pos_);
        if (q == std::string_view::npos) {
          f.append(text_.substr(pos_));
          for (std::size_t i = pos_; i < n; ++i) line_ += text_[i] == '\n';
          pos_ = n;
          cut_ = true;
          fields.resize(count);
          return true;
        }
        for (std::size_t i = pos_; i < q; ++i) line_ += text_[i] == '\n';
        f.append(text_.substr(pos_, q - pos_));
        pos_ = q + 1;
        if (pos_ < n && text_[pos_] == '"') {
          f += '"';
          ++pos_;
          continue;
        }
        break;
      }
    }
    // Unquoted text, or what follows a closing quote up to the separator.
    std::size_t end = pos_;
    while (end < n && text_[end] != ',' && text_[end] != '\n' && text_[end] != '\r') ++end;
    f.append(text_.substr(pos_, end - pos_));
    pos_ = end;
    if (pos_ >= n) break;
    const char c = text_[pos_++];
    if (c == ',') continue;
    if (c == '\r' && pos_ < n && text_[pos_] == '\n') ++pos_;
    ++line_;
    break;
  }
  fields.resize(count);
  return true;
}

void append_csv_row(std::string& out, const std::vector<std::string>& fields) {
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

}  // namespace report
