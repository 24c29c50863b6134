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

namespace {

Trend trend_of(std::int64_t recent_answered, std::int64_t recent_right,
               std::int64_t earlier_answered, std::int64_t earlier_right) {
  if (recent_answered < kMinAnswers || earlier_answered < kMinAnswers) return Trend::Unknown;
  // Percentage points between the two shares, compared without rounding.
  const std::int64_t d =
      100 * recent_right * earlier_answered - 100 * earlier_right * recent_answered;
  const std::int64_t step = 10 * recent_answered * earlier_answered;
  return d >= step ? Trend::Rising : d <= -step ? Trend::Falling : Trend::Steady;
}

int share(std::int64_t right, std::int64_t answered) {
  return grade::of(answered, right);
}

}  // namespace

ClassSummary summarise(Records records) {
  ClassSummary out;
  out.chapter_names = records.chapter_names;
  out.notes = std::move(records.notes);
  out.kind_names = std::move(records.kinds);
  out.files = records.files;

  // Each pupil's sessions, oldest first.
  std::deque<Session>& sessions = records.sessions;
  std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.number.size() != b.number.size()) return a.number.size() < b.number.size();
    if (a.number != b.number) return a.number < b.number;
    if (a.display != b.display) return name_less(a.display, b.display);
    if (a.pupil != b.pupil) return a.pupil < b.pupil;
    if (a.machine != b.machine) return a.machine < b.machine;
    return name_less(a.file, b.file);
  });
  std::unordered_map<std::string, std::size_t> pupil_index;
  // Each pupil's chapter tallies by session, newest last: for the recent share.
  std::vector<std::array<std::vector<Tally>, 10>> by_session;
  std::map<std::pair<int, int>, std::size_t> kind_index;  // (chapter, kind)
  std::vector<std::unordered_set<std::size_t>> kind_missed_by;
  std::array<bool, 10> played{};
  for (Session& s : sessions) {
    // A session with nothing answered and no score shows nothing.
    const bool any = std::any_of(s.chapters.begin(), s.chapters.end(), [](const ChapterPart& c) {
      return c.tally.answered > 0 || c.summary.has_value();
    });
    if (!any) continue;
    auto [it, fresh] = pupil_index.try_emplace(s.display, out.pupils.size());
    if (fresh) {
      out.pupils.emplace_back();
      out.pupils.back().name = s.display;
      out.pupils.back().first = s.start;
      by_session.emplace_back();
    }
    const std::size_t pi = it->second;
    Pupil& p = out.pupils[pi];
    ++p.sessions;
    p.last = s.start;
    ++out.sessions;
    if (out.first.empty() || s.start < out.first) out.first = s.start;
    if (s.start > out.last) out.last = s.start;
    // Time on task: the seconds of the answers, by the day the session began.
    std::int64_t tenths = 0;
    for (const ChapterPart& c : s.chapters) tenths += c.tally.tenths;
    const std::string date = s.start.substr(0, 10);
    if (p.days.empty() || p.days.back().date != date) p.days.push_back(Day{date, 0, 0});
    p.days.back().tenths += tenths;
    ++p.days.back().sessions;

    std::sort(s.chapters.begin(), s.chapters.end(),
              [](const ChapterPart& a, const ChapterPart& b) { return a.chapter < b.chapter; });
    for (const ChapterPart& part : s.chapters) {
      const int c = part.chapter;
      const Tally& t = part.tally;
      ChapterLine& line = p.chapters[c];
      line.tally.add(t);
      // The score table's numbers where the session wrote them; else the
      // same count made from the answers.
      int grade = -1, behind = 0;
      if (part.summary) {
        grade = part.summary->grade;
        behind = part.summary->asked;
      } else if (t.answered > 0) {
        grade = grade::of(t.answered, t.right);
        behind = static_cast<int>(std::min<std::int64_t>(t.answered, 1'000'000));
      }
      if (grade < 0) continue;
      line.grades.push_back(GradePoint{s.start, grade, behind});
      line.best = std::max(line.best, grade);
      line.last = grade;
      by_session[pi][c].push_back(t);
      played[c] = true;
    }
    for (std::size_t i = 0; i < s.kinds.size(); ++i) {
      const KindTally& k = s.kinds[i];
      auto [ki, new_kind] = kind_index.try_emplace({k.chapter, k.kind}, out.kinds.size());
      if (new_kind) {
        out.kinds.push_back(KindLine{k.kind, k.chapter, 0, 0, 0});
        kind_missed_by.emplace_back();
      }
      out.kinds[ki->second].asked += k.asked;
      out.kinds[ki->second].right += k.right;
      if (k.asked > k.right) kind_missed_by[ki->second].insert(pi);
      auto pk = std::find_if(p.kinds.begin(), p.kinds.end(), [&](const PupilKind& x) {
        return x.kind == k.kind && x.chapter == k.chapter;
      });
      if (pk == p.kinds.end()) {
        p.kinds.push_back(PupilKind{k.kind, k.chapter, 0, 0, {}, 0});
        pk = p.kinds.end() - 1;
      }
      pk->asked += k.asked;
      pk->right += k.right;
      pk->wrong_more += k.wrong_more;
      for (WrongAnswer& w : s.wrong)
        if (w.kind == i) pk->wrong.push_back(ShownWrong{s.start, std::to_string(w.right), w.typed});
      while (pk->wrong.size() > static_cast<std::size_t>(kWrongKept)) {
        pk->wrong.erase(pk->wrong.begin());
        ++pk->wrong_more;
      }
    }
  }
  for (int c = 1; c <= 9; ++c)
    if (played[c]) out.chapters.push_back(c);
  for (std::size_t k = 0; k < out.kinds.size(); ++k)
    out.kinds[k].pupils_missed = static_cast<int>(kind_missed_by[k].size());

  // The recent share of each chapter, and whether it rises or falls.
  for (std::size_t pi = 0; pi < out.pupils.size(); ++pi) {
    for (int c = 1; c <= 9; ++c) {
      ChapterLine& line = out.pupils[pi].chapters[c];
      const std::vector<Tally>& ts = by_session[pi][c];
      std::size_t i = ts.size();
      while (i > 0 && line.recent_answered < kRecentAnswers) {
        --i;
        line.recent_answered += ts[i].answered;
        line.recent_right += ts[i].right;
      }
      const Tally& all = line.tally;
      line.trend = trend_of(line.recent_answered, line.recent_right,
                            all.answered - line.recent_answered, all.right - line.recent_right);
    }
    std::sort(out.pupils[pi].kinds.begin(), out.pupils[pi].kinds.end(),
              [&](const PupilKind& a, const PupilKind& b) {
                if (a.chapter != b.chapter) return a.chapter < b.chapter;
                return out.kind_names[a.kind] < out.kind_names[b.kind];
              });
  }
  // The pupils by name; then who needs help, from the same order.
  std::vector<std::size_t> order(out.pupils.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return name_less(out.pupils[a].name, out.pupils[b].name);
  });
  std::vector<Pupil> sorted;
  sorted.reserve(out.pupils.size());
  for (std::size_t i : order) sorted.push_back(std::move(out.pupils[i]));
  out.pupils = std::move(sorted);

  const auto weaker = [&](const Weak& a, const Weak& b) {
    if (a.share != b.share) return a.share < b.share;
    if (a.answers != b.answers) return a.answers > b.answers;
    if (a.chapter != b.chapter) return a.chapter < b.chapter;
    if (a.kind < 0 || b.kind < 0) return a.kind < b.kind;
    return out.kind_names[static_cast<std::size_t>(a.kind)] <
           out.kind_names[static_cast<std::size_t>(b.kind)];
  };
  for (std::size_t pi = 0; pi < out.pupils.size(); ++pi) {
    const Pupil& p = out.pupils[pi];
    HelpLine h;
    h.pupil = pi;
    bool judged = false;
    for (int c = 1; c <= 9; ++c) {
      const ChapterLine& line = p.chapters[c];
      if (line.recent_answered < kMinAnswers) continue;
      judged = true;
      const int sh = share(line.recent_right, line.recent_answered);
      if (sh < kWeak) h.chapters.push_back(Weak{c, -1, sh, line.recent_answered, line.trend});
    }
    for (const PupilKind& k : p.kinds) {
      if (k.asked < kMinAnswers) continue;
      judged = true;
      const int sh = share(k.right, k.asked);
      if (sh < kWeak) h.kinds.push_back(Weak{k.chapter, k.kind, sh, k.asked, Trend::Unknown});
    }
    if (!judged) out.too_few.push_back(pi);
    if (h.chapters.empty() && h.kinds.empty()) continue;
    std::sort(h.chapters.begin(), h.chapters.end(), weaker);
    std::sort(h.kinds.begin(), h.kinds.end(), weaker);
    if (h.chapters.size() > 3) h.chapters.resize(3);
    if (h.kinds.size() > 3) h.kinds.resize(3);
    for (const Weak& w : h.chapters) h.worst = std::min(h.worst, w.share);
    for (const Weak& w : h.kinds) h.worst = std::min(h.worst, w.share);
    out.help.push_back(std::move(h));
  }
  std::stable_sort(out.help.begin(), out.help.end(),
                   [](const HelpLine& a, const HelpLine& b) { return a.worst < b.worst; });

  // The kinds missed most first: the lowest share right, then the most asked.
  std::sort(out.kinds.begin(), out.kinds.end(), [&](const KindLine& a, const KindLine& b) {
    const std::int64_t l = a.right * b.asked, r = b.right * a.asked;
    if (l != r) return l < r;
    if (a.asked != b.asked) return a.asked > b.asked;
    if (a.chapter != b.chapter) return a.chapter < b.chapter;
    return out.kind_names[a.kind] < out.kind_names[b.kind];
  });
  return out;
}

}  // namespace report
