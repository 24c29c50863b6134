// SPDX-License-Identifier: GPL-2.0-or-later
// The class report's reading of record files, its numbers and its escaping.
// The whole report against files the drill wrote: tests/report_class_test.py.
#include "report/report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/html.h"
#include "report/records.h"
#include "report/summary.h"

using report::Note;
using report::Records;

namespace {

// Feeds record files held in memory through the report's stages and checks what each one hands on.
// Reading turns rows into sessions, plus notes on what was refused, copied, joined or guessed;
// summarising turns sessions into pupils, grades, kinds and the list of who needs help; the last
// stage makes the HTML and the CSV. Small builders below write the rows, so a case differs from
// its neighbour only in the detail under test. Both header constants begin with a three-byte mark
// and end in CR LF, and the cases that imitate a spreadsheet cut these off by position.
const std::string kFirst =
    "\xEF\xBB\xBFSession start,Session,Chapter,Chapter name,Exercise,Correct answer,Typed "
    "answer,Result,Seconds,Asked,Right,Grade\r\n";
// Sixteen columns against the first layout's twelve: the offset, the pupil, the computer and the
// kind of exercise are added. The result and summary words in its rows are Hebrew too, so rows
// cannot be moved between the layouts unchanged.
const std::string kSecond =
    "\xEF\xBB\xBFתאריך ושעה,אזור זמן,מפגש,תלמיד,מחשב,פרק,שם הפרק,תרגיל,סוג התרגיל,תשובה "
    "נכונה,תשובה שהוקלדה,תוצאה,שניות,נשאלו,נכונות,ציון\r\n";

Records read(const std::vector<std::pair<std::string, std::string>>& files) {
  return report::read_all(files);
}

// The notes of one kind, as (file, count).
std::vector<std::pair<std::string, std::int64_t>> notes(const Records& r, Note::What what) {
  // Keeps the order of the reader's notes, so a comparison with a list also checks the order in
  // which files are named.
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const Note& n : r.notes)
    if (n.what == what) out.emplace_back(n.file, n.count);
  return out;
}

// A tally holds the kind as an index into the names in r, which is why both arguments are needed.
// The pointer goes into the session's own list and must not outlive it; null means that the
// session has no answer of that kind.
const report::KindTally* kind(const Records& r, const report::Session& s, std::string_view name) {
  for (const report::KindTally& k : s.kinds)
    if (r.kinds[static_cast<std::size_t>(k.kind)] == name) return &k;
  return nullptr;
}

// Four spellings of one session, a right answer in 7.0 seconds and a wrong one in 3.2, must all
// read as the same figures and raise no note.
TEST(ReportRecords, BothLayoutsAsWrittenAndAsASpreadsheetSavesThem) {
  struct Case {
    const char* what;
    std::string text;
  };
  // For the header without its mark and line end, the length is the size less 5: 3 bytes of mark
  // in front and 2 of CR LF behind. The last case drops only the mark, so its header ends in CR LF
  // and its rows in LF, and the reader has to accept the mixture.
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
    EXPECT_TRUE(r.notes.empty()) << r.notes[0].file << " " << static_cast<int>(r.notes[0].what);
    ASSERT_EQ(r.sessions.size(), 1u);
    const report::Session& s = r.sessions[0];
    // The first layout has no pupil column, so the name shown is the file's name without its
    // extension; in the second layout the pupil's own name wins over it.
    EXPECT_EQ(s.display, c.text.find("דנה") != std::string::npos ? "דנה" : "dana");
    // Compared to the minute only, since the last case was saved without seconds.
    EXPECT_EQ(s.start.substr(0, 16), "2026-12-20 09:37");
    EXPECT_EQ(s.offset, "+02:00");
    EXPECT_EQ(s.find(1)->tally.answered, 2);
    EXPECT_EQ(s.find(1)->tally.right, 1);
    // Times are summed as whole tenths of a second, which keeps the sum exact: 7.0 and 3.2 give
    // 102, also when written as 7 or as 7,0 with a decimal comma.
    EXPECT_EQ(s.find(1)->tally.tenths, 70 + 32);
    // The full name is expected even where the row gives only the code, as in the first layout and
    // in the last case with its empty kind column. The code alone must therefore lead to the name.
    const report::KindTally* four = kind(r, s, "זוית רביעית מסביב לנקודה");
    const report::KindTally* next = kind(r, s, "זוית צמודה");
    ASSERT_TRUE(four && next);
    EXPECT_EQ(four->right, 1);
    ASSERT_EQ(s.wrong.size(), 1u);
    // A wrong answer's kind is an index into this session's tallies, not into the names in r as a
    // tally's own kind is. Mixing up the two would still compile.
    EXPECT_EQ(&s.kinds[s.wrong[0].kind], next);
    // Nothing typed, with the result wrong, still counts as an answer given and is kept among the
    // wrong ones.
    EXPECT_EQ(s.wrong[0].typed, "");
    EXPECT_EQ(s.wrong[0].right, 55);
    ASSERT_TRUE(s.find(1)->summary.has_value());
    EXPECT_EQ(s.find(1)->summary->grade, 50);
    EXPECT_EQ(r.chapter_names[1], "זויות");
  }
}

