// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/trace.h"

#include <cstdio>

#include "platform/cp862.h"
#include "platform/drill_events.h"
#include "platform/reset.h"

namespace trace {

namespace {
Sink g_sink;
bool g_tones = false;

void emit(const std::string& line) {
  if (g_sink) g_sink(line);
}

std::string quoted(std::string_view utf8) {
  return "\"" + json_escape(utf8) + "\"";
}

const char* hname(int h) {
  return h == 0 ? "left" : h == 1 ? "center" : "right";
}
const char* vname(int v) {
  return v == 0 ? "bottom" : v == 1 ? "center" : "top";
}

// The drill's events as trace lines.
class DrillWriter : public drill::Listener {
 public:
  void exercise_posed(const drill::ExercisePosed& e) override {
    emit("{\"ev\":\"exercise\",\"chapter\":" + std::to_string(e.chapter) +
         ",\"generator\":" + quoted(e.exercise) + ",\"ans\":" + std::to_string(e.answer) +
         ",\"stans\":" + quoted(cp862::to_utf8(e.stans)) + "}");
  }
  void answer_judged(const drill::AnswerJudged& a) override {
    emit("{\"ev\":\"verdict\",\"typed\":" + quoted(a.typed) +
         ",\"right\":" + (a.right ? "true" : "false") + "}");
  }
  void run_ended(int code) override {
    emit("{\"ev\":\"exit\",\"code\":" + std::to_string(code) + "}");
  }
};
DrillWriter g_drill_writer;
}  // namespace

// The writer hears the drill while there is somewhere to write.
void set_sink(Sink sink) {
  g_sink = std::move(sink);
  if (g_sink)
    drill::subscribe(g_drill_writer);
  else
    drill::unsubscribe(g_drill_writer);
}

namespace {
// No sink until the run sets one.
void reset() {
  set_sink({});
  g_tones = false;
}
const plat::ResetHook reset_hook(plat::Layer::Platform, &reset);
}  // namespace

bool enabled() {
  return static_cast<bool>(g_sink);
}
void set_tones(bool on) {
  g_tones = on;
}

std::string json_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

void clear() {
  if (enabled()) emit(R"({"ev":"clear"})");
}

void text(int x, int y, std::string_view stored, int color, int size, int hjust, int vjust) {
  if (!enabled()) return;
  emit("{\"ev\":\"text\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
       ",\"text\":" + quoted(cp862::to_utf8(stored)) + ",\"color\":" + std::to_string(color) +
       ",\"size\":" + std::to_string(size) + ",\"hjust\":\"" + hname(hjust) + "\",\"vjust\":\"" +
       vname(vjust) + "\"}");
}

void key(int code) {
  if (enabled()) emit("{\"ev\":\"key\",\"code\":" + std::to_string(code) + "}");
}

void delay(int ms) {
  if (enabled()) emit("{\"ev\":\"delay\",\"ms\":" + std::to_string(ms) + "}");
}

void voice(std::string_view file) {
  if (enabled()) emit("{\"ev\":\"voice\",\"file\":" + quoted(file) + "}");
}

void console(std::string_view line) {
  if (enabled()) emit("{\"ev\":\"console\",\"text\":" + quoted(line) + "}");
}

void tone(int hz) {
  if (enabled() && g_tones) emit("{\"ev\":\"tone\",\"hz\":" + std::to_string(hz) + "}");
}

}  // namespace trace
