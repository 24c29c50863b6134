// SPDX-License-Identifier: GPL-2.0-or-later
// The teacher's record files read into sessions: both layouts, as written
// by the drill or saved again by a spreadsheet, row by row as a stream. A
// session is kept as its counts, not its rows; copies of a session and the
// parts of one split between files are found by what a spreadsheet cannot
// change and counted once.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/csv.h"

namespace report {

// Wrong answers kept of each kind, for each pupil, the latest; the rest are
// counted.
inline constexpr int kWrongKept = 3;

// What the reading holds to, whatever the files: beyond these a row or a
// field is cut, and rows past the last are not read.
struct ReadLimits {
  std::size_t field_bytes = 1024;  // a longer field is cut (and its row then does not parse)
  std::size_t fields = 64;         // further fields of a row are dropped
  std::int64_t rows = 50'000'000;  // rows read in all, over all the files
  std::size_t sessions = 1'000'000;
  // Sessions held before the wrong answers that no pupil's latest can be
  // are first let go (then each time they are half as many again).
  std::size_t prune_from = 4096;
};

// The score table's numbers for one chapter of a session.
struct Score {
  int asked = 0;
  int right = 0;
  int grade = 0;
};

// Answers right and wrong (unanswered ones are not counted), and the seconds
// of those that were timed.
struct Tally {
  std::int64_t answered = 0;
  std::int64_t right = 0;
  std::int64_t timed = 0;
  std::int64_t tenths = 0;
  void add(const Tally& o) {
    answered += o.answered;
    right += o.right;
    timed += o.timed;
    tenths += o.tenths;
  }
};

struct WrongAnswer {
  std::int64_t right = 0;  // the right answer
  std::uint32_t row = 0;   // its place in the session, from 0
  std::uint32_t kind = 0;  // into Session::kinds
  std::string typed;       // the digits typed, empty for Enter alone
};

// One kind of exercise in one chapter of a session.
struct KindTally {
  std::int32_t kind = 0;  // into Records::kinds
  std::int32_t chapter = 0;
  std::int32_t asked = 0, right = 0;  // a session holds fewer rows than ReadLimits::rows
  std::int32_t wrong_more = 0;        // wrong answers not kept in Session::wrong
  // Later sessions hold enough wrong answers of this kind to show: none of
  // this one's is kept.
  bool closed = false;
};

// One chapter of a session.
struct ChapterPart {
  int chapter = 0;
  Tally tally;
  std::optional<Score> summary;  // from its summary row
};

struct Session {
  std::string pupil;    // as written (its formula guard taken off); empty when the file names none
  std::string display;  // who it is in the report: the pupil, else the file's name
  std::string machine;
  std::string start;   // local start, "YYYY-MM-DD HH:MM:SS"
  std::string offset;  // its UTC offset, "+02:00"; empty when not written or not readable
  std::string number;  // the session number, as a whole number's digits
  std::string file;    // the file it was read from (of copies, the one kept)
  std::vector<ChapterPart> chapters;  // in the order first met
  std::vector<KindTally> kinds;
  // Of each kind the latest kWrongKept wrong answers, oldest first (those
  // that can still be among a pupil's latest).
  std::vector<WrongAnswer> wrong;
  std::uint32_t rows = 0;
  // Matching: the hash of its first i + 1 rows, for every i.
  std::vector<std::uint64_t> prefix;

  // The chapter's part, made when absent.
  ChapterPart& chapter(int c);
  // The chapter's part, or nullptr.
  const ChapterPart* find(int c) const;
};

// Something the report says at the top: a file or rows skipped, a column
// done without, dates read month first, copies merged, halves joined.
struct Note {
  enum class What {
    Unreadable,     // detail: why, in English
    NotRegular,     // a FIFO, a device: not read
    Empty,          // skipped whole
    NotRecord,      // skipped whole
    Rows,           // count rows did not parse; line: the first; detail: its cause
    Offset,         // count rows' time zone not readable, done without
    MonthFirst,     // the file's dates are month first, and read so
    DayFirstGuess,  // the file cannot tell; read day first
    MixedDates,     // both orders in one file: count rows read the other way skipped
    Copies,         // count sessions of file are copies of sessions of other, counted once
    Joined,         // count sessions split between file and other, joined
    Overlap,        // count answers in both parts of a joined session, counted twice
    RowLimit,       // reading stopped at the row limit
    SessionLimit,   // rows of further sessions skipped
  };
  What what = What::Rows;
  std::string file;
  std::string other;
  std::int64_t count = 0;
  std::int64_t line = 0;
  std::string detail;
};

// What was read, and what was not.
struct Records {
  std::deque<Session> sessions;               // a deque: grown without moving what it holds
  std::vector<std::string> kinds;             // the kinds' Hebrew names, by id
  std::array<std::string, 10> chapter_names;  // as the files name them most
  std::vector<Note> notes;                    // in the order of their files' names
  std::int64_t rows = 0;                      // rows read, header rows left out
  int files = 0;                              // files given
};

// Reads record files one after another as streams, in any order: the same
// files give the same Records whatever order they come in.
class Reader {
 public:
  Reader();
  explicit Reader(ReadLimits limits);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // One file, row by row from its source (its name says whose it is when no
  // pupil is written). A read that fails ends the file where it failed.
  void add(std::string_view name, ::record::Source source);
  // A file that could not be read at all.
  void add_unreadable(std::string_view name, Note::What what, std::string_view why);
  // Every file given: copies merged, split sessions joined.
  Records finish();

  struct State;  // what has been read so far

 private:
  State* state_;
};

// The files' whole texts read at once, in the order given.
Records read_all(const std::vector<std::pair<std::string, std::string>>& files);

// The name of a file without its folder and its ".csv".
std::string file_stem(std::string_view name);

// A text field without the apostrophe that kept it from reading as a
// formula in a spreadsheet ('=x is =x).
std::string_view unguarded(std::string_view s);

}  // namespace report
