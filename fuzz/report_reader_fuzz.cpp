// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds any bytes to the class report's reading of a record file, whole and
// again in pieces of every size the first byte picks (a stream's reads end
// anywhere): the two readings give the same sessions, every start read is
// a real date and time, no count goes below zero or past what it counts,
// every note names its file, and letting go of old wrong answers on the
// way changes nothing the report shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "record/csv.h"
#include "report/records.h"
#include "report/report.h"

namespace {

using fuzz::check;

bool is_start(const std::string& s) {
  if (s.size() != 19) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    if (i == 4 || i == 7     ? s[i] != '-'
        : i == 10            ? s[i] != ' '
        : i == 13 || i == 16 ? s[i] != ':'
                             : !digit)
      return false;
  }
  const int month = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && std::stoi(s.substr(11, 2)) <= 23 &&
         std::stoi(s.substr(14, 2)) <= 59 && std::stoi(s.substr(17, 2)) <= 60;
}

// A session as text, for comparing two readings.
std::string shown(const report::Records& r) {
  std::string out;
  for (const report::Session& s : r.sessions) {
    out += s.display + '|' + s.start + '|' + s.offset + '|' + s.number + '|' +
           std::to_string(s.rows) + '\n';
    for (const report::ChapterPart& c : s.chapters)
      out += std::to_string(c.chapter) + ':' + std::to_string(c.tally.answered) + ',' +
             std::to_string(c.tally.right) + ',' + std::to_string(c.tally.tenths) +
             (c.summary ? '=' + std::to_string(c.summary->grade) : "") + ';';
    for (const report::KindTally& k : s.kinds)
      out += r.kinds[static_cast<std::size_t>(k.kind)] + ':' + std::to_string(k.asked) + '/' +
             std::to_string(k.right) + '+' + std::to_string(k.wrong_more);
    for (const report::WrongAnswer& w : s.wrong)
      out += '[' + std::to_string(w.kind) + ':' + std::to_string(w.right) + '=' + w.typed + ']';
    out += '\n';
  }
  for (const report::Note& n : r.notes)
    out += n.file + '|' + std::to_string(static_cast<int>(n.what)) + '|' + std::to_string(n.count) +
           '\n';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 97;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  report::ReadLimits limits;
  limits.field_bytes = 64;
  limits.fields = 24;
  limits.sessions = 40;

  report::Reader whole(limits);
  whole.add("a.csv", record::over(text));
  const report::Records a = whole.finish();

  report::Reader pieces(limits);
  pieces.add("a.csv", [&, at = std::size_t{0}](char* buf, std::size_t n) mutable -> long {
    const std::size_t k = std::min({n, piece, text.size() - at});
    std::copy_n(text.data() + at, k, buf);
    at += k;
    return static_cast<long>(k);
  });
  const report::Records b = pieces.finish();
  check(shown(a) == shown(b));

  // Letting go of old wrong answers at every row shows the same report.
  report::ReadLimits often = limits;
  often.prune_from = 1;
  report::Reader pruned(often);
  pruned.add("a.csv", record::over(text));
  check(report::make_report(pruned.finish()).html == report::make_report(report::Records(a)).html);

  check(a.sessions.size() <= limits.sessions);
  for (const report::Session& s : a.sessions) {
    check(is_start(s.start));
    check(s.offset.empty() || (s.offset.size() == 6 && (s.offset[0] == '+' || s.offset[0] == '-')));
    check(!s.number.empty() && s.number[0] != '0');
    check(s.rows >= 1);
    std::int64_t answered = 0;
    for (const report::ChapterPart& c : s.chapters) {
      const report::Tally& t = c.tally;
      check(c.chapter >= 1 && c.chapter <= 9 && s.find(c.chapter) == &c);
      check(t.right >= 0 && t.right <= t.answered && t.timed <= t.answered && t.tenths >= 0);
      answered += t.answered;
    }
    check(answered <= s.rows);
    std::int64_t asked = 0;
    std::vector<std::int64_t> kept(s.kinds.size(), 0);
    for (const report::WrongAnswer& w : s.wrong) {
      check(w.kind < s.kinds.size() && w.row < s.rows);
      ++kept[w.kind];
    }
    for (std::size_t i = 0; i < s.kinds.size(); ++i) {
      const report::KindTally& k = s.kinds[i];
      check(k.right >= 0 && k.right <= k.asked && k.chapter >= 1 && k.chapter <= 9);
      check(kept[i] + k.wrong_more == k.asked - k.right);
      check(kept[i] <= report::kWrongKept);
      asked += k.asked;
    }
    check(asked == answered);
  }
  for (const report::Note& n : a.notes) check(n.file == "a.csv" && n.count >= 0);
  return 0;
}
