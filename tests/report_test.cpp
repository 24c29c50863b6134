// SPDX-License-Identifier: GPL-2.0-or-later
// The class report's reading of record files, its numbers and its escaping.
// The whole report against files the drill wrote: tests/report_class_test.py.
#include "report/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/html.h"
#include "report/records.h"
#include "report/summary.h"

using report::Records;
using report::Result;

namespace {

// Feeds record files held in memory to the class report and checks what comes out. The record
// tests and the summary test go through read(), which collects the parsed texts in one Records and
// then drops repeated sessions; the summary test passes that result on to summarise(). The output
// tests skip this helper and hand whole files to make_report(), then search the finished HTML and
// CSV. Rows are joined to one of two header constants, so their fields have to follow the column
// order of the header in front of them.
const std::string kFirst =
    "\xEF\xBB\xBFSession start,Session,Chapter,Chapter name,Exercise,Correct answer,Typed "
    "answer,Result,Seconds,Asked,Right,Grade\r\n";
// Sixteen columns against the twelve of kFirst: the offset from UTC stands apart from the start
// time, and the pupil, the computer and the kind of exercise have columns of their own. Both
// headers begin with the three bytes of the UTF-8 byte order mark and end in CR LF, which the
// tests cut off by count.
const std::string kSecond =
    "\xEF\xBB\xBFתאריך ושעה,אזור זמן,מפגש,תלמיד,מחשב,פרק,שם הפרק,תרגיל,סוג התרגיל,תשובה "
    "נכונה,תשובה שהוקלדה,תוצאה,שניות,נשאלו,נכונות,ציון\r\n";

Records read(const std::vector<std::pair<std::string, std::string>>& files) {
  Records r;
  for (const auto& [name, text] : files) report::read_record(name, text, r);
  // Has to wait until the loop is done: the copies of a session may lie in different files, so a
  // repeat shows only when all of them are in.
  report::drop_repeated_sessions(r);
  return r;
}

// The four texts hold one and the same session: QZ4 right in 7.0 seconds, QZ1 wrong in 3.2 seconds
// with nothing typed, and a summary of 2 asked, 1 right, grade 50. One set of expectations
// therefore serves them all.
TEST(ReportRecords, BothLayoutsAsWrittenAndAsASpreadsheetSavesThem) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The cuts are counted in bytes. kFirst.substr(3, size - 5) leaves out the 3 bytes of the mark
  // and the 2 of the closing CR LF, so that a bare LF can follow. kSecond.substr(3) drops the mark
  // alone, so that text has a CR LF after its header and LF after its rows.
  const std::vector<Case> cases = {
      {"first layout", kFirst + "2026-12-20T09:37:37+02:00,1,1,זויות,QZ4,187,187,right,7.0,,,\r\n"
                                "2026-12-20T09:37:37+02:00,1,1,זויות,QZ1,55,,wrong,3.2,,,\r\n"
                                "2026-12-20T09:37:37+02:00,1,1,זויות,summary,,,,,2,1,50\r\n"},
      {"first layout saved again: no mark, LF, 7.0 as 7", kFirst.substr(3, kFirst.size() - 5) +
                                                              "\n"
                                                              "2026-12-20T09:37:37+02:00,1,1,זויות,"
                                                              "QZ4,187,187,right,7,,,\n"
                                                              "2026-12-20T09:37:37+02:00,1,1,זויות,"
                                                              "QZ1,55,,wrong,3.2,,,\n"
                                                              "2026-12-20T09:37:37+02:00,1,1,זויות,"
                                                              "summary,,,,,2,1,50\n"},
      {"second layout",
       kSecond + "2026-12-20 09:37:37,+02:00,1,דנה,מעבדה-3,1,זויות,QZ4,זוית רביעית "
                 "מסביב לנקודה,187,187,נכון,7.0,,,\r\n"
                 "2026-12-20 09:37:37,+02:00,1,דנה,מעבדה-3,1,זויות,QZ1,זוית "
                 "צמודה,55,,שגוי,3.2,,,\r\n"
                 "2026-12-20 09:37:37,+02:00,1,דנה,מעבדה-3,1,זויות,סיכום,,,,,,2,1,50\r\n"},
      {"second layout saved again: day first, no seconds, decimal comma, empty ends cut",
       kSecond.substr(3) +
           "20/12/2026 09:37,+02:00,1,דנה,מעבדה-3,1,זויות,QZ4,,187,187,נכון,\"7,0\"\n"
           "20/12/2026 09:37,+02:00,1,דנה,מעבדה-3,1,זויות,QZ1,,55,,שגוי,3.2\n"
           "20/12/2026 09:37,+02:00,1,דנה,מעבדה-3,1,זויות,סיכום,,,,,,2,1,50\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Records r = read({{"dana.csv", c.text}});
    EXPECT_TRUE(r.not_records.empty());
    EXPECT_TRUE(r.skipped_rows.empty());
    ASSERT_EQ(r.sessions.size(), 1u);
    const report::Session& s = r.sessions[0];
    // The first layout has no column for the pupil, so the name shown is the file's name without
    // its extension. In the second layout the name in the row is used instead.
    EXPECT_EQ(s.display, c.text.find("דנה") != std::string::npos ? "דנה" : "dana");
    // Sixteen characters reach as far as the minutes, because one of the texts has lost its
    // seconds. The T of the first layout and the day-first date both have to end up in this form.
    EXPECT_EQ(s.start.substr(0, 16), "2026-12-20 09:37");
    EXPECT_EQ(s.offset, "+02:00");
    ASSERT_EQ(s.answers.size(), 2u);
    // Times are kept as whole tenths of a second: 7.0, 7 and the quoted 7,0 all become 70.
    EXPECT_EQ(s.answers[0].tenths, 70);
    EXPECT_EQ(s.answers[0].result, Result::Right);
    // Only one of the four texts spells the kind out. In the others the column is missing or
    // empty, and the kind has to come from the exercise code QZ4.
    EXPECT_EQ(s.answers[0].kind, "זוית רביעית מסביב לנקודה");
    // An answer left empty is still an answer: the row is kept, with its result as written.
    EXPECT_EQ(s.answers[1].typed, "");
    EXPECT_EQ(s.answers[1].result, Result::Wrong);
    // Summaries are held by chapter number, and a chapter may have none, so the value is tested
    // before the next line reads through it.
    ASSERT_TRUE(s.summaries[1].has_value());
    EXPECT_EQ(s.summaries[1]->grade, 50);
    EXPECT_EQ(r.chapter_names[1], "זויות");
  }
}

TEST(ReportRecords, FilesAndRowsThatAreNoRecordAreNamedAndCounted) {
  // The same valid row stands in near.csv and in damaged.csv, so near.csv can be refused only for
  // its header, which stops after three titles.
  const std::string good = "2026-12-20T09:37:37+02:00,1,1,זויות,QZ4,187,187,right,7.0,,,\r\n";
  const Records r = read({
      {"empty.csv", ""},
      {"letter.txt", "Dear parents,\r\nthe lesson is on Monday.\r\n"},
      {"near.csv", "Session start,Session,Chapter\r\n" + good},
      {"damaged.csv",
       kFirst + good +
           "2026-12-20T09:37:37+02:00,1,1,זויות,QZ1,55,,maybe,3.2,,,\r\n"  // result
           "2026-12-20T09:37:37+02:00,1,12,?,QZ1,55,,wrong,3.2,,,\r\n"     // chapter
           "2026-12-20T09:37:37+02:00,1,1,זויות,summary,,,,,2,3,50\r\n"    // right > asked
           "not a date,1,1,זויות,QZ4,187,187,right,7.0,,,\r\n"
           "\r\n"                                  // a blank line is no row
           "2026-12-20T09:37:37+02:00,1,1,\"זו"},  // cut in quotes
  });
  ASSERT_EQ(r.not_records.size(), 3u);
  EXPECT_EQ(r.not_records[0].file, "empty.csv");
  // The flag tells a file with nothing in it from one whose content is something else.
  EXPECT_TRUE(r.not_records[0].empty);
  EXPECT_EQ(r.not_records[1].file, "letter.txt");
  EXPECT_FALSE(r.not_records[1].empty);
  EXPECT_EQ(r.not_records[2].file, "near.csv");
  ASSERT_EQ(r.skipped_rows.size(), 1u);
  // The five are the unknown result, chapter 12, 3 right of 2 asked, the unreadable date and the
  // row that ends inside its quotes.
  EXPECT_EQ(r.skipped_rows[0], (std::pair<std::string, int>{"damaged.csv", 5}));
  ASSERT_EQ(r.sessions.size(), 1u);
  // Bad rows cost only themselves: the good answer in the same file still makes a session.
  EXPECT_EQ(r.sessions[0].answers.size(), 1u);
}

// All three files give the same start, offset, session number and chapter, so none of these can
// tell a copy from another pupil. What differs is the answers: dana's copy holds the first part of
// her file, while yossi's file has another exercise.
TEST(ReportRecords, ASessionInTwoFilesCountsOnceAndTwoSessionsOfOneSecondStayTwo) {
  const std::string a = "2026-12-20T09:37:37+02:00,1,1,זויות,QZ4,187,187,right,7.0,,,\r\n";
  const std::string b = "2026-12-20T09:37:37+02:00,1,1,זויות,QZ1,55,54,wrong,3.2,,,\r\n";
  const std::string sum = "2026-12-20T09:37:37+02:00,1,1,זויות,summary,,,,,2,1,50\r\n";
  const std::string other = "2026-12-20T09:37:37+02:00,1,1,זויות,QZ2,40,40,right,5.0,,,\r\n";
  // An early copy of dana's file (its first answer only) and the file itself;
  // another pupil who began in the same second.
  const Records r = read({{"dana (copy).csv", kFirst + a},
                          {"dana.csv", kFirst + a + b + sum},
                          {"yossi.csv", kFirst + other}});
  // Three sessions are read and one is dropped, which leaves two.
  EXPECT_EQ(r.repeated_sessions, 1);
  ASSERT_EQ(r.sessions.size(), 2u);
  for (const auto& s : r.sessions) {
    if (s.display == "dana") {
      // The fuller copy has to survive. The short one is read first, so keeping whichever came
      // first would leave one answer and no summary.
      EXPECT_EQ(s.answers.size(), 2u);
      EXPECT_TRUE(s.summaries[1].has_value());
    } else {
      EXPECT_EQ(s.display, "yossi");
    }
  }
}

TEST(ReportSummary, GradesAreTheSummaryRowsElseCountedAndKindsMissedMostComeFirst) {
  const std::string s1 =  // the score table says 33 for 1 of 3; the rows hold two answers
      "2026-12-01T09:00:00+02:00,1,1,זויות,QZ4,187,187,right,6.0,,,\r\n"
      "2026-12-01T09:00:00+02:00,1,1,זויות,QZ1,55,5,wrong,4.0,,,\r\n"
      "2026-12-01T09:00:00+02:00,1,1,זויות,summary,,,,,3,1,33\r\n";
  const std::string s2 =  // no summary (the run was cut): 2 of 3 counted, 66
      "2026-12-02T09:00:00+02:00,2,1,זויות,QZ1,70,70,right,2.0,,,\r\n"
      "2026-12-02T09:00:00+02:00,2,1,זויות,QZ1,80,81,wrong,3.0,,,\r\n"
      "2026-12-02T09:00:00+02:00,2,1,זויות,QZ4,90,90,right,1.0,,,\r\n"
      "2026-12-02T09:00:00+02:00,2,1,זויות,QZ5,60,,unanswered,,,,\r\n";
  // The later session is put first in the file, so the order of the grades below comes from the
  // dates and not from the order of reading.
  const report::ClassSummary c = report::summarise(read({{"dana.csv", kFirst + s2 + s1}}));
  ASSERT_EQ(c.pupils.size(), 1u);
  const report::ChapterLine& line = c.pupils[0].chapters[1];
  ASSERT_EQ(line.grades.size(), 2u);
  // The summary row wins over the rows: counting the two answers would have given 1 of 2, or 50.
  EXPECT_EQ(line.grades[0].second, 33);
  // The unanswered exercise stays out of the count, or it would be 2 of 4 and 50. The fraction is
  // cut, not rounded: 200 / 3 gives 66.
  EXPECT_EQ(line.grades[1].second, 66);
  EXPECT_EQ(line.last, 66);
  EXPECT_EQ(line.best, 66);
  // Two answers from the first session and three from the second; the unanswered one is left out
  // here too.
  EXPECT_EQ(line.answered, 5);
  // 60 + 40 from the first session and 20 + 30 + 10 from the second.
  EXPECT_EQ(line.tenths, 160);
  ASSERT_EQ(c.kinds.size(), 2u);  // the unanswered clock is not asked
  // QZ1 was missed in two of its three answers and QZ4 in none of its two, so QZ1's kind leads.
  EXPECT_EQ(c.kinds[0].kind, "זוית צמודה");
  EXPECT_EQ(c.kinds[0].asked, 3);
  EXPECT_EQ(c.kinds[0].right, 1);
  EXPECT_EQ(c.pupils[0].wrong.size(), 2u);
  EXPECT_EQ(c.pupils[0].wrong[0].typed, "5");  // oldest first
}

TEST(ReportOutput, NamesFromOutsideAreTextInTheReportAndInTheSheet) {
  // The row lacks its start time, which is put in front below. The quotes around Bob stand inside
  // a field that does not begin with one, so they are read as plain characters.
  const std::string row =
      ",+02:00,1,<script>alert('x')</script> & \"Bob\",pc,1,זויות,QZ4,,187,1,שגוי,2.0,,,\r\n";
  const report::ClassReport r = report::make_report(
      {{"a.csv", kSecond + "2026-12-20 09:00:00" + row},
       {"b.csv", kSecond + "2026-12-20 10:00:00,+02:00,1,=HYPERLINK(\"x\"),pc,1,זויות,QZ4,,187,"
                           "1,שגוי,2.0,,,\r\n"},
       {"c.csv", kSecond + "2026-12-20 11:00:00,+02:00,1,\xFF\xC0 bad,pc,1,זויות,QZ4,,187,1,שגוי,"
                           "2.0,,,\r\n"}});
  EXPECT_EQ(r.pupils, 3);
  // This searches the whole page, so it also fails if the report gains a script element of its
  // own.
  EXPECT_EQ(r.html.find("<script"), std::string::npos);
  EXPECT_NE(r.html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Bob&quot;"),
            std::string::npos);
  // Neither 0xFF nor 0xC0 can stand in valid UTF-8. Each is replaced by one U+FFFD, the bytes EF
  // BF BD, and the rest of the name stays.
  EXPECT_NE(r.html.find("\xEF\xBF\xBD\xEF\xBF\xBD bad"), std::string::npos);
  // A spreadsheet would take a cell that begins with = for a formula, so an apostrophe goes in
  // front. The quotes inside are then doubled and the field is quoted, as CSV requires. The line
  // break before it shows that the name is the first column.
  EXPECT_NE(r.csv.find("\r\n\"'=HYPERLINK(\"\"x\"\")\""), std::string::npos);
}

TEST(ReportOutput, TheSameFilesInAnyOrderMakeTheSameReport) {
  const std::vector<report::RecordFile> files = {
      {"pupil 10.csv", kFirst + "2026-12-20T09:37:37+02:00,1,1,זויות,QZ4,187,187,right,7.0,,,\r\n"},
      {"pupil 2.csv", kFirst + "2026-12-20T09:37:37+02:00,1,4,ריבועים,QR1,48,4,wrong,7.0,,,\r\n"},
      {"letter.csv", "hello\r\n"}};
  const report::ClassReport a = report::make_report(files);
  // The file that is no record moves from last to first as well. Both outputs are compared whole,
  // so anything that follows the order of input, or changes from one call to the next, fails here.
  const report::ClassReport b = report::make_report({files[2], files[0], files[1]});
  EXPECT_EQ(a.html, b.html);
  EXPECT_EQ(a.csv, b.csv);
  // Numbers by their value: pupil 2 before pupil 10.
  EXPECT_LT(a.csv.find("pupil 2,"), a.csv.find("pupil 10,"));
  // Hebrew names first, then Latin ones whatever their case.
  for (auto [first, second] :
       std::vector<std::pair<std::string, std::string>>{{"אבי", "דנה"},
                                                        {"תמר", "Avi"},
                                                        {"Dana", "eli"},
                                                        {"eli", "Zoe"},
                                                        {"כיתה ג 2", "כיתה ג 10"}})
    EXPECT_TRUE(report::name_less(first, second) && !report::name_less(second, first))
        << first << " / " << second;
}

}  // namespace
