// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "dos/text.h"
#include "platform/cp862.h"
#include "record/csv.h"
#include "record/file.h"
#include "record/format.h"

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

using record::Head;
using record::Layout;

record::ReadAt from(const std::string& text) {
  return [&text](std::uint64_t offset, char* buf, std::size_t n) -> long {
    if (offset >= text.size()) return 0;
    const std::size_t k = std::min<std::size_t>(n, text.size() - offset);
    std::copy_n(text.data() + offset, k, buf);
    return static_cast<long>(k);
  };
}

std::string row_of(Layout l) {
  std::string out;
  record::append_row(out, record::header(l));
  return out;
}

TEST(RecordReader, TellsTheLayoutFromTheHeaderAlone) {
  const std::string first = row_of(Layout::First);
  const std::string second = row_of(Layout::Second);
  struct Case {
    std::string text;
    Head::Kind kind;
    Layout layout = Layout::First;  // for a record
  } cases[] = {
      {"", Head::Kind::Blank},
      {"\r\n\n\r", Head::Kind::Blank},
      {"\xEF\xBB\xBF\r\n", Head::Kind::Blank},
      {"\xEF\xBB\xBF" + first + "x,1\r\n", Head::Kind::Record, Layout::First},
      {second.substr(0, second.size() - 2), Head::Kind::Record, Layout::Second},  // no line end
      {"\r\n\xEF\xBB\xBF" + second, Head::Kind::Record, Layout::Second},  // after blank lines
      {"\"Session start\"" + first.substr(13), Head::Kind::Record, Layout::First},
      // A sheet that quotes every field, after its mark, as the report reads it too.
      {"\xEF\xBB\xBF\"Session start\"" + first.substr(13), Head::Kind::Record, Layout::First},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" + first, Head::Kind::NotRecord},  // one mark only
      {"Monday: bring rulers\n" + first, Head::Kind::NotRecord},
      {first.substr(0, first.size() - 7) + "\r\n", Head::Kind::NotRecord},
      {" " + first, Head::Kind::NotRecord},  // the drill's own check is exact
  };
  for (const auto& c : cases) {
    const Head h = record::read_head(from(c.text));
    EXPECT_EQ(h.kind, c.kind) << c.text;
    if (c.kind == Head::Kind::Record) {
      EXPECT_EQ(h.layout, c.layout) << c.text;
    }
  }
  // A file that is no record is refused from its first bytes: a first row
  // without an end is not read to its end.
  std::size_t read = 0;
  const std::string huge(std::size_t{8} << 20, 'x');
  const Head h = record::read_head([&](std::uint64_t off, char* buf, std::size_t n) {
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
    const auto tail = record::read_tail(from(text), Layout::Second);
    ASSERT_TRUE(tail.ok);
    EXPECT_EQ(tail.next_session, c.next) << c.rows;
    EXPECT_EQ(tail.closing, c.closing) << c.rows;
    // What is appended after the closing reads as a row of its own.
    const std::string more = text + tail.closing + "n,+02:00,99,z\r\n";
    std::vector<std::string> row, last;
    record::CsvReader reader(record::over(more));
    while (reader.next_row(row)) last = row;
    EXPECT_EQ(last, (std::vector<std::string>{"n", "+02:00", "99", "z"})) << c.rows;
  }
  // The first layout keeps its number in the second column.
  const std::string first = row_of(Layout::First) + "2026-12-01T09:00:00+02:00,41,1\r\n";
  EXPECT_EQ(record::read_tail(from(first), Layout::First).next_session, 42);
}

}  // namespace

