// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/drill_events.h"

#include <algorithm>

namespace drill {

namespace {

// Who listens is up to the listeners: each one takes itself back.
std::vector<Listener*>& listeners() {
  static std::vector<Listener*> list;
  return list;
}

// A listener may unsubscribe while it is told; the others are still told.
template <typename Tell>
void tell_all(Tell tell) {
  const std::vector<Listener*> now = listeners();
  for (Listener* l : now)
    if (std::find(listeners().begin(), listeners().end(), l) != listeners().end()) tell(*l);
}

}  // namespace

void subscribe(Listener& listener) {
  auto& list = listeners();
  if (std::find(list.begin(), list.end(), &listener) == list.end()) list.push_back(&listener);
}

void unsubscribe(Listener& listener) {
  auto& list = listeners();
  list.erase(std::remove(list.begin(), list.end(), &listener), list.end());
}

void exercise_posed(const ExercisePosed& e) {
  tell_all([&](Listener& l) { l.exercise_posed(e); });
}

void answer_judged(const AnswerJudged& a) {
  tell_all([&](Listener& l) { l.answer_judged(a); });
}

void scores_shown(const std::vector<ScoreRow>& rows) {
  tell_all([&](Listener& l) { l.scores_shown(rows); });
}

void run_ended(int code) {
  tell_all([&](Listener& l) { l.run_ended(code); });
}

}  // namespace drill
