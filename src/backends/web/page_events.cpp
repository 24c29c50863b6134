// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/web/page_events.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/drill_events.h"
#include "platform/grade.h"
#include "platform/trace.h"

// Whether the page listens; without a listener no object is built.
EM_JS(int, page_hears_events, (), { return Module.page && Module.page.hearsDrill() ? 1 : 0; });

// Hands one event, as JSON, to the page's listeners (page/modules/events.js),
// which never throw into the program.
EM_JS(void, page_drill_event, (const char* json), {
  try {
    Module.page.drillEvent(UTF8ToString(json));
  } catch (e) {
    console.error("geodrill: the page failed on a drill event: " + e);
  }
});

namespace backends::web {

namespace {

std::string quoted(std::string_view s) {
  return "\"" + trace::json_escape(s) + "\"";
}

class PageEvents final : public drill::Listener {
 public:
  explicit PageEvents(KindName kind_name) : kind_name_(kind_name) {}

  void exercise_posed(const drill::ExercisePosed& e) override {
    posed_ = true;
    if (!page_hears_events()) return;
    send("{\"type\":\"exercise_posed\",\"chapter\":" + std::to_string(e.chapter) +
         ",\"exercise\":" + quoted(e.exercise) + ",\"answer\":" + std::to_string(e.answer) + "}");
  }

  void answer_judged(const drill::AnswerJudged& a) override {
    // An answer to an exercise posed before this run's events began is not told.
    if (!posed_) return;
    posed_ = false;
    if (!page_hears_events()) return;
    // Milliseconds are as fine as a pupil's answer is timed.
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f",
                  static_cast<double>(a.took_us > 0 ? a.took_us : 0) / 1e6);
    const std::string_view kind = kind_name_ ? kind_name_(a.exercise) : std::string_view();
    send("{\"type\":\"answer_judged\",\"chapter\":" + std::to_string(a.chapter) +
         ",\"exercise\":" + quoted(a.exercise) + ",\"kind\":" + quoted(kind) +
         ",\"answer\":" + std::to_string(a.answer) + ",\"typed\":" + quoted(a.typed) +
         ",\"right\":" + (a.right ? "true" : "false") + ",\"seconds\":" + seconds + "}");
  }

  // The rows as the table shows them, and the grade of them all together
  // (grade::of over the sums, null with no row), which a learning platform
  // takes as the attempt's score.
  void scores_shown(const std::vector<drill::ScoreRow>& rows) override {
    if (!page_hears_events()) return;
    std::string json = "{\"type\":\"scores_shown\",\"rows\":[";
    std::int64_t asked = 0;
    std::int64_t right = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto& r = rows[i];
      if (i > 0) json += ',';
      json += "{\"chapter\":" + std::to_string(r.chapter) + ",\"name\":" + quoted(r.name) +
              ",\"asked\":" + std::to_string(r.asked) + ",\"right\":" + std::to_string(r.right) +
              ",\"grade\":" + std::to_string(r.grade) + "}";
      asked += r.asked;
      right += r.right;
    }
    json += "],\"grade\":";
    json += asked > 0 ? std::to_string(grade::of(asked, right)) : "null";
    send(json + "}");
  }

  void run_ended(int code) override {
    posed_ = false;
    if (!page_hears_events()) return;
    send("{\"type\":\"run_ended\",\"code\":" + std::to_string(code) + "}");
  }

 private:
  // The script turns the bytes into its own string during the call, so a temporary may be passed.
  static void send(const std::string& json) { page_drill_event(json.c_str()); }

  KindName kind_name_;
  bool posed_ = false;  // an exercise stands on the screen
};

}  // namespace

// The static is built on the first call, so the kind_name given then stays in force.
void hand_events_to_page(KindName kind_name) {
  // One listener for the program's life: the page runs one program, run
  // after run.
  static PageEvents listener(kind_name);
  drill::subscribe(listener);
}

}  // namespace backends::web
