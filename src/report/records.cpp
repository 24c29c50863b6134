// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>

#include "chapters/kinds.h"
#include "record/csv.h"
#include "record/format.h"

namespace report {

namespace {

using ::record::Column;
using ::record::Layout;

// Where each value stands in a layout's row; -1 where the layout has none.
struct Columns {
  explicit Columns(Layout layout) : count(::record::width(layout)) {
    for (const auto& c : ::record::kColumns) {
      const auto p = ::record::position(layout, c.column);
      at[static_cast<std::size_t>(c.column)] = p ? static_cast<int>(*p) : -1;
    }
  }
  int operator[](Column c) const { return at[static_cast<std::size_t>(c)]; }
  std::array<int, ::record::kColumnCount> at{};
  std::size_t count;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<std::int64_t> whole(std::string_view s) {
  s = trim(s);
  // A spreadsheet may write a whole number as "7.0" or "7,0".
  if (const auto dot = s.find_first_of(".,"); dot != std::string_view::npos) {
    const std::string_view rest = s.substr(dot + 1);
    if (rest.empty() || rest.find_first_not_of('0') != std::string_view::npos) return {};
    s = s.substr(0, dot);
  }
  if (s.empty()) return {};
  std::int64_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return {};
  return v;
}

// Seconds as written ("7.0", "7", "12.85", "7,0") in tenths, rounded.
std::optional<std::int64_t> tenths(std::string_view s) {
  s = trim(s);
  const auto dot = s.find_first_of(".,");
  const std::string_view ints = s.substr(0, dot);
  const std::string_view frac = dot == std::string_view::npos ? "" : s.substr(dot + 1);
  if (ints.empty() || ints.size() > 12) return {};
  std::int64_t v = 0;
  for (char c : ints) {
    if (c < '0' || c > '9') return {};
    v = v * 10 + (c - '0');
  }
  for (char c : frac)
    if (c < '0' || c > '9') return {};
  int first = frac.empty() ? 0 : frac[0] - '0';
  const bool up = frac.size() > 1 && frac[1] >= '5';
  return v * 10 + first + (up ? 1 : 0);
}

int digits(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return -1;
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// A session's start as the drill writes it (2026-12-20T09:37:37+02:00 or
// 2026-12-20 09:37:37) or as a spreadsheet may save it again (20/12/2026
// 09:37, 20.12.26 09:37:37): "YYYY-MM-DD HH:MM:SS", and the offset written
// after it, if any.
bool parse_start(std::string_view s, std::string& start, std::string& offset) {
  s = trim(s);
  int y = 0, mo = 0, d = 0;
  std::size_t p = 0;
  if (digits(s, 0, 4) >= 0 && s.size() > 4 && s[4] == '-') {
    y = digits(s, 0, 4);
    mo = digits(s, 5, 2);
    d = digits(s, 8, 2);
    if (s.size() < 10 || s[7] != '-') return false;
    p = 10;
  } else {
    // Day first, as Israel writes it.
    std::size_t i = 0;
    int parts[3] = {-1, -1, -1};
    for (int k = 0; k < 3; ++k) {
      const std::size_t b = i;
      int v = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - b < 4) v = v * 10 + (s[i++] - '0');
      if (i == b) return false;
      parts[k] = i - b == 2 && k == 2 ? 2000 + v : v;
      if (k < 2) {
        if (i >= s.size() || (s[i] != '/' && s[i] != '.')) return false;
        ++i;
      }
    }
    d = parts[0];
    mo = parts[1];
    y = parts[2];
    p = i;
  }
  if (y < 1900 || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
  int h = 0, mi = 0, se = 0;
  if (p < s.size()) {
    if (s[p] != 'T' && s[p] != ' ') return false;
    ++p;
    // "9:37" as well as "09:37".
    const int h1 = digits(s, p, 2);
    if (h1 >= 0 && p + 2 < s.size() + 1 && (p + 2 == s.size() || s[p + 2] == ':')) {
      h = h1;
      p += 2;
    } else if (digits(s, p, 1) >= 0 && p + 1 < s.size() && s[p + 1] == ':') {
      h = digits(s, p, 1);
      p += 1;
    } else {
      return false;
    }
    if (p >= s.size() || s[p] != ':') return false;
    mi = digits(s, p + 1, 2);
    p += 3;
    if (mi < 0) return false;
    if (p < s.size() && s[p] == ':') {
      se = digits(s, p + 1, 2);
      if (se < 0) return false;
      p += 3;
      while (p < s.size() && (s[p] == '.' || (s[p] >= '0' && s[p] <= '9'))) ++p;
    }
    if (h > 23 || mi > 59 || se > 60) return false;
  }
  std::string_view rest = s.substr(p);
  if (!rest.empty()) {
    if (rest == "Z") {
      offset = "+00:00";
    } else if ((rest[0] == '+' || rest[0] == '-') &&
               ((rest.size() == 6 && rest[3] == ':' && digits(rest, 1, 2) >= 0 &&
                 digits(rest, 4, 2) >= 0) ||
                (rest.size() == 5 && digits(rest, 1, 4) >= 0))) {
      offset = rest.size() == 6
                   ? std::string(rest)
                   : std::string(rest.substr(0, 3)) + ":" + std::string(rest.substr(3));
    } else {
      return false;
    }
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, se);
  start = buf;
  return true;
}

bool parse_offset(std::string_view s, std::string& offset) {
  s = trim(s);
  if (s.empty()) return true;
  if (s.size() == 6 && (s[0] == '+' || s[0] == '-') && s[3] == ':' && digits(s, 1, 2) >= 0 &&
      digits(s, 4, 2) >= 0) {
    offset = std::string(s);
    return true;
  }
  return false;
}

// In the words of any layout: a sheet may mix them.
std::optional<Result> parse_result(std::string_view s) {
  s = trim(s);
  for (const Layout l : ::record::kLayouts) {
    const ::record::Words w = ::record::words(l);
    if (s == w.right) return Result::Right;
    if (s == w.wrong) return Result::Wrong;
    if (s == w.unanswered) return Result::Unanswered;
  }
  return {};
}

bool is_summary(std::string_view exercise) {
  for (const Layout l : ::record::kLayouts)
    if (exercise == ::record::words(l).summary) return true;
  return false;
}

bool all_empty(const std::vector<std::string>& row) {
  return std::all_of(row.begin(), row.end(), [](const std::string& f) { return trim(f).empty(); });
}

std::string session_key(const Session& s) {
  std::string k;
  k.reserve(64);
  for (const std::string* part : {&s.start, &s.offset, &s.number, &s.pupil, &s.machine}) {
    k += *part;
    k += '\x1f';
  }
  return k;
}

// One data row into a session of `file`; false when it does not parse.
class FileReader {
 public:
  FileReader(std::string_view name, Layout layout, Records& out)
      : file_(name), stem_(file_stem(name)), cols_(layout), out_(out) {}

  bool row(std::vector<std::string>& f) {
    if (f.size() > cols_.count) {
      for (std::size_t i = cols_.count; i < f.size(); ++i)
        if (!trim(f[i]).empty()) return false;
    }
    // A sheet may leave out a row's empty fields at its end.
    if (f.size() < cols_.count) f.resize(cols_.count);
    const auto at = [&](int i) -> std::string_view {
      return i < 0 ? std::string_view() : trim(f[static_cast<std::size_t>(i)]);
    };
    Session probe;
    if (!parse_start(at(cols_[Column::Start]), probe.start, probe.offset)) return false;
    if (cols_[Column::Offset] >= 0 && !parse_offset(at(cols_[Column::Offset]), probe.offset))
      return false;
    const auto number = whole(at(cols_[Column::Session]));
    const auto chapter = whole(at(cols_[Column::Chapter]));
    if (!number || *number < 1 || !chapter || *chapter < 1 || *chapter > 9) return false;
    probe.number = std::to_string(*number);
    probe.pupil = std::string(at(cols_[Column::Pupil]));
    probe.machine = std::string(at(cols_[Column::Machine]));
    const int ch = static_cast<int>(*chapter);
    const std::string_view exercise = at(cols_[Column::Exercise]);
    if (exercise.empty()) return false;
    const bool summary = is_summary(exercise);
    std::optional<Score> score;
    std::optional<Answer> answer;
    if (summary) {
      const auto asked = whole(at(cols_[Column::Asked]));
      const auto right = whole(at(cols_[Column::RightCount]));
      const auto grade = whole(at(cols_[Column::Grade]));
      if (!asked || !right || !grade || *asked < 1 || *right < 0 || *right > *asked || *grade < 0 ||
          *grade > 100 || *asked > 1'000'000)
        return false;
      score = Score{static_cast<int>(*asked), static_cast<int>(*right), static_cast<int>(*grade)};
    } else {
      const auto result = parse_result(at(cols_[Column::Result]));
      const auto right = whole(at(cols_[Column::Right]));
      if (!result || !right) return false;
      Answer a;
      a.chapter = ch;
      a.exercise = std::string(exercise);
      a.right = std::to_string(*right);
      a.typed = std::string(at(cols_[Column::Typed]));
      if (a.typed.find_first_not_of("0123456789") != std::string::npos) return false;
      a.result = *result;
      if (const std::string_view sec = at(cols_[Column::Seconds]); !sec.empty()) {
        const auto t = tenths(sec);
        if (!t) return false;
        a.tenths = *t;
      } else if (a.result != Result::Unanswered) {
        return false;
      }
      const std::string_view known = chapters::kind_name(a.exercise);
      const std::string_view written = at(cols_[Column::Kind]);
      a.kind = std::string(!known.empty() ? known : !written.empty() ? written : exercise);
      answer = std::move(a);
    }
    Session& s = session_of(probe);
    if (out_.chapter_names[ch].empty())
      out_.chapter_names[ch] = std::string(at(cols_[Column::ChapterName]));
    if (score)
      s.summaries[ch] = *score;
    else
      s.answers.push_back(std::move(*answer));
    return true;
  }

 private:
  Session& session_of(Session& probe) {
    std::string key = session_key(probe);
    if (key == last_key_) return out_.sessions[last_];
    auto [it, fresh] = index_.try_emplace(key, out_.sessions.size());
    if (fresh) {
      probe.display = probe.pupil.empty() ? stem_ : probe.pupil;
      probe.file = file_;
      out_.sessions.push_back(std::move(probe));
    }
    last_key_ = std::move(key);
    last_ = it->second;
    return out_.sessions[last_];
  }

  std::string file_;
  std::string stem_;
  Columns cols_;
  Records& out_;
  std::unordered_map<std::string, std::size_t> index_;
  std::string last_key_;
  std::size_t last_ = 0;
};

bool same_answer(const Answer& a, const Answer& b) {
  return a.chapter == b.chapter && a.exercise == b.exercise && a.right == b.right &&
         a.typed == b.typed && a.result == b.result && a.tenths == b.tenths;
}

}  // namespace

std::string file_stem(std::string_view name) {
  if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  if (name.size() > 4) {
    std::string ext(name.substr(name.size() - 4));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (ext == ".csv") name.remove_suffix(4);
  }
  return std::string(name);
}

void read_record(std::string_view name, ::record::Source source, Records& out) {
  const std::string shown(name);
  ::record::CsvReader reader(std::move(source));
  std::vector<std::string> row;
  if (!reader.next_row(row) || (row.size() == 1 && trim(row[0]).empty() && !reader.next_row(row))) {
    out.not_records.push_back({shown, true});
    return;
  }
  const auto layout = ::record::layout_of(row, ::record::Match::SavedAgain);
  if (!layout) {
    out.not_records.push_back({shown, false});
    return;
  }
  FileReader file(name, *layout, out);
  int bad = 0;
  const std::size_t first = out.sessions.size();
  while (reader.next_row(row)) {
    if (all_empty(row)) continue;
    ++out.rows;
    if (reader.cut() || !file.row(row)) ++bad;
  }
  for (std::size_t i = first; i < out.sessions.size(); ++i)
    out.sessions[i].file_sessions = out.sessions.size() - first;
  if (bad > 0) out.skipped_rows.emplace_back(shown, bad);
}

void read_record(std::string_view name, std::string_view text, Records& out) {
  read_record(name, ::record::over(text), out);
}

void drop_repeated_sessions(Records& records) {
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  for (std::size_t i = 0; i < records.sessions.size(); ++i)
    by_key[session_key(records.sessions[i])].push_back(i);
  std::vector<bool> drop(records.sessions.size(), false);
  for (auto& [key, group] : by_key) {
    if (group.size() < 2) continue;
    // The longest first; of two the same, the one from the file holding
    // more sessions (the later copy, whose name is the pupil's); then the
    // file read first.
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
      const Session& x = records.sessions[a];
      const Session& y = records.sessions[b];
      if (x.answers.size() != y.answers.size()) return x.answers.size() > y.answers.size();
      return x.file_sessions > y.file_sessions;
    });
    std::vector<std::size_t> kept;
    for (std::size_t i : group) {
      Session& s = records.sessions[i];
      for (std::size_t k : kept) {
        Session& big = records.sessions[k];
        if (!std::equal(s.answers.begin(), s.answers.end(), big.answers.begin(), same_answer))
          continue;
        for (std::size_t c = 0; c < s.summaries.size(); ++c)
          if (!big.summaries[c]) big.summaries[c] = s.summaries[c];
        drop[i] = true;
        ++records.repeated_sessions;
        break;
      }
      if (!drop[i]) kept.push_back(i);
    }
  }
  std::vector<Session> left;
  left.reserve(records.sessions.size());
  for (std::size_t i = 0; i < records.sessions.size(); ++i)
    if (!drop[i]) left.push_back(std::move(records.sessions[i]));
  records.sessions = std::move(left);
}

}  // namespace report
