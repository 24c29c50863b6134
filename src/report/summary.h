// SPDX-License-Identifier: GPL-2.0-or-later
// The class as the report shows it: who needs help with what first, each
// pupil's grades per chapter over the sessions, the kinds of exercise
// missed, the latest wrong answers of each kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "report/records.h"

namespace report {

// Fewer answers than this rank no chapter and no kind: one answer more or
// less moves a share of fewer by over ten points.
inline constexpr std::int64_t kMinAnswers = 10;
// Under this share right (and grade) a chapter or a kind is weak.
inline constexpr int kWeak = 60;
// The recent answers of a chapter: its latest sessions back to this many.
inline constexpr std::int64_t kRecentAnswers = 20;

enum class Trend { Unknown, Rising, Steady, Falling };

struct GradePoint {
  std::string start;
  int grade = 0;
  int answers = 0;  // behind the grade: the score table's asked, else the answers counted
};

// One chapter of one pupil.
struct ChapterLine {
  std::vector<GradePoint> grades;  // by session, oldest first
  int best = -1;
  int last = -1;
  Tally tally;  // every answer in the chapter
  // The latest sessions' answers (back to kRecentAnswers) and the trend
  // from the answers before them.
  std::int64_t recent_answered = 0, recent_right = 0;
  Trend trend = Trend::Unknown;
  bool played() const { return !grades.empty(); }
};

struct ShownWrong {
  std::string start;
  std::string right, typed;
};

// One kind in one chapter of one pupil (a kind asked in two chapters is
// counted in each).
struct PupilKind {
  int kind = 0;
  int chapter = 0;
  std::int64_t asked = 0, right = 0;
  std::vector<ShownWrong> wrong;  // the latest kWrongKept, oldest first
  std::int64_t wrong_more = 0;    // the wrong answers before them
};

struct Day {
  std::string date;  // "YYYY-MM-DD"
  std::int64_t tenths = 0;
  int sessions = 0;
};

struct Pupil {
  std::string name;
  std::array<ChapterLine, 10> chapters;
  std::vector<PupilKind> kinds;  // by chapter, then kind
  std::vector<Day> days;         // time on task, oldest first
  int sessions = 0;
  std::string first, last;  // the first and last session's start
};

// A chapter or a kind a pupil is weak in, ranked.
struct Weak {
  int chapter = 0;
  int kind = -1;  // -1: the chapter as a whole
  int share = 0;  // percent right
  std::int64_t answers = 0;
  Trend trend = Trend::Unknown;
};

struct HelpLine {
  std::size_t pupil = 0;              // into ClassSummary::pupils
  std::vector<Weak> chapters, kinds;  // the weakest first, at most three each
  int worst = 100;
};

struct KindLine {
  int kind = 0;
  int chapter = 0;
  std::int64_t asked = 0, right = 0;
  int pupils_missed = 0;  // pupils with a wrong answer of this kind
};

struct ClassSummary {
  std::vector<Pupil> pupils;         // in the order of their names
  std::vector<HelpLine> help;        // who needs help, the weakest first
  std::vector<std::size_t> too_few;  // pupils with no chapter of kMinAnswers answers
  std::vector<int> chapters;         // the chapters anyone played, in order
  std::vector<KindLine> kinds;       // the least right first
  std::vector<std::string> kind_names;
  std::array<std::string, 10> chapter_names;
  std::string first, last;  // the class's first and last session
  int sessions = 0;
  int files = 0;
  std::vector<Note> notes;
};

ClassSummary summarise(Records records);

// The name a chapter has in the files, or "פרק N".
std::string chapter_name(const ClassSummary& c, int chapter);

// Names compared as people expect them sorted: numbers by their value
// ("2" before "10"), Latin letters without their case.
bool name_less(const std::string& a, const std::string& b);

}  // namespace report