// A file is refused by its header, a row by its own fields. One bad row must cost neither the file
// nor the good rows around it.
TEST(ReportRecords, FilesAndRowsThatAreNoRecordAreNamedAndCounted) {
  const std::string good = "2026-12-20T09:37:37+02:00,1,1,זויות,QZ4,187,187,right,7.0,,,\r\n";
  // The third file has a good row under a header cut to three columns, so it is the header that
  // gets it refused. The damaged file holds one good row, five bad ones and a blank line.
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
  using P = std::vector<std::pair<std::string, std::int64_t>>;
  // A note about a whole file carries a count of 0; only notes about rows or sessions count
  // something.
  EXPECT_EQ(notes(r, Note::What::Empty), (P{{"empty.csv", 0}}));
  EXPECT_EQ(notes(r, Note::What::NotRecord), (P{{"letter.txt", 0}, {"near.csv", 0}}));
  // Five: the unknown result, chapter 12, 3 right of 2 asked, the start that is no date, and the
  // row cut inside its quotes. The blank line is not among them.
  EXPECT_EQ(notes(r, Note::What::Rows), (P{{"damaged.csv", 5}}));
  ASSERT_EQ(r.sessions.size(), 1u);
  EXPECT_EQ(r.sessions[0].find(1)->tally.answered, 1);
}

// Start and session number are not enough to tell sessions apart: all three files hold session 1
// of the same second. The answers decide, since the copy's rows are contained in the full file and
// the other pupil's row is not.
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
  using P = std::vector<std::pair<std::string, std::int64_t>>;
  // The note goes to the file that added nothing, and its count is of sessions, not of rows.
  EXPECT_EQ(notes(r, Note::What::Copies), (P{{"dana (copy).csv", 1}}));
  ASSERT_EQ(r.sessions.size(), 2u);
  for (const auto& s : r.sessions) {
    // The session goes by the name of the fuller file, though the copy was read first.
    if (s.display == "dana") {
      EXPECT_EQ(s.find(1)->tally.answered, 2);
      EXPECT_TRUE(s.find(1)->summary.has_value());
    } else {
      EXPECT_EQ(s.display, "yossi");
    }
  }
}

// A row of the second layout: its start and offset as a sheet may have
// saved them, the rest as the drill writes it.
std::string second_row(const std::string& start, const std::string& offset, int number,
                       const std::string& pupil, const std::string& rest) {
  // The caller's rest begins at the chapter column; the computer is the same in each row, so it
  // cannot help to tell sessions apart.
  return start + "," + offset + "," + std::to_string(number) + "," + pupil + ",lab-3," + rest +
         "\r\n";
}

