// SPDX-License-Identifier: GPL-2.0-or-later
// The drill's events: what the answer check, the score table and the run's
// end tell whoever listens (the trace writer, the teacher's record, the key
// script's <ans>, the page). Listeners are told in the order they
// subscribed; a listener only hears, and nothing of the drill changes with
// it or without it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drill {

// The exercise stands on the screen and its answer field opens.
struct ExercisePosed {
  int chapter;                // 1..9
  std::string_view exercise;  // its generator, "QZ4"
  std::int32_t answer;        // the right answer
  std::string_view stans;     // the computation shown after a wrong answer, stored text
};

// The typed answer has been judged: the exercise posed last, and its answer.
struct AnswerJudged {
  int chapter;                // 1..9
  std::string_view exercise;  // its generator, "QZ4"
  std::int32_t answer;        // the right answer
  std::string_view typed;     // the digits typed, possibly none
  bool right;
  // From the exercise's screen to the answer, on Backend::program_us()
  // (real time in the window and the page, the virtual clock headless).
  std::int64_t took_us;
};

// One row of the score table, for a chapter that was played.
struct ScoreRow {
  int chapter;         // 1..9
  std::int32_t asked;  // questions answered
  std::int32_t right;  // right answers
  std::int32_t grade;  // grade::of(asked, right)
  std::string name;    // the chapter's name as the menu shows it, UTF-8 in reading order
};

class Listener {
 public:
  Listener() = default;
  virtual ~Listener() = default;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  Listener(Listener&&) = delete;
  Listener& operator=(Listener&&) = delete;

  virtual void exercise_posed(const ExercisePosed& /*e*/) {}
  virtual void answer_judged(const AnswerJudged& /*a*/) {}
  virtual void scores_shown(const std::vector<ScoreRow>& /*rows*/) {}
  // The run's exit code, once its outputs but the trace are closed.
  virtual void run_ended(int /*code*/) {}
};

// A listener stays subscribed until it unsubscribes; subscribing twice or
// unsubscribing one that is not subscribed changes nothing.
void subscribe(Listener& listener);
void unsubscribe(Listener& listener);

// Tells every listener.
void exercise_posed(const ExercisePosed& e);
void answer_judged(const AnswerJudged& a);
void scores_shown(const std::vector<ScoreRow>& rows);
void run_ended(int code);

}  // namespace drill
