// SPDX-License-Identifier: GPL-2.0-or-later
// The class as the report shows it: each pupil's grades per chapter over
// the sessions, the kinds of exercise missed, every wrong answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/records.h"

namespace report {

// One chapter of one pupil.
struct ChapterLine {
  std::vector<std::pair<std::string, int>> grades;  // (session start, grade), oldest first
  int best = -1;
  int last = -1;
  std::int64_t answered = 0;  // right and wrong answers, summary or not
  std::int64_t right = 0;
  std::int64_t timed = 0;  // answers with their seconds
  std::int64_t tenths = 0;
  bool played() const { return !grades.empty(); }
};

struct WrongAnswer {
  std::string start;
  int chapter = 0;
  std::string kind, right, typed;
};

struct Pupil {
  std::string name;
  std::array<ChapterLine, 10> chapters;
  std::vector<WrongAnswer> wrong;
  int sessions = 0;
  std::string first, last;  // the first and last session's start
};

struct KindLine {
  std::string kind;
  int chapter = 0;  // where it was met first
  std::int64_t asked = 0, right = 0;
  int pupils_missed = 0;  // pupils with a wrong answer of this kind
};

struct ClassSummary {
  std::vector<Pupil> pupils;    // in the order of their names
  std::vector<int> chapters;    // the chapters anyone played, in order
  std::vector<KindLine> kinds;  // the least right first
  std::array<std::string, 10> chapter_names;
  std::string first, last;  // the class's first and last session
  int sessions = 0;
  // What was not read.
  std::vector<Records::Skipped> not_records;
  std::vector<std::pair<std::string, int>> skipped_rows;
  int repeated_sessions = 0;
};

ClassSummary summarise(Records records);

// The name a chapter has in the files, or "פרק N".
std::string chapter_name(const ClassSummary& c, int chapter);

// Names compared as people expect them sorted: numbers by their value
// ("2" before "10"), Latin letters without their case.
bool name_less(const std::string& a, const std::string& b);

}  // namespace report
