// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/harness.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "app/program.h"
#include "app/run.h"
#include "dos/text.h"
#include "platform/backend.h"
#include "platform/trace.h"
#include "screen/screen.h"

namespace testing_support {

// Puts the program's global state, a headless backend and a trace sink in place for one test, and
// reads results back from the trace lines as JSON text. The constructor resets the globals first
// and chooses the display before GRMODE, since the grid unit is then computed from the screen
// size. Drawn texts and events are picked out of the collected lines through json_field. run_cli
// takes the other route: it runs the whole program and reads its trace from a temporary file.
Harness::Harness(const std::string& keys, std::uint32_t seed, graph::Display display) {
  app::reset_all();
  graph::set_detected_display(display);
  backends::headless::Options o;
  o.keys = keys;
  o.seed = seed;
  std::string error;
  backend_ = backends::headless::HeadlessBackend::create(o, error);
  if (!backend_) throw std::runtime_error("bad key script: " + error);
  plat::install_backend(backend_.get());
  trace::set_sink([this](const std::string& l) { trace_.push_back(l); });
  trace::set_tones(true);
  GRMODE();
  SetBkColor(1);
  // At 640x480 this gives 639 / 40 = 15 and 479 / 20 = 23; at 320x200 it gives 7 and 9.
  TVX = static_cast<std::int16_t>(GetMaxX() / 40);
  TVY = static_cast<std::int16_t>(GetMaxY() / 20);
}

// The sink holds this and the platform layer holds a raw pointer to the backend, so both are
// detached before the members are destroyed.
Harness::~Harness() {
  trace::set_sink({});
  trace::set_tones(false);
  plat::install_backend(nullptr);
  graph::set_detected_display(graph::Display::VGA);
}

// Only RunEnd is turned into a result; another exception passes through and fails the test.
std::optional<int> Harness::run(const std::function<void()>& f) {
  try {
    f();
  } catch (const plat::RunEnd& e) {
    return e.code;
  }
  return std::nullopt;
}

std::vector<std::string> Harness::events(const std::string& ev) const {
  std::vector<std::string> out;
  for (const auto& l : trace_)
    if (json_field(l, "ev") == ev) out.push_back(l);
  return out;
}

std::vector<DrawnText> Harness::texts() const {
  std::vector<DrawnText> out;
  for (const auto& l : events("text")) {
    DrawnText t;
    t.x = std::stoi(json_field(l, "x"));
    t.y = std::stoi(json_field(l, "y"));
    t.color = std::stoi(json_field(l, "color"));
    t.size = std::stoi(json_field(l, "size"));
    t.text = json_field(l, "text");
    t.hjust = json_field(l, "hjust");
    t.vjust = json_field(l, "vjust");
    out.push_back(t);
  }
  return out;
}

std::vector<std::string> rows_between(const std::vector<DrawnText>& texts, int first, int last) {
  std::vector<std::string> out;
  for (const auto& t : texts)
    for (int r = first; r <= last; ++r)
      if (t.y == screen::wr1_y(r) && t.x == GetMaxX() / 2) out.push_back(t.text);
  return out;
}

// The pointer refers into texts, so it is good only while that vector lives unchanged.
const DrawnText* find_text(const std::vector<DrawnText>& texts, const std::string& utf8_text) {
  for (const auto& t : texts)
    if (t.text == utf8_text) return &t;
  return nullptr;
}

std::string json_field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  std::size_t p = line.find(key);
  if (p == std::string::npos) return "";
  p += key.size();
  if (p < line.size() && line[p] == '"') {
    std::string out;
    for (++p; p < line.size() && line[p] != '"'; ++p) {
      if (line[p] == '\\' && p + 1 < line.size()) {
        char e = line[++p];
        if (e == 'n')
          out += '\n';
        else if (e == 't')
          out += '\t';
        else if (e == 'r')
          out += '\r';
        else if (e == 'u') {
          out += static_cast<char>(std::stoi(line.substr(p + 1, 4), nullptr, 16));
          p += 4;
        } else
          out += e;
      } else {
        out += line[p];
      }
    }
    return out;
  }
  // An unquoted value runs to the next comma or brace: "x":320,"y" gives 320. With neither found,
  // substr stops at the end of the line.
  std::size_t e = line.find_first_of(",}", p);
  return line.substr(p, e - p);
}

std::vector<std::string> CliRun::events(const std::string& ev) const {
  std::vector<std::string> out;
  for (const auto& l : trace)
    if (json_field(l, "ev") == ev) out.push_back(l);
  return out;
}

CliRun run_cli(std::vector<std::string> args) {
  char name[] = "/tmp/geodrill-trace-XXXXXX";
  int fd = mkstemp(name);
  // mkstemp is used just to reserve a unique name; the program gets the trace file by path.
  if (fd >= 0) close(fd);
  args.push_back("--trace");
  args.push_back(name);
  CliRun r;
  r.code = app::run(args, {});
  std::ifstream f(name);
  for (std::string l; std::getline(f, l);) r.trace.push_back(l);
  std::remove(name);
  return r;
}

std::string utf8(const std::string& stored) {
  return text::to_utf8(stored);
}

}  // namespace testing_support
