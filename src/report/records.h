// SPDX-License-Identifier: GPL-2.0-or-later
// The teacher's record files read into sessions: both layouts, as written
// by the drill or saved again by a spreadsheet.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record/csv.h"

namespace report {

enum class Result { Right, Wrong, Unanswered };

struct Answer {
  int chapter = 0;
  std::string exercise;  // the generator's name, "QZ4"
  std::string kind;      // its Hebrew kind name; the id where it has none
  std::string right;     // the right answer, as written
  std::string typed;     // the digits typed, empty for Enter alone
  Result result = Result::Wrong;
  std::int64_t tenths = -1;  // seconds to the answer in tenths; -1 when not timed
};

// The score table's numbers for one chapter of a session.
struct Score {
  int asked = 0;
  int right = 0;
  int grade = 0;
};

struct Session {
  std::string pupil;    // as written; empty when the file names none
  std::string display;  // who it is in the report: the pupil, else the file's name
  std::string machine;
  std::string start;              // local start, "YYYY-MM-DD HH:MM:SS"
  std::string offset;             // its UTC offset, "+02:00"; may be empty
  std::string number;             // the session number, as a whole number's digits
  std::string file;               // the first file it was read from
  std::size_t file_sessions = 0;  // how many sessions that file holds
  std::vector<Answer> answers;
  std::array<std::optional<Score>, 10> summaries;  // by chapter, from the summary rows
};

// What was read, and what was not.
struct Records {
  std::vector<Session> sessions;
  std::array<std::string, 10> chapter_names;  // as the files name them
  struct Skipped {
    std::string file;
    bool empty;  // else it is no record
  };
  std::vector<Skipped> not_records;                       // files skipped whole
  std::vector<std::pair<std::string, int>> skipped_rows;  // file, rows that did not parse
  int repeated_sessions = 0;  // sessions met again in another file, counted once
  std::int64_t rows = 0;      // rows read, header rows left out
};

// Reads one file, row by row from its source (its name says whose it is
// when no pupil is written). A read that fails ends the file where it failed.
void read_record(std::string_view name, ::record::Source source, Records& out);
// The same from a file's whole text.
void read_record(std::string_view name, std::string_view text, Records& out);
// Counts once each session met in more than one file: the one holding the
// other's answers (a later copy of the same file) stays.
void drop_repeated_sessions(Records& records);

// The name of a file without its folder and its ".csv".
std::string file_stem(std::string_view name);

}  // namespace report