// Dates with slashes are settled for a file as a whole: one row that fits only one order decides
// for the others, and a note is given once a file, not once a row.
TEST(ReportRecords, StartsAndOffsetsInEveryFormASpreadsheetSavesThem) {
  const std::string answer = "1,זויות,QZ4,,187,187,נכון,7.0,,,";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> rows;  // start, offset
    std::vector<std::string> starts;                        // as read, by session number
    std::string offset;                                     // of the first
    std::vector<Note::What> said;
  };
  using W = Note::What;
  // In the case told by the sessions' order, 12/03 followed by 01/04 would run from December back
  // to January if the month came first; with the day first it runs from 12 March to 1 April, as
  // the rising session numbers demand. Month first is noted even when proven, while day first is
  // noted only when it is a guess. 03/03 needs no note, as both readings give the same day.
  const std::vector<Case> cases = {
      {"the drill's own",
       {{"2026-12-03 12:09:47", "+02:00"}},
       {"2026-12-03 12:09:47"},
       "+02:00",
       {}},
      {"LibreOffice, English",
       {{"2026-12-03 12:09:47", "02:00:00 AM"}},
       {"2026-12-03 12:09:47"},
       "+02:00",
       {}},
      {"LibreOffice, Hebrew",
       {{"2026-12-03 12:09:47", "02:00:00"}},
       {"2026-12-03 12:09:47"},
       "+02:00",
       {}},
      {"behind UTC", {{"2026-12-03 12:09:47", "-05:00:00"}}, {"2026-12-03 12:09:47"}, "-05:00", {}},
      {"UTC as midnight",
       {{"2026-12-03 12:09:47", "12:00:00 AM"}},
       {"2026-12-03 12:09:47"},
       "+00:00",
       {}},
      {"an offset past saving",
       {{"2026-12-03 12:09:47", "0.0833"}},
       {"2026-12-03 12:09:47"},
       "",
       {W::Offset}},
      {"day first, told by a day over 12",
       {{"03/12/2026 12:09", "+02:00"}, {"15/12/2026 10:00", "+02:00"}},
       {"2026-12-03 12:09:00", "2026-12-15 10:00:00"},
       "+02:00",
       {}},
      {"month first, told by a day over 12",
       {{"12/3/2026 12:09 PM", "2:00"}, {"12/15/2026 10:00 AM", "2:00"}},
       {"2026-12-03 12:09:00", "2026-12-15 10:00:00"},
       "+02:00",
       {W::MonthFirst}},
      {"month first, told by the sessions' order",
       {{"11/30/2026 12:09", "+02:00"},
        {"12/01/2026 10:00", "+02:00"},
        {"12/02/2026 10:00", "+02:00"}},
       {"2026-11-30 12:09:00", "2026-12-01 10:00:00", "2026-12-02 10:00:00"},
       "+02:00",
       {W::MonthFirst}},
      {"day first, told by the sessions' order",
       {{"12/03/2026 12:09", "+02:00"}, {"01/04/2026 10:00", "+02:00"}},
       {"2026-03-12 12:09:00", "2026-04-01 10:00:00"},
       "+02:00",
       {}},
      {"cannot tell",
       {{"03/12/2026 12:09", "+02:00"}},
       {"2026-12-03 12:09:00"},
       "+02:00",
       {W::DayFirstGuess}},
      {"the same either way",
       {{"03/03/2026 12:09", "+02:00"}},
       {"2026-03-03 12:09:00"},
       "+02:00",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = kSecond;
    // Sessions are numbered in the order of the rows, from 1; the cases told by the sessions'
    // order depend on these numbers rising.
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      text += second_row(c.rows[i].first, c.rows[i].second, static_cast<int>(i + 1), "דנה", answer);
    const Records r = read({{"dana.csv", text}});
    std::vector<Note::What> said;
    for (const Note& n : r.notes) said.push_back(n.what);
    // The whole list is compared, so a note too many fails the case just as a missing one does.
    EXPECT_EQ(said, c.said);
    ASSERT_EQ(r.sessions.size(), c.starts.size());
    std::vector<std::string> starts;
    for (const auto& s : r.sessions) starts.push_back(s.start);
    // Starts are written year first with fixed widths, so sorting them as text sorts them by time,
    // and the test does not depend on the order of the sessions.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, c.starts);
    // The rows of a case share one offset, so it does not matter which session comes first. An
    // offset that cannot be read is left empty, and the start is kept as it stands.
    EXPECT_EQ(r.sessions[0].offset, c.offset);
  }
}

