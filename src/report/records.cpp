// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <map>
#include <unordered_map>

#include "chapters/kinds.h"
#include "record/csv.h"
#include "record/format.h"
#include "report/summary.h"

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
  if (s.empty() || s.size() > 18) return {};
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

// Up to `most` digits from i: their value, or -1 for none.
int number_at(std::string_view s, std::size_t& i, std::size_t most) {
  const std::size_t b = i;
  int v = 0;
  while (i < s.size() && i - b < most && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  return i == b ? -1 : v;
}

bool ascii_upper_is(std::string_view s, std::string_view word) {
  if (s.size() != word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i] >= 'a' && s[i] <= 'z' ? static_cast<char>(s[i] - 32) : s[i];
    if (c != word[i]) return false;
  }
  return true;
}

// A time of day as a spreadsheet writes it: 9:37, 09:37:37, 09:37:37.25,
// 9:37 AM, 12:05:00 PM. Parses from i to the end of s.
bool parse_time(std::string_view s, std::size_t i, int& h, int& mi, int& se) {
  h = number_at(s, i, 2);
  if (h < 0 || i >= s.size() || s[i] != ':') return false;
  ++i;
  mi = digits(s, i, 2);
  if (mi < 0) return false;
  i += 2;
  se = 0;
  if (i < s.size() && s[i] == ':') {
    se = digits(s, i + 1, 2);
    if (se < 0) return false;
    i += 3;
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
      ++i;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
  }
  const std::string_view rest = trim(s.substr(i));
  if (!rest.empty()) {
    const bool am = ascii_upper_is(rest, "AM"), pm = ascii_upper_is(rest, "PM");
    if ((!am && !pm) || h < 1 || h > 12) return false;
    h = (h % 12) + (pm ? 12 : 0);
  }
  return h <= 23 && mi <= 59 && se <= 60;
}

// A session's start as written: ISO (the drill's 2026-12-20T09:37:37+02:00
// or 2026-12-20 09:37:37), or as a spreadsheet saves it again, the day and
// month in an order the file's other dates decide (20/12/2026 09:37,
// 12/20/26 9:37 AM, 20.12.2026 09:37:37).
struct RawStart {
  bool iso = false;
  int a = 0, b = 0, y = 0;  // ISO: month, day; else the first two numbers as written
  int h = 0, mi = 0, se = 0;
  std::string offset;  // written after it: "+02:00"
};

bool parse_offset_text(std::string_view s, std::string& offset);

std::optional<RawStart> parse_raw_start(std::string_view s) {
  s = trim(s);
  RawStart r;
  std::size_t p = 0;
  if (digits(s, 0, 4) >= 0 && s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    r.iso = true;
    r.y = digits(s, 0, 4);
    r.a = digits(s, 5, 2);
    r.b = digits(s, 8, 2);
    if (r.a < 0 || r.b < 0) return {};
    p = 10;
  } else {
    int parts[3];
    char sep = 0;
    for (int k = 0; k < 3; ++k) {
      const std::size_t b = p;
      parts[k] = number_at(s, p, 4);
      if (parts[k] < 0 || (k < 2 && p - b > 2)) return {};
      if (k == 2 && p - b == 2)
        parts[k] += 2000;
      else if (k == 2 && p - b != 4)
        return {};
      if (k < 2) {
        if (p >= s.size() || (s[p] != '/' && s[p] != '.' && s[p] != '-')) return {};
        if (k == 1 && s[p] != sep) return {};
        sep = s[p++];
      }
    }
    r.a = parts[0];
    r.b = parts[1];
    r.y = parts[2];
  }
  if (r.y < 1900 || r.y > 9999) return {};
  if (p < s.size()) {
    if (s[p] != 'T' && s[p] != ' ') return {};
    ++p;
    // The time, then perhaps an offset written after it.
    std::string_view rest = s.substr(p);
    std::size_t cut = rest.size();
    if (r.iso) {
      for (std::size_t k = 5; k < rest.size(); ++k)
        if (rest[k] == '+' || rest[k] == '-' || rest[k] == 'Z') {
          cut = k;
          break;
        }
    }
    if (!parse_time(rest.substr(0, cut), 0, r.h, r.mi, r.se)) return {};
    if (cut < rest.size()) {
      const std::string_view off = rest.substr(cut);
      if (off == "Z") {
        r.offset = "+00:00";
      } else if (!parse_offset_text(off, r.offset) || r.offset.empty()) {
        return {};
      }
    }
  }
  return r;
}

