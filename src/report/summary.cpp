// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/summary.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/grade.h"

namespace report {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The next character of s from i (UTF-8; a broken byte stands for itself),
// weighed for sorting: Hebrew letters in their order, then Latin letters
// without their case, then the rest.
std::uint32_t next_weight(const std::string& s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    if (c >= 'A' && c <= 'Z') return 0x20000 + (c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return 0x20000 + c;
    return c;
  }
  const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  std::uint32_t cp = len == 1 ? c : c & (0x7Fu >> len);
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
  i += std::min(len, s.size() - i);
  if (cp >= 0x05D0 && cp <= 0x05EA) return 0x10000 + cp;
  return 0x30000 + cp;
}

}  // namespace

bool name_less(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && is_digit(a[ie])) ++ie;
      while (je < b.size() && is_digit(b[je])) ++je;
      std::string_view x(a.data() + i, ie - i), y(b.data() + j, je - j);
      while (x.size() > 1 && x[0] == '0') x.remove_prefix(1);
      while (y.size() > 1 && y[0] == '0') y.remove_prefix(1);
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = ie;
      j = je;
      continue;
    }
    const std::uint32_t wa = next_weight(a, i);
    const std::uint32_t wb = next_weight(b, j);
    if (wa != wb) return wa < wb;
  }
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // the same but for case or leading zeros: still one order
}

std::string chapter_name(const ClassSummary& c, int chapter) {
  if (chapter >= 1 && chapter <= 9 && !c.chapter_names[chapter].empty())
    return c.chapter_names[chapter];
  return "פרק " + std::to_string(chapter);
}

ClassSummary summarise(Records records) {
  ClassSummary out;
  out.chapter_names = records.chapter_names;
  out.not_records = std::move(records.not_records);
  out.skipped_rows = std::move(records.skipped_rows);
  out.repeated_sessions = records.repeated_sessions;

  // Each pupil's sessions, oldest first.
  std::vector<Session>& sessions = records.sessions;
  std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.number.size() != b.number.size() ? a.number.size() < b.number.size()
                                              : a.number < b.number;
  });
  std::unordered_map<std::string, std::size_t> pupil_index;
  std::map<std::string, std::size_t> kind_index;
  std::vector<std::unordered_set<std::size_t>> kind_missed_by;
  std::array<bool, 10> played{};
  for (Session& s : sessions) {
    // A session with nothing answered and no score shows nothing.
    const bool any = std::any_of(s.answers.begin(), s.answers.end(),
                                 [](const Answer& a) { return a.result != Result::Unanswered; }) ||
                     std::any_of(s.summaries.begin(), s.summaries.end(),
                                 [](const auto& x) { return x.has_value(); });
    if (!any) continue;
    auto [it, fresh] = pupil_index.try_emplace(s.display, out.pupils.size());
    if (fresh) {
      out.pupils.emplace_back();
      out.pupils.back().name = s.display;
      out.pupils.back().first = s.start;
    }
    const std::size_t pi = it->second;
    Pupil& p = out.pupils[pi];
    ++p.sessions;
    p.last = s.start;
    ++out.sessions;
    if (out.first.empty() || s.start < out.first) out.first = s.start;
    if (s.start > out.last) out.last = s.start;

    std::array<Score, 10> counted{};
    for (const Answer& a : s.answers) {
      if (a.result == Result::Unanswered) continue;
      const bool right = a.result == Result::Right;
      ChapterLine& line = p.chapters[a.chapter];
      ++line.answered;
      line.right += right ? 1 : 0;
      if (a.tenths >= 0) {
        ++line.timed;
        line.tenths += a.tenths;
      }
      ++counted[a.chapter].asked;
      counted[a.chapter].right += right ? 1 : 0;
      auto [k, new_kind] = kind_index.try_emplace(a.kind, out.kinds.size());
      if (new_kind) {
        out.kinds.push_back(KindLine{a.kind, a.chapter, 0, 0, 0});
        kind_missed_by.emplace_back();
      }
      ++out.kinds[k->second].asked;
      if (right) {
        ++out.kinds[k->second].right;
      } else {
        kind_missed_by[k->second].insert(pi);
        p.wrong.push_back(WrongAnswer{s.start, a.chapter, a.kind, a.right, a.typed});
      }
    }
    for (int c = 1; c <= 9; ++c) {
      // The score table's numbers where the session wrote them; else the
      // same count made from the answers.
      int grade = -1;
      if (s.summaries[c])
        grade = s.summaries[c]->grade;
      else if (counted[c].asked > 0)
        grade = grade::of(counted[c].asked, counted[c].right);
      if (grade < 0) continue;
      ChapterLine& line = p.chapters[c];
      line.grades.emplace_back(s.start, grade);
      line.best = std::max(line.best, grade);
      line.last = grade;
      played[c] = true;
    }
  }
  for (int c = 1; c <= 9; ++c)
    if (played[c]) out.chapters.push_back(c);
  for (std::size_t k = 0; k < out.kinds.size(); ++k)
    out.kinds[k].pupils_missed = static_cast<int>(kind_missed_by[k].size());
  std::sort(out.pupils.begin(), out.pupils.end(),
            [](const Pupil& a, const Pupil& b) { return name_less(a.name, b.name); });
  // The kinds missed most first: the lowest share right, then the most asked.
  std::sort(out.kinds.begin(), out.kinds.end(), [](const KindLine& a, const KindLine& b) {
    const std::int64_t l = a.right * b.asked, r = b.right * a.asked;
    if (l != r) return l < r;
    if (a.asked != b.asked) return a.asked > b.asked;
    if (a.chapter != b.chapter) return a.chapter < b.chapter;
    return a.kind < b.kind;
  });
  return out;
}

}  // namespace report