// Rows of one session may be spread over files, repeated, or saved with less detail. The answers
// must be counted once and the pieces brought together, without merging two pupils who began in
// the same minute.
TEST(ReportRecords, CopiesAndPartsOfASessionInSeveralFilesCountOnce) {
  // A lab's file: dana's session 1 (three answers and its summary) and
  // yossi's, begun in the same minute on another machine.
  const std::string a1 =
      "2026-12-03 12:09:47,+02:00,1,דנה,lab-3,1,זויות,QZ4,,187,187,נכון,7.0,,,\r\n";
  const std::string a2 = "2026-12-03 12:09:47,+02:00,1,דנה,lab-3,1,זויות,QZ1,,55,5,שגוי,3.2,,,\r\n";
  const std::string a3 =
      "2026-12-03 12:09:47,+02:00,1,דנה,lab-3,1,זויות,QZ4,,90,90,נכון,4.0,,,\r\n";
  const std::string as = "2026-12-03 12:09:47,+02:00,1,דנה,lab-3,1,זויות,סיכום,,,,,,3,2,66\r\n";
  const std::string y1 =
      "2026-12-03 12:09:12,+02:00,1,יוסי,lab-4,1,זויות,QZ4,,187,187,נכון,7.0,,,\r\n";
  // The same rows as a spreadsheet saves them: seconds cut, offset a time.
  const auto saved = [](std::string row) {
    // Ten characters from position 16 are the seconds, the comma and the offset: :47,+02:00
    // becomes :00,02:00:00. After this both pupils' sessions start at 12:09:00, so the start no
    // longer separates them.
    row.replace(16, 10, ":00,02:00:00");
    return row;
  };
  using W = Note::What;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::int64_t dana_answers;
    W said;
    std::int64_t sessions_said;
  };
  // The count is of the sessions concerned. A full saved copy repeats both, so 2; a split touches
  // only the session with rows in both files, so 1. With one half saved again, its start of
  // 12:09:00 still has to join the session that began at 12:09:47.
  const std::vector<Case> cases = {
      {"the original beside its saved copy",
       {{"lab.csv", kSecond + a1 + y1 + a2 + a3 + as},
        {"lab (saved).csv",
         kSecond.substr(3) + saved(a1) + saved(y1) + saved(a2) + saved(a3) + saved(as)}},
       3,
       W::Copies,
       2},
      {"split in the middle of a session",
       {{"lab 1.csv", kSecond + a1 + y1 + a2}, {"lab 2.csv", kSecond + a3 + as}},
       3,
       W::Joined,
       1},
      {"split, and one half saved again",
       {{"lab 1.csv", kSecond + a1 + y1 + a2}, {"lab 2.csv", kSecond + saved(a3) + saved(as)}},
       3,
       W::Joined,
       1},
      {"an earlier copy",
       {{"lab.csv", kSecond + a1 + y1 + a2 + a3 + as}, {"old.csv", kSecond + a1}},
       3,
       W::Copies,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs with its files in both orders, so the result must not depend on whether the
    // full file or the poorer one is read first.
    for (const bool reversed : {false, true}) {
      auto files = c.files;
      if (reversed) std::reverse(files.begin(), files.end());
      const Records r = read(files);
      ASSERT_EQ(r.sessions.size(), 2u);
      for (const report::Session& s : r.sessions) {
        // The other pupil's session is checked only through the count of two above, which fails if
        // it is merged into this one or counted twice.
        if (s.pupil != "דנה") continue;
        EXPECT_EQ(s.find(1)->tally.answered, c.dana_answers);
        // The start with its seconds is kept, even if the file that lost them was read first.
        EXPECT_EQ(s.start, "2026-12-03 12:09:47");
        EXPECT_EQ(s.find(1)->summary->grade, 66);
      }
      // Exactly one note: a joined session must not be reported as a copy as well, nor the other
      // way round.
      ASSERT_EQ(r.notes.size(), 1u);
      EXPECT_EQ(r.notes[0].what, c.said);
      EXPECT_EQ(r.notes[0].count, c.sessions_said);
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
  // The later session stands first in the text, so the order of the grades below has to come from
  // the dates.
  const report::ClassSummary c = report::summarise(read({{"dana.csv", kFirst + s2 + s1}}));
  ASSERT_EQ(c.pupils.size(), 1u);
  // Chapters are indexed by their number, so 1 is chapter 1 and not the second entry.
  const report::ChapterLine& line = c.pupils[0].chapters[1];
  ASSERT_EQ(line.grades.size(), 2u);
  EXPECT_EQ(line.grades[0].grade, 33);
  EXPECT_EQ(line.grades[0].answers, 3);  // the score table's asked
  // Two right of three is 66.7, and the share is rounded down. The unanswered row counts neither
  // as right nor as asked.
  EXPECT_EQ(line.grades[1].grade, 66);
  EXPECT_EQ(line.grades[1].answers, 3);  // counted
  EXPECT_EQ(line.last, 66);
  EXPECT_EQ(line.best, 66);
  // Tallies come from the answer rows even where a grade comes from a summary: 2 and 3 rows make
  // 5, though the first summary says that 3 were asked. The times are 60 + 40 + 20 + 30 + 10 = 160
  // tenths.
  EXPECT_EQ(line.tally.answered, 5);
  EXPECT_EQ(line.tally.tenths, 160);
  ASSERT_EQ(c.kinds.size(), 2u);  // the unanswered clock is not asked
  EXPECT_EQ(c.kind_names[static_cast<std::size_t>(c.kinds[0].kind)], "זוית צמודה");
  // One right of three puts this kind ahead of the other, which was right both times.
  EXPECT_EQ(c.kinds[0].asked, 3);
  EXPECT_EQ(c.kinds[0].right, 1);
  ASSERT_EQ(c.pupils[0].kinds.size(), 2u);
  // Only one of the pupil's two kinds has wrong answers, so this picks it without assuming an
  // order within a pupil.
  const report::PupilKind& missed =
      c.pupils[0].kinds[0].wrong.empty() ? c.pupils[0].kinds[1] : c.pupils[0].kinds[0];
  ASSERT_EQ(missed.wrong.size(), 2u);
  EXPECT_EQ(missed.wrong[0].typed, "5");  // oldest first
  ASSERT_EQ(c.pupils[0].days.size(), 2u);
  // The first day is the earlier session's, 6.0 and 4.0 seconds.
  EXPECT_EQ(c.pupils[0].days[0].tenths, 100);
}

// One session of `pupil`: in chapter ch, `right` of `answers` right, all of
// exercise ex.
std::string session_rows(const std::string& pupil, int number, const std::string& day, int ch,
                         const std::string& ex, int answers, int right) {
  // The right answers come first and the wrong ones after them, each taking 6 seconds; a wrong one
  // has 41 typed for 40. No summary row is written, so the grades of these sessions have to be
  // counted from the answers.
  std::string out;
  for (int i = 0; i < answers; ++i) {
    const bool ok = i < right;
    out.append("2026-12-").append(day).append(" 10:00:00,+02:00,").append(std::to_string(number));
    out.append(",").append(pupil).append(",lab,").append(std::to_string(ch)).append(",פרק,");
    out.append(ex).append(",,40,").append(ok ? "40" : "41").append(",");
    out.append(ok ? "נכון" : "שגוי").append(",6.0,,,\r\n");
  }
  return out;
}

// Help is judged on the share of right answers in a chapter or a kind, and only on enough of them.
// The pupils sit on both sides of the limits: 50 is weak while 60 is not, and ten answers are
// enough while six are too few.
TEST(ReportSummary, WhoNeedsHelpComesWeakestFirstOnEnoughAnswers) {
  const std::string text = kSecond +
                           // אבי: 5 of 12 in chapter 1, then 9 of 10: 14 of 22, not weak.
                           session_rows("אבי", 1, "01", 1, "QZ1", 12, 5) +
                           session_rows("אבי", 2, "02", 1, "QZ1", 10, 9) +
                           // בני: 5 of 10 in chapter 2; 9 of 10 in chapter 1.
                           session_rows("בני", 1, "01", 2, "QS1", 10, 5) +
                           session_rows("בני", 1, "01", 1, "QZ1", 10, 9) +
                           // גילה: 0 of 6: too few answers to judge.
                           session_rows("גילה", 1, "01", 1, "QZ1", 6, 0) +
                           // דנה: 3 of 10 in chapter 4 of one kind, and 10 of 10 of another:
                           // the chapter is 65, the kind 30.
                           session_rows("דנה", 1, "01", 4, "QR1", 10, 3) +
                           session_rows("דנה", 2, "02", 4, "QR4", 10, 10) +
                           // הדס: 6 of 20, then 18 of 20: rising, and 24 of 40 (60) is not weak.
                           session_rows("הדס", 1, "01", 3, "QS10", 20, 6) +
                           session_rows("הדס", 2, "02", 3, "QS10", 20, 18);
  const report::ClassSummary c = report::summarise(read({{"lab.csv", text}}));
  std::vector<std::string> order;
  // A help line holds an index into the pupils, so it can be read only beside the summary it came
  // from.
  for (const report::HelpLine& h : c.help) order.push_back(c.pupils[h.pupil].name);
  // Weakest first means by share, 30 before 50, although the pupils' own order is the reverse.
  EXPECT_EQ(order, (std::vector<std::string>{"דנה", "בני"}));
  ASSERT_EQ(c.help.size(), 2u);
  // דנה's kind, not her chapter (65 on 20 answers).
  EXPECT_TRUE(c.help[0].chapters.empty());
  // Three of ten in one kind is weak, while 13 of 20 over the whole chapter is not, so the line
  // names the kind and leaves the chapter out.
  ASSERT_EQ(c.help[0].kinds.size(), 1u);
  EXPECT_EQ(c.help[0].kinds[0].share, 30);
  EXPECT_EQ(c.help[0].kinds[0].answers, 10);
  EXPECT_EQ(c.help[0].kinds[0].chapter, 4);
  ASSERT_EQ(c.help[1].chapters.size(), 1u);
  EXPECT_EQ(c.help[1].chapters[0].chapter, 2);
  EXPECT_EQ(c.help[1].chapters[0].share, 50);
  // אבי's recent answers (back to 20) take in both sessions: no earlier
  // answers to tell a trend by.
  const report::Pupil& avi = c.pupils[0];
  EXPECT_EQ(avi.name, "אבי");
  // Whole sessions are taken from the latest backwards until 20 answers are reached: the last has
  // 10, so the earlier 12 come in as well and make 22.
  EXPECT_EQ(avi.chapters[1].recent_answered, 22);
  EXPECT_EQ(avi.chapters[1].trend, report::Trend::Unknown);
  EXPECT_EQ(c.pupils[4].name, "הדס");
  // Here the last session fills the 20 by itself, which leaves the first to compare with: 18 of 20
  // against 6 of 20.
  EXPECT_EQ(c.pupils[4].chapters[3].trend, report::Trend::Rising);
  ASSERT_EQ(c.too_few.size(), 1u);
  // None right of six would be the weakest share of all, yet the pupil is listed apart and not
  // under help.
  EXPECT_EQ(c.pupils[c.too_few[0]].name, "גילה");
  // A kind asked in two chapters is counted in each.
  const report::ClassSummary two =
      report::summarise(read({{"lab.csv", kSecond + session_rows("אבי", 1, "01", 1, "QZ5", 10, 2) +
                                              session_rows("אבי", 2, "02", 9, "QZ5", 10, 10)}}));
  ASSERT_EQ(two.kinds.size(), 2u);
  // The chapter is part of what makes a line: 2 of 10 in one and 10 of 10 in the other stay apart
  // instead of blending into 12 of 20.
  EXPECT_EQ(two.kinds[0].chapter, 1);
  EXPECT_EQ(two.kinds[0].right, 2);
  EXPECT_EQ(two.kinds[1].chapter, 9);
}

// Builds the same report twice, with a high and a low limit for dropping wrong answers while files
// are still being read. Dropping may save memory but must not show in the output, even when a copy
// of the same sessions arrives later.
TEST(ReportOutput, LettingGoOfOldWrongAnswersOnTheWayChangesNothing) {
  // Many sessions of two pupils, some wrong answers of each kind in each,
  // in two files, one a copy of part of the other that lost its seconds.
  std::string lab = kSecond, copy = kSecond.substr(3);
  for (int n = 1; n <= 40; ++n) {
    const std::string pupil = n % 3 == 0 ? "יוסי" : "דנה";
    const std::string day = (n < 10 ? "0" : "") + std::to_string(1 + n % 28);
    // There are at least 4 answers and at most 3 right ones, so each session leaves a wrong answer
    // and there is something to let go.
    const std::string rows =
        session_rows(pupil, n, day, 1 + n % 3, n % 2 ? "QZ1" : "QZ4", 4 + n % 5, n % 4);
    lab += rows;
    // Sessions 7, 14, 21, 28 and 35 go into the copy as well, so repeated rows must still be
    // recognised after answers have been dropped.
    if (n % 7 == 0) {
      std::string saved = rows;
      // The search goes on from the place just changed; the shorter text no longer matches what is
      // looked for, so the loop moves on and ends.
      for (std::size_t at = 0; (at = saved.find(" 10:00:00,", at)) != std::string::npos;)
        saved.replace(at, 10, " 10:00,");
      copy += saved;
    }
  }
  // Drives the reader by hand because the limit is passed to its constructor. Both files are added
  // before finish, in the same order for both limits, so the limit is the one difference between
  // the reports.
  const auto made = [&](std::size_t prune_from) {
    report::ReadLimits limits;
    limits.prune_from = prune_from;
    report::Reader reader(limits);
    reader.add("lab.csv", record::over(lab));
    reader.add("copy.csv", record::over(copy));
    return report::make_report(reader.finish());
  };
  const report::ClassReport once = made(1'000'000), often = made(1);
  EXPECT_EQ(once.html, often.html);
  EXPECT_EQ(once.csv, often.csv);
  // Without this the comparisons above could hold merely because the wrong answers were too few
  // for a difference to arise.
  EXPECT_NE(once.html.find("ועוד "), std::string::npos);  // some were let go
}

// A name from a record ends up in two formats with different special characters: markup must be
// escaped in the HTML, and a leading equals sign must not turn a cell of the sheet into a formula.
TEST(ReportOutput, NamesFromOutsideAreTextInTheReportAndInTheSheet) {
  const std::string row =
      ",+02:00,1,<script>alert('x')</script> & \"Bob\",pc,1,זויות,QZ4,,187,1,שגוי,2.0,,,\r\n";
  const report::ClassReport r = report::make_report(
      {{"a.csv", kSecond + "2026-12-20 09:00:00" + row},
       {"b.csv", kSecond + "2026-12-20 10:00:00,+02:00,1,=HYPERLINK(\"x\"),pc,1,זויות,QZ4,,187,"
                           "1,שגוי,2.0,,,\r\n"},
       {"c.csv", kSecond + "2026-12-20 11:00:00,+02:00,1,\xFF\xC0 bad,pc,1,זויות,QZ4,,187,1,שגוי,"
                           "2.0,,,\r\n"}});
  EXPECT_EQ(r.pupils, 3);
  // Searched for in the whole page, so the report's own markup may not contain a script tag
  // either.
  EXPECT_EQ(r.html.find("<script"), std::string::npos);
  EXPECT_NE(r.html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;Bob&quot;"),
            std::string::npos);
  // Each of the two bytes that are not UTF-8 becomes a replacement character of its own, and the
  // readable rest of the name is kept.
  EXPECT_NE(r.html.find("\xEF\xBF\xBD\xEF\xBF\xBD bad"), std::string::npos);
  // The apostrophe goes on before the CSV quoting, so it stands inside the quotes with the inner
  // quotes doubled. Added after the quoting, it would land outside the cell's text.
  EXPECT_NE(r.csv.find("\r\n\"'=HYPERLINK(\"\"x\"\")\""), std::string::npos);
  // The record's own guard is taken off a name, and the sheet's put on
  // every text cell: a chapter's name as well.
  const report::ClassReport g = report::make_report(
      {{"a.csv", kSecond + "2026-12-20 09:00:00,+02:00,1,'=SUM(1),pc,1,=HYPERLINK(\"y\"),QZ4,,187,"
                           "187,נכון,2.0,,,\r\n"}});
  EXPECT_NE(g.html.find("<bdi>=SUM(1)</bdi>"), std::string::npos);
  // The page must show the name without the apostrophe that the record holds; only the sheet gets
  // one.
  EXPECT_EQ(g.html.find("'=SUM"), std::string::npos);
  EXPECT_NE(g.csv.find("\r\n'=SUM(1),"), std::string::npos);
  // The chapter's name opens a longer heading here, and the apostrophe belongs at the front of the
  // cell, where a spreadsheet looks for a formula.
  EXPECT_NE(g.csv.find(",\"'=HYPERLINK(\"\"y\"\") – ציון אחרון\","), std::string::npos);
}

// The page and the sheet must not depend on the order in which files were picked. That needs a
// fixed order of names, so the comparison is also tested by itself, in both directions: a pair
// that came out equal would fail too.
TEST(ReportOutput, TheSameFilesInAnyOrderMakeTheSameReport) {
  const std::vector<report::RecordFile> files = {
      {"pupil 10.csv", kFirst + "2026-12-20T09:37:37+02:00,1,1,זויות,QZ4,187,187,right,7.0,,,\r\n"},
      {"pupil 2.csv", kFirst + "2026-12-20T09:37:37+02:00,1,4,ריבועים,QR1,48,4,wrong,7.0,,,\r\n"},
      {"letter.csv", "hello\r\n"}};
  const report::ClassReport a = report::make_report(files);
  // The file that is no record moves from last to first, so the place of its note must not depend
  // on the order either.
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
