// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/format.h"

namespace record {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool names(const std::vector<std::string>& row, Layout layout, Match match) {
  const std::vector<std::string>& want = header(layout);
  if (match == Match::Exact) return row == want;
  if (row.size() < want.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (trim(row[i]) != want[i]) return false;
  for (std::size_t i = want.size(); i < row.size(); ++i)
    if (!trim(row[i]).empty()) return false;
  return true;
}

}  // namespace

const std::vector<std::string>& header(Layout layout) {
  static const auto kHeaders = [] {
    std::array<std::vector<std::string>, kLayoutCount> all;
    for (const Layout l : kLayouts)
      for (const ColumnNames& c : kColumns)
        if (const std::string_view name = c.names[index_of(l)]; !name.empty())
          all[index_of(l)].emplace_back(name);
    return all;
  }();
  return kHeaders[index_of(layout)];
}

std::vector<std::string> row(Layout layout, const Values& values) {
  std::vector<std::string> out;
  out.reserve(width(layout));
  for (const ColumnNames& c : kColumns)
    if (!c.names[index_of(layout)].empty())
      out.push_back(values[static_cast<std::size_t>(c.column)]);
  return out;
}

std::optional<Layout> layout_of(const std::vector<std::string>& header_row, Match match) {
  for (const Layout l : kLayouts)
    if (names(header_row, l, match)) return l;
  return std::nullopt;
}

}  // namespace record