constexpr int days_in(int y, int m) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 29 : kDays[m - 1];
}

// "YYYY-MM-DD HH:MM:SS", the first two numbers read as month and day when
// month_first; empty when they are no date.
std::string format_start(const RawStart& r, bool month_first) {
  const int mo = r.iso || month_first ? r.a : r.b;
  const int d = r.iso || month_first ? r.b : r.a;
  if (mo < 1 || mo > 12 || d < 1 || d > days_in(r.y, mo)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", r.y, mo, d, r.h, r.mi, r.se);
  return buf;
}

// The offset from UTC as the drill writes it (+02:00), or as a spreadsheet
// saves it again having taken it for a time of day: 02:00:00, 02:00:00 AM,
// 2:00, -05:00:00, +0200. A time without a sign is ahead of UTC. Empty for
// an empty field; false for anything else.
bool parse_offset_text(std::string_view s, std::string& offset) {
  s = trim(s);
  offset.clear();
  if (s.empty()) return true;
  char sign = '+';
  if (s[0] == '+' || s[0] == '-') {
    sign = s[0];
    s.remove_prefix(1);
  }
  int h = -1, mi = -1, se = 0;
  if (s.size() == 4 && digits(s, 0, 4) >= 0) {
    h = digits(s, 0, 2);
    mi = digits(s, 2, 2);
  } else if (!parse_time(s, 0, h, mi, se) || se != 0) {
    return false;
  }
  if (h > 14 || mi % 15 != 0) return false;
  offset = {h == 0 && mi == 0 ? '+' : sign,   static_cast<char>('0' + h / 10),
            static_cast<char>('0' + h % 10),  ':',
            static_cast<char>('0' + mi / 10), static_cast<char>('0' + mi % 10)};
  return true;
}

enum class Fault {
  None,
  Width,
  Start,
  Number,
  Chapter,
  Exercise,
  Summary,
  Result,
  Answer,
  Seconds
};

// In the words of any layout: a sheet may mix them.
enum class Outcome { Right, Wrong, Unanswered };
std::optional<Outcome> parse_result(std::string_view s) {
  s = trim(s);
  for (const Layout l : ::record::kLayouts) {
    const ::record::Words w = ::record::words(l);
    if (s == w.right) return Outcome::Right;
    if (s == w.wrong) return Outcome::Wrong;
    if (s == w.unanswered) return Outcome::Unanswered;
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

// Digits without the zeros a spreadsheet takes off the front ("007" is 7).
std::string_view without_leading_zeros(std::string_view s) {
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  return s;
}

// A row's hash, from what a spreadsheet saving it again keeps.
struct RowHash {
  std::uint64_t h = 0xcbf29ce484222325ull;
  RowHash& add(std::string_view s) {
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    h = (h ^ 0x1f) * 0x100000001b3ull;
    return *this;
  }
  RowHash& add(std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return add(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  std::uint64_t value() const {
    std::uint64_t z = h + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
};

// The hashes of a session's rows in turn, as a polynomial over them: the
// rows i to j of one session compare with another's by two numbers.
constexpr std::uint64_t kBase = 0x100000001b3ull * 2 + 1;
std::uint64_t power(std::uint64_t n) {
  std::uint64_t r = 1, b = kBase;
  for (; n > 0; n >>= 1, b *= b)
    if (n & 1) r *= b;
  return r;
}
// The hash of rows [i, j) of s.
std::uint64_t span(const Session& s, std::size_t i, std::size_t j) {
  const std::uint64_t at_j = j == 0 ? 0 : s.prefix[j - 1];
  const std::uint64_t at_i = i == 0 ? 0 : s.prefix[i - 1];
  return at_j - at_i * power(j - i);
}

// Whether b's rows stand together in a's, and where.
std::optional<std::size_t> inside(const Session& a, const Session& b) {
  if (b.rows > a.rows) return {};
  const std::uint64_t want = span(b, 0, b.rows);
  for (std::size_t at = 0; at + b.rows <= a.rows; ++at)
    if (span(a, at, at + b.rows) == want) return at;
  return {};
}

// How many of a's last rows are b's first.
std::size_t overlap(const Session& a, const Session& b) {
  for (std::size_t k = std::min(a.rows, b.rows); k > 0; --k)
    if (span(a, a.rows - k, a.rows) == span(b, 0, k)) return k;
  return 0;
}

}  // namespace

ChapterPart& Session::chapter(int c) {
  for (ChapterPart& p : chapters)
    if (p.chapter == c) return p;
  chapters.push_back(ChapterPart{c, {}, {}});
  return chapters.back();
}

const ChapterPart* Session::find(int c) const {
  for (const ChapterPart& p : chapters)
    if (p.chapter == c) return &p;
  return nullptr;
}

std::string_view unguarded(std::string_view s) {
  if (s.size() >= 2 && s[0] == '\'' &&
      (s[1] == '=' || s[1] == '+' || s[1] == '-' || s[1] == '@' || s[1] == '\t' || s[1] == '\r'))
    s.remove_prefix(1);
  return s;
}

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

// Kinds of exercise told apart, over all the files (the program has under
// two hundred); those past it are counted as one.
constexpr std::size_t kMostKinds = 4096;

struct Reader::State {
  ReadLimits limits;
  Records out;
  std::unordered_map<std::string, int> kind_ids;
  std::array<std::map<std::string, std::int64_t, std::less<>>, 10> chapter_names;
  bool row_limit_said = false;
  std::size_t next_prune = 0;  // sessions held when their wrong answers are next let go
};

namespace {

// Adds a wrong answer of s.kinds[kind], the oldest of that kind giving way
// past kWrongKept.
void keep_wrong(Session& s, std::uint32_t kind, WrongAnswer w) {
  w.kind = kind;
  std::size_t n = 0, oldest = s.wrong.size();
  for (std::size_t i = 0; i < s.wrong.size(); ++i)
    if (s.wrong[i].kind == kind && n++ == 0) oldest = i;
  if (n >= static_cast<std::size_t>(kWrongKept)) {
    s.wrong.erase(s.wrong.begin() + static_cast<std::ptrdiff_t>(oldest));
    ++s.kinds[kind].wrong_more;
  }
  s.wrong.push_back(std::move(w));
}

// "YYYY-MM-DD HH:MM..." as the number YYYYMMDDHHMM; -1 for no start.
std::int64_t minute_of(std::string_view start) {
  if (start.size() < 16) return -1;
  std::int64_t v = 0;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15})
    v = v * 10 + (start[i] - '0');
  return v;
}

// Lets go of the wrong answers that can no longer be among a pupil's
// latest: those of a kind of which sessions begun in a later minute (other
// sessions, whatever copies of them are merged later) hold kWrongKept
// wrong answers already. Sessions whose start is not yet known take no
// part. The latest wrong answers the report shows stay the same.
void prune(std::vector<std::pair<std::int64_t, Session*>>& known) {
  std::sort(known.begin(), known.end(), [](const auto& a, const auto& b) {
    if (a.second->display != b.second->display) return a.second->display < b.second->display;
    return a.first > b.first;
  });
  std::map<std::pair<int, int>, std::int64_t> later;  // (chapter, kind): wrong answers
  std::map<std::string, std::map<std::pair<int, int>, std::int64_t>> groups;
  for (std::size_t i = 0; i < known.size();) {
    const Session& first = *known[i].second;
    later.clear();
    // One pupil, minute by minute from the latest.
    std::size_t j = i;
    while (j < known.size() && known[j].second->display == first.display) {
      const std::int64_t minute = known[j].first;
      std::size_t e = j;
      groups.clear();
      for (; e < known.size() && known[e].second->display == first.display &&
             known[e].first == minute;
           ++e) {
        Session& s = *known[e].second;
        bool dropped = false;
        for (KindTally& k : s.kinds) {
          const auto at = later.find({k.chapter, k.kind});
          if (!k.closed && at != later.end() && at->second >= kWrongKept) {
            k.closed = true;
            dropped = true;
          }
        }
        if (dropped) {
          std::vector<WrongAnswer> left;
          for (WrongAnswer& w : s.wrong) {
            if (s.kinds[w.kind].closed)
              ++s.kinds[w.kind].wrong_more;
            else
              left.push_back(std::move(w));
          }
          s.wrong = std::move(left);
        }
        // Only a session that names its pupil stays that pupil's whatever
        // it is merged with (a file's name may be a copy's). Its copies
        // count once: the most any of them holds.
        if (s.pupil.empty()) continue;
        auto& g = groups[s.number + '\x1f' + s.pupil + '\x1f' + s.machine];
        for (const KindTally& k : s.kinds) {
          std::int64_t& n = g[{k.chapter, k.kind}];
          n = std::max<std::int64_t>(n, k.asked - k.right);
        }
      }
      for (const auto& [key, g] : groups)
        for (const auto& [kind, n] : g) later[kind] += n;
      j = e;
    }
    i = j;
  }
}

// One file's rows into its sessions; the dates are read once the whole file
// has told whether they are day or month first.
class FileReader {
 public:
  FileReader(std::string_view name, Layout layout, Reader::State& st)
      : file_(name), stem_(file_stem(name)), cols_(layout), st_(st) {}

  // One data row: false when it does not parse (fault_ says why).
  bool row(std::vector<std::string>& f) {
    if (f.size() > cols_.count) {
      for (std::size_t i = cols_.count; i < f.size(); ++i)
        if (!trim(f[i]).empty()) return fail(Fault::Width);
    }
    // A sheet may leave out a row's empty fields at its end.
    if (f.size() < cols_.count) f.resize(cols_.count);
    const auto at = [&](Column c) -> std::string_view {
      const int i = cols_[c];
      return i < 0 ? std::string_view() : trim(f[static_cast<std::size_t>(i)]);
    };
    const std::string_view raw_start = at(Column::Start);
    const auto number = whole(at(Column::Session));
    if (!number || *number < 1) return fail(Fault::Number);
    const auto chapter = whole(at(Column::Chapter));
    if (!chapter || *chapter < 1 || *chapter > 9) return fail(Fault::Chapter);
    const int ch = static_cast<int>(*chapter);
    const std::string_view exercise = at(Column::Exercise);
    if (exercise.empty()) return fail(Fault::Exercise);
    const std::string_view pupil = unguarded(at(Column::Pupil));
    const std::string_view machine = unguarded(at(Column::Machine));

    RowHash hash;
    hash.add(*chapter);
    std::optional<Score> score;
    Outcome outcome = Outcome::Unanswered;
    std::string_view kind;
    std::int64_t right_answer = 0;
    std::string_view typed;
    std::int64_t secs = -1;
    if (is_summary(exercise)) {
      const auto asked = whole(at(Column::Asked));
      const auto right = whole(at(Column::RightCount));
      const auto grade = whole(at(Column::Grade));
      if (!asked || !right || !grade || *asked < 1 || *right < 0 || *right > *asked || *grade < 0 ||
          *grade > 100 || *asked > 1'000'000)
        return fail(Fault::Summary);
      score = Score{static_cast<int>(*asked), static_cast<int>(*right), static_cast<int>(*grade)};
      hash.add("=").add(*asked).add(*right).add(*grade);
    } else {
      const auto result = parse_result(at(Column::Result));
      if (!result) return fail(Fault::Result);
      outcome = *result;
      const auto right = whole(at(Column::Right));
      typed = at(Column::Typed);
      if (!right || typed.size() > 40 || typed.find_first_not_of("0123456789") != typed.npos)
        return fail(Fault::Answer);
      right_answer = *right;
      if (const std::string_view sec = at(Column::Seconds); !sec.empty()) {
        const auto t = tenths(sec);
        if (!t) return fail(Fault::Seconds);
        secs = *t;
      } else if (outcome != Outcome::Unanswered) {
        return fail(Fault::Seconds);
      }
      auto named = known_kinds_.find(exercise);
      std::string_view known;
      if (named != known_kinds_.end())
        known = named->second;
      else if (known = chapters::kind_name(exercise); known_kinds_.size() < 512)
        known_kinds_.emplace(std::string(exercise), known);
      const std::string_view written = unguarded(at(Column::Kind));
      kind = !known.empty() ? known : !written.empty() ? written : exercise;
      hash.add(exercise).add(right_answer).add(without_leading_zeros(typed));
      hash.add(static_cast<std::int64_t>(outcome)).add(secs);
    }
    // The offset: its own column, else written after the start.
    std::string offset;
    bool offset_ok = true;
    if (cols_[Column::Offset] >= 0) offset_ok = parse_offset_text(at(Column::Offset), offset);

    // Its session in this file.
    const std::string number_text = std::to_string(*number);
    key_.clear();
    for (const std::string_view part : {raw_start, std::string_view(number_text), pupil, machine}) {
      key_ += part;
      key_ += '\x1f';
    }
    std::size_t si = 0;
    if (key_ == last_key_) {
      si = last_;
    } else {
      auto it = index_.find(key_);
      if (it == index_.end()) {
        if (st_.out.sessions.size() + parts_.size() >= st_.limits.sessions) {
          ++over_limit_;
          return true;
        }
        const auto raw = parse_raw_start(raw_start);
        if (!raw) return fail(Fault::Start);
        Part p;
        p.raw = *raw;
        p.s.pupil = std::string(pupil);
        p.s.display = pupil.empty() ? stem_ : std::string(pupil);
        p.s.machine = std::string(machine);
        p.s.number = number_text;
        p.s.file = file_;
        p.s.offset = p.raw.offset;
        it = index_.emplace(key_, parts_.size()).first;
        parts_.push_back(std::move(p));
      }
      si = it->second;
      last_key_ = key_;
      last_ = si;
    }
    Part& part = parts_[si];
    Session& s = part.s;
    if (!offset_ok)
      ++part.bad_offsets;
    else if (!offset.empty())
      s.offset = offset;

    const std::uint64_t h = hash.value();
    s.prefix.push_back((s.prefix.empty() ? 0 : s.prefix.back()) * kBase + h);
    const std::uint32_t row_no = s.rows++;
    // The names a chapter is given, counted (a few dozen told apart at most).
    if (const std::string_view name = unguarded(at(Column::ChapterName)); !name.empty()) {
      auto& names = st_.chapter_names[ch];
      if (const auto it = names.find(name); it != names.end())
        ++it->second;
      else if (names.size() < 64)
        names.emplace(std::string(name), 1);
    }
    ChapterPart& part_of_chapter = s.chapter(ch);
    if (score) {
      part_of_chapter.summary = *score;
      return true;
    }
    if (outcome == Outcome::Unanswered) return true;
    const bool right = outcome == Outcome::Right;
    Tally& t = part_of_chapter.tally;
    ++t.answered;
    t.right += right ? 1 : 0;
    if (secs >= 0) {
      ++t.timed;
      t.tenths += secs;
    }
    const int kid = kind_id(kind);
    auto k = std::find_if(s.kinds.begin(), s.kinds.end(),
                          [&](const KindTally& x) { return x.kind == kid && x.chapter == ch; });
    if (k == s.kinds.end()) {
      s.kinds.push_back(KindTally{kid, ch, 0, 0, 0, false});
      k = s.kinds.end() - 1;
    }
    ++k->asked;
    if (right) {
      ++k->right;
    } else if (k->closed) {
      ++k->wrong_more;
    } else {
      keep_wrong(s, static_cast<std::uint32_t>(k - s.kinds.begin()),
                 WrongAnswer{right_answer, row_no, 0, std::string(typed)});
    }
    if (st_.out.sessions.size() + parts_.size() >= st_.next_prune) prune_all();
    return true;
  }

  Fault fault() const { return fault_; }

  // The dates read, the sessions handed over, and what is to be said.
  void finish(std::int64_t bad_rows, std::int64_t first_bad_line, Fault first_fault) {
    // Day or month first: a number over 12 tells; else the order the
    // session numbers give the starts; else day first, as Israel writes.
    std::int64_t says_day = 0, says_month = 0;
    bool ambiguous = false;
    for (const Part& p : parts_) {
      if (p.raw.iso) continue;
      if (p.raw.a > 12 && p.raw.b <= 12) says_day += p.s.rows;
      if (p.raw.b > 12 && p.raw.a <= 12) says_month += p.s.rows;
      if (p.raw.a != p.raw.b && p.raw.a <= 12 && p.raw.b <= 12) ambiguous = true;
    }
    bool month_first = says_month > says_day;
    bool guessed = false;
    if (says_day == 0 && says_month == 0 && ambiguous) {
      const std::int64_t day_wrong = misordered(false), month_wrong = misordered(true);
      month_first = month_wrong < day_wrong;
      guessed = month_wrong == day_wrong;
    }
    std::int64_t other_way = 0, bad_offsets = 0;
    // Handed over one by one, so that each is held once.
    index_.clear();
    for (; !parts_.empty(); parts_.pop_front()) {
      Part& p = parts_.front();
      p.s.start = format_start(p.raw, month_first);
      if (p.s.start.empty()) {
        bad_rows += p.s.rows;
        other_way += p.s.rows;
        continue;
      }
      bad_offsets += p.bad_offsets;
      st_.out.sessions.push_back(std::move(p.s));
    }
    std::vector<Note>& notes = st_.out.notes;
    if (bad_rows > 0) {
      static constexpr const char* kWhy[] = {"",        "fields past the last column",
                                             "start",   "session number",
                                             "chapter", "exercise",
                                             "summary", "result",
                                             "answer",  "seconds"};
      notes.push_back({Note::What::Rows, file_, "", bad_rows,
                       first_fault == Fault::None ? 0 : first_bad_line,
                       first_fault == Fault::None ? std::string("start")
                                                  : kWhy[static_cast<int>(first_fault)]});
    }
    if (other_way > 0 && (says_day > 0 || says_month > 0))
      notes.push_back({Note::What::MixedDates, file_, "", other_way, 0, ""});
    if (month_first) notes.push_back({Note::What::MonthFirst, file_, "", 0, 0, ""});
    if (guessed) notes.push_back({Note::What::DayFirstGuess, file_, "", 0, 0, ""});
    if (bad_offsets > 0) notes.push_back({Note::What::Offset, file_, "", bad_offsets, 0, ""});
    if (over_limit_ > 0)
      notes.push_back({Note::What::SessionLimit, file_, "", over_limit_,
                       static_cast<std::int64_t>(st_.limits.sessions), ""});
  }

 private:
  struct Part {
    Session s;
    RawStart raw;
    std::int64_t bad_offsets = 0;
  };

  bool fail(Fault f) {
    fault_ = f;
    return false;
  }

  void prune_all() {
    std::vector<std::pair<std::int64_t, Session*>> known;
    known.reserve(st_.out.sessions.size() + parts_.size());
    for (Session& s : st_.out.sessions) known.emplace_back(minute_of(s.start), &s);
    for (Part& p : parts_)
      if (p.raw.iso) known.emplace_back(minute_of(format_start(p.raw, false)), &p.s);
    prune(known);
    st_.next_prune = std::max(st_.limits.prune_from, known.size() + known.size() / 2);
  }

  int kind_id(std::string_view kind) {
    if (kind == last_kind_name_) return last_kind_;
    // Past the limit, every kind not met before is one: "further kinds".
    if (st_.kind_ids.size() >= kMostKinds &&
        st_.kind_ids.find(std::string(kind)) == st_.kind_ids.end())
      kind = "סוגים נוספים";
    auto [it, fresh] =
        st_.kind_ids.try_emplace(std::string(kind), static_cast<int>(st_.out.kinds.size()));
    if (fresh) st_.out.kinds.emplace_back(kind);
    last_kind_name_ = it->first;
    last_kind_ = it->second;
    return last_kind_;
  }

  // How many of one pupil's sessions in this file start before the one
  // numbered before them, with the dates read so.
  std::int64_t misordered(bool month_first) const {
    std::vector<std::tuple<std::string, std::int64_t, std::string>> order;
    for (const Part& p : parts_)
      order.emplace_back(p.s.pupil + '\x1f' + p.s.machine, std::stoll(p.s.number),
                         format_start(p.raw, month_first));
    std::sort(order.begin(), order.end());
    std::int64_t n = 0;
    for (std::size_t i = 1; i < order.size(); ++i)
      if (std::get<0>(order[i]) == std::get<0>(order[i - 1]) &&
          std::get<2>(order[i]) < std::get<2>(order[i - 1]))
        ++n;
    return n;
  }

  std::string file_;
  std::string stem_;
  Columns cols_;
  Reader::State& st_;
  std::deque<Part> parts_;  // a deque: no room kept spare, nothing moved as it grows
  std::unordered_map<std::string, std::size_t> index_;
  std::string key_, last_key_;
  std::size_t last_ = 0;
  std::string_view last_kind_name_;
  // Each exercise's kind as the program's table names it, looked up once.
  std::map<std::string, std::string_view, std::less<>> known_kinds_;
  int last_kind_ = -1;
  Fault fault_ = Fault::None;
  std::int64_t over_limit_ = 0;
};

// b's counts added to a's, b's rows after a's.
void join(Session& a, const Session& b) {
  for (const ChapterPart& c : b.chapters) {
    ChapterPart& mine = a.chapter(c.chapter);
    mine.tally.add(c.tally);
    if (!mine.summary) mine.summary = c.summary;
  }
  std::vector<std::uint32_t> kind_at(b.kinds.size());
  for (std::size_t i = 0; i < b.kinds.size(); ++i) {
    const KindTally& k = b.kinds[i];
    auto it = std::find_if(a.kinds.begin(), a.kinds.end(), [&](const KindTally& x) {
      return x.kind == k.kind && x.chapter == k.chapter;
    });
    if (it == a.kinds.end()) {
      a.kinds.push_back(KindTally{k.kind, k.chapter, 0, 0, 0, false});
      it = a.kinds.end() - 1;
    }
    it->asked += k.asked;
    it->right += k.right;
    it->wrong_more += k.wrong_more;
    it->closed = it->closed || k.closed;
    kind_at[i] = static_cast<std::uint32_t>(it - a.kinds.begin());
  }
  for (WrongAnswer w : b.wrong) {
    w.row += a.rows;
    const std::uint32_t k = kind_at[w.kind];
    if (a.kinds[k].closed)
      ++a.kinds[k].wrong_more;
    else
      keep_wrong(a, k, std::move(w));
  }
  for (std::size_t i = 0; i < b.rows; ++i)
    a.prefix.push_back(a.prefix.back() * kBase + span(b, i, i + 1));
  a.rows += b.rows;
  if (b.start > a.start) a.start = b.start;  // the copy without its seconds gives way
  if (a.offset.empty()) a.offset = b.offset;
}

}  // namespace

Reader::Reader() : Reader(ReadLimits{}) {}
Reader::Reader(ReadLimits limits) : state_(new State) {
  state_->limits = limits;
  state_->next_prune = limits.prune_from;
}
Reader::~Reader() {
  delete state_;
}

void Reader::add(std::string_view name, ::record::Source source) {
  State& st = *state_;
  ++st.out.files;
  const std::string shown(name);
  ::record::CsvReader reader(std::move(source), {st.limits.field_bytes, st.limits.fields});
  std::vector<std::string> row;
  if (!reader.next_row(row) || (row.size() == 1 && trim(row[0]).empty() && !reader.next_row(row))) {
    st.out.notes.push_back(
        {reader.error() != 0 ? Note::What::Unreadable : Note::What::Empty, shown, "", 0, 0, ""});
    return;
  }
  const auto layout = ::record::layout_of(row, ::record::Match::SavedAgain);
  if (!layout) {
    st.out.notes.push_back({Note::What::NotRecord, shown, "", 0, 0, ""});
    return;
  }
  FileReader file(name, *layout, st);
  std::int64_t bad = 0, first_line = 0;
  Fault first_fault = Fault::None;
  while (reader.next_row(row)) {
    if (all_empty(row)) continue;
    if (st.out.rows >= st.limits.rows) {
      if (!st.row_limit_said)
        st.out.notes.push_back({Note::What::RowLimit, shown, "", st.limits.rows, 0, ""});
      st.row_limit_said = true;
      break;
    }
    ++st.out.rows;
    if (reader.cut() || !file.row(row)) {
      if (bad++ == 0) {
        first_line = static_cast<std::int64_t>(reader.line());
        first_fault = reader.cut() ? Fault::Width : file.fault();
      }
    }
  }
  file.finish(bad, first_line, first_fault);
  if (reader.error() != 0)
    st.out.notes.push_back({Note::What::Unreadable, shown, "", 0, 0, "a read failed"});
}

void Reader::add_unreadable(std::string_view name, Note::What what, std::string_view why) {
  ++state_->out.files;
  state_->out.notes.push_back({what, std::string(name), "", 0, 0, std::string(why)});
}

Records Reader::finish() {
  State& st = *state_;
  Records out = std::move(st.out);
  st.out = Records{};
  {
    std::vector<std::pair<std::int64_t, Session*>> known;
    known.reserve(out.sessions.size());
    for (Session& s : out.sessions) known.emplace_back(minute_of(s.start), &s);
    prune(known);
  }
  // The chapter's name most rows give it.
  for (std::size_t c = 0; c < out.chapter_names.size(); ++c) {
    std::int64_t most = 0;
    for (const auto& [name, n] : st.chapter_names[c])
      if (n > most) {
        most = n;
        out.chapter_names[c] = name;
      }
  }
  // One session: the same pupil, machine and number, begun in the same
  // minute (a spreadsheet may have cut the seconds).
  std::unordered_map<std::string, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < out.sessions.size(); ++i) {
    const Session& s = out.sessions[i];
    groups[s.start.substr(0, 16) + '\x1f' + s.number + '\x1f' + s.pupil + '\x1f' + s.machine]
        .push_back(i);
  }
  std::vector<bool> drop(out.sessions.size(), false);
  std::map<std::tuple<Note::What, std::string, std::string>, std::int64_t> said;
  for (auto& [key, group] : groups) {
    if (group.size() < 2) continue;
    // The longest first; then the original before a copy that lost the
    // start's seconds, the pupil's own name before a copy's, then the
    // file's name: the same choice whatever order the files came in.
    std::sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
      const Session& x = out.sessions[a];
      const Session& y = out.sessions[b];
      if (x.rows != y.rows) return x.rows > y.rows;
      if (x.start != y.start) return x.start > y.start;  // the one that kept its seconds
      if (x.display != y.display) return name_less(x.display, y.display);
      return name_less(x.file, y.file);
    });
    std::vector<std::size_t> kept;
    for (const std::size_t i : group) {
      Session& s = out.sessions[i];
      for (const std::size_t k : kept) {
        Session& big = out.sessions[k];
        // Another name's session holds this one only from its start: an
        // earlier copy of the file under another name.
        const auto at = inside(big, s);
        if (!at || (*at != 0 && big.display != s.display)) continue;
        drop[i] = true;
        if (s.start > big.start) big.start = s.start;
        ++said[{Note::What::Copies, s.file, big.file}];
        break;
      }
      if (!drop[i]) kept.push_back(i);
    }
    // What is left of one pupil's session in several files are its parts:
    // joined, the part that ends in the score table last.
    for (std::size_t x = 0; x < kept.size(); ++x) {
      for (std::size_t y = x + 1; y < kept.size(); ++y) {
        Session& a = out.sessions[kept[x]];
        Session& b = out.sessions[kept[y]];
        if (drop[kept[y]] || a.display != b.display) continue;
        const auto ends = [](const Session& s) {
          return std::any_of(s.chapters.begin(), s.chapters.end(),
                             [](const ChapterPart& c) { return c.summary.has_value(); });
        };
        const bool b_ends = ends(b), a_ends = ends(a);
        const std::size_t ab = overlap(a, b), ba = overlap(b, a);
        const bool b_first = (a_ends && !b_ends) || ba > ab;
        const std::string first_file = b_first ? b.file : a.file;
        const std::string second_file = b_first ? a.file : b.file;
        if (b_first) std::swap(a, b);  // a is the first part now
        join(a, b);
        drop[kept[y]] = true;
        ++said[{Note::What::Joined, first_file, second_file}];
        if (const std::size_t both = std::max(ab, ba); both > 0)
          said[{Note::What::Overlap, first_file, second_file}] += static_cast<std::int64_t>(both);
      }
    }
  }
  for (const auto& [what, n] : said)
    out.notes.push_back({std::get<0>(what), std::get<1>(what), std::get<2>(what), n, 0, ""});
  // Those left, in place: the sessions are not held twice.
  std::size_t kept_count = 0;
  for (std::size_t i = 0; i < out.sessions.size(); ++i) {
    if (drop[i]) continue;
    Session& s = out.sessions[i];
    s.prefix = {};
    if (kept_count != i) out.sessions[kept_count] = std::move(s);
    ++kept_count;
  }
  out.sessions.resize(kept_count);
  std::stable_sort(out.notes.begin(), out.notes.end(), [](const Note& a, const Note& b) {
    if (a.file != b.file) return name_less(a.file, b.file);
    if (a.what != b.what) return a.what < b.what;
    return name_less(a.other, b.other);
  });
  return out;
}

Records read_all(const std::vector<std::pair<std::string, std::string>>& files) {
  Reader reader;
  for (const auto& [name, text] : files) reader.add(name, ::record::over(text));
  return reader.finish();
}

}  // namespace report