namespace {

// A source that hands out at most `chunk` bytes a read.
record::Source in_chunks(const std::string& text, std::size_t chunk) {
  return [&text, chunk, at = std::size_t{0}](char* buf, std::size_t n) mutable -> long {
    const std::size_t k = std::min({n, chunk, text.size() - at});
    std::copy_n(text.data() + at, k, buf);
    at += k;
    return static_cast<long>(k);
  };
}

using Rows = std::vector<std::vector<std::string>>;

TEST(RecordCsv, ReadsTheSameRowsHoweverTheBytesArrive) {
  struct Case {
    std::string text;
    Rows rows;
    bool cut;  // the last row ran into the end inside quotes
  } cases[] = {
      {"", {}, false},
      {"\xEF\xBB\xBF"
       "a,b\r\nc,d\r\n",
       {{"a", "b"}, {"c", "d"}},
       false},
      {"a\n\nb\r\rc", {{"a"}, {""}, {"b"}, {""}, {"c"}}, false},  // LF, CR; blank lines
      {"\"x,\r\ny\",\"say \"\"hi\"\"\"\r\n", {{"x,\r\ny", "say \"hi\""}}, false},
      {"\"a\"b\"c,d\"e", {{"ab\"c", "d\"e"}}, false},  // quotes only open a field
      {"a,\r\n,", {{"a", ""}, {"", ""}}, false},
      {"a,\"open\r\nrow", {{"a", "open\r\nrow"}}, true},
      {"x\xEF\xBB\xBF,\xEF\xBB\xBF",
       {{"x\xEF\xBB\xBF", "\xEF\xBB\xBF"}},
       false},  // only a leading mark goes
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{5}, c.text.size() + 1}) {
      record::CsvReader reader(in_chunks(c.text, chunk));
      Rows rows;
      bool cut = false;
      for (std::vector<std::string> row; reader.next_row(row);) {
        rows.push_back(row);
        cut = reader.cut();
      }
      EXPECT_EQ(rows, c.rows) << c.text << " in reads of " << chunk;
      EXPECT_EQ(cut, c.cut) << c.text;
      EXPECT_EQ(reader.error(), 0);
    }
  }
}

TEST(RecordCsv, WhatTheWriterWritesReadsBackAndLimitsKeepMemoryBounded) {
  const Rows rows = {{"plain", "a,b", "say \"hi\"", "two\r\nlines", ""}, {"=1+1", "\xEF\xBB\xBF"}};
  std::string text;
  for (const auto& r : rows) record::append_row(text, r);
  EXPECT_EQ(text.substr(0, text.find("=1")),
            "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",\r\n");
  record::CsvReader back(record::over(text));
  Rows read;
  for (std::vector<std::string> row; back.next_row(row);) read.push_back(row);
  EXPECT_EQ(read, rows);

  const std::string huge = "ab,\"" + std::string(1 << 20, 'x') + "\",c,d,e\r\nnext\r\n";
  record::CsvReader capped(record::over(huge), {4, 3});
  std::vector<std::string> row;
  ASSERT_TRUE(capped.next_row(row));
  EXPECT_EQ(row, (std::vector<std::string>{"ab", "xxxx", "c"}));
  ASSERT_TRUE(capped.next_row(row));
  EXPECT_EQ(row, (std::vector<std::string>{"next"}));
  EXPECT_EQ(capped.line(), 2u);
}

TEST(RecordCsv, AFailedReadIsToldAndEndsTheRows) {
  int reads = 0;
  record::CsvReader reader([&](char* buf, std::size_t) -> long {
    if (reads++ > 0) {
      errno = EIO;
      return -1;
    }
    std::copy_n("a,b\r\nc,", 7, buf);
    return 7;
  });
  std::vector<std::string> row;
  ASSERT_TRUE(reader.next_row(row));
  EXPECT_FALSE(reader.next_row(row));  // "c," never ended
  EXPECT_EQ(reader.error(), EIO);
}

// Each layout's header, rows and column map come from the one table.
TEST(RecordFormat, EveryLayoutsHeaderRowAndPositionsAgree) {
  record::Values values;
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = "v" + std::to_string(i);
  for (const record::Layout l : record::kLayouts) {
    const auto& head = record::header(l);
    const auto row = record::row(l, values);
    ASSERT_EQ(head.size(), record::width(l));
    ASSERT_EQ(row.size(), record::width(l));
    std::size_t placed = 0;
    for (const auto& c : record::kColumns) {
      const auto at = record::position(l, c.column);
      if (!at) continue;
      ++placed;
      EXPECT_EQ(head[*at], c.names[record::index_of(l)]);
      EXPECT_EQ(row[*at], values[static_cast<std::size_t>(c.column)]);
    }
    EXPECT_EQ(placed, record::width(l));
    EXPECT_EQ(record::layout_of(head, record::Match::Exact), l);
    auto saved = head;
    saved.front() = " " + saved.front();
    saved.push_back("");
    EXPECT_EQ(record::layout_of(saved, record::Match::SavedAgain), l);
    EXPECT_FALSE(record::layout_of(saved, record::Match::Exact));
  }
}

}  // namespace
