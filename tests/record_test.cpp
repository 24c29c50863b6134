// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "app/record_reader.h"
#include "dos/text.h"
#include "platform/cp862.h"

namespace {

TEST(Record, VisualToLogicalKeepsNumbersAndLatinWordsInTheirOrder) {
  struct Case {
    std::string stored, logical;
  } cases[] = {
      {"97 תרודהמ"_t, "מהדורת 97"},
      {"ESC-האיציל ENTER-ךשמהל שקה"_t, "הקש להמשך-ENTER ליציאה-ESC"},
      {" <8>.......זפרט"_t, "טרפז.......<8> "},  // brackets turn round with the line
      {".תולעמ 12.5 הדימ"_t, "מידה 12.5 מעלות."},
      {"12 + 7"_t, "7 + 12"},  // two numbers apart are two runs
      {"KEY ONE"_t, "KEY ONE"},
      // A number and a Latin word are runs of their own, whatever stands between.
      {" <9>....לגעמ<2>....(I).םישלושמ "_t, " משולשים.(I)....<2>מעגל....<9> "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cp862::to_logical_utf8(c.stored), c.logical) << c.logical;
}

using app::record::Head;
using app::record::Layout;

app::record::ReadAt from(const std::string& text) {
  return [&text](std::uint64_t offset, char* buf, std::size_t n) -> long {
    if (offset >= text.size()) return 0;
    const std::size_t k = std::min<std::size_t>(n, text.size() - offset);
    std::copy_n(text.data() + offset, k, buf);
    return static_cast<long>(k);
  };
}

std::string row_of(Layout l) {
  std::string out;
  for (const auto& f : app::record::header(l)) out += (out.empty() ? "" : ",") + f;
  return out + "\r\n";
}

TEST(RecordReader, TellsTheLayoutFromTheHeaderAlone) {
  const std::string first = row_of(Layout::First);
  const std::string second = row_of(Layout::Second);
  struct Case {
    std::string text;
    Head::Kind kind;
    Layout layout;
  } cases[] = {
      {"", Head::Kind::Blank, Layout::None},
      {"\r\n\n\r", Head::Kind::Blank, Layout::None},
      {"\xEF\xBB\xBF\r\n", Head::Kind::Blank, Layout::None},
      {"\xEF\xBB\xBF" + first + "x,1\r\n", Head::Kind::Record, Layout::First},
      {second.substr(0, second.size() - 2), Head::Kind::Record, Layout::Second},  // no line end
      {"\r\n\xEF\xBB\xBF" + second, Head::Kind::Record, Layout::Second},  // after blank lines
      {"\"Session start\"" + first.substr(13), Head::Kind::Record, Layout::First},
      {"Monday: bring rulers\n" + first, Head::Kind::NotRecord, Layout::None},
      {first.substr(0, first.size() - 7) + "\r\n", Head::Kind::NotRecord, Layout::None},
  };
  for (const auto& c : cases) {
    const Head h = app::record::read_head(from(c.text));
    EXPECT_EQ(h.kind, c.kind) << c.text;
    EXPECT_EQ(h.layout, c.layout) << c.text;
  }
  // A file that is no record is refused from its first bytes: a first row
  // without an end is not read to its end.
  std::size_t read = 0;
  const std::string huge(std::size_t{8} << 20, 'x');
  const Head h = app::record::read_head([&](std::uint64_t off, char* buf, std::size_t n) {
    const long k = from(huge)(off, buf, n);
    read += static_cast<std::size_t>(k);
    return k;
  });
  EXPECT_EQ(h.kind, Head::Kind::NotRecord);
  EXPECT_LE(read, std::size_t{64} << 10);
}

TEST(RecordReader, FindsTheNextSessionAndClosesADamagedLastRow) {
  const std::string head = row_of(Layout::Second);
  struct Case {
    std::string rows;
    std::int64_t next;
    std::string closing;
  } cases[] = {
      {"", 1, ""},
      {"d,+02:00,3,a\r\nd,+02:00,12,b\r\nd,+02:00,4,c\r\n", 13, ""},
      {"d,+02:00,3,a\n", 4, ""},                                    // saved again with LF
      {"d,+02:00,3,a\r", 4, "\n"},                                  // a bare CR
      {"d,+02:00,3,\"a,\r\nb\"\r\nd,+02:00,5,\"cut", 6, "\"\r\n"},  // inside quotes
      {"d,+02:00,3,\"a\"\"", 4, "\"\r\n"},                          // a doubled quote inside
      {"d,+02:00,3,\"a\"", 4, "\r\n"},                              // the quote closed
      {"d,+02:00,7,ab", 8, "\r\n"},
      {"d,+02:00,7,", 8, "\r\n"},
      {"d,+02:00,x7,a\r\nd,+02:00,123456789,b\r\n", 1, ""},  // no session number
  };
  for (const auto& c : cases) {
    const std::string text = "\xEF\xBB\xBF" + head + c.rows;
    const auto tail = app::record::read_tail(from(text), Layout::Second);
    ASSERT_TRUE(tail.ok);
    EXPECT_EQ(tail.next_session, c.next) << c.rows;
    EXPECT_EQ(tail.closing, c.closing) << c.rows;
    // What is appended after the closing reads as a row of its own.
    const std::string more = text + tail.closing + "n,+02:00,99,z\r\n";
    std::vector<std::vector<std::string>> rows;
    app::record::CsvScanner scan([&](const std::vector<std::string>& f) {
      rows.push_back(f);
      return true;
    });
    scan.feed(more);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"n", "+02:00", "99", "z"})) << c.rows;
  }
  // The first layout keeps its number in the second column.
  const std::string first = row_of(Layout::First) + "2026-12-01T09:00:00+02:00,41,1\r\n";
  EXPECT_EQ(app::record::read_tail(from(first), Layout::First).next_session, 42);
}

}  // namespace
