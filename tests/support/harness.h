// SPDX-License-Identifier: GPL-2.0-or-later
// Test support: runs the program's procedures on the headless backend and
// keeps the trace for inspection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "dos/graph.h"

namespace testing_support {

// A text drawn, as the trace reports it (text in UTF-8, visual order).
struct DrawnText {
  int x = 0, y = 0, color = 0, size = 0;
  std::string text, hjust, vjust;
};

class Harness {
 public:
  // A fresh run: every variable at its start value, the headless backend
  // installed with this key script and seed, graphics started as at program
  // start (GRMODE, blue background, grid unit).
  explicit Harness(const std::string& keys = "", std::uint32_t seed = 0,
                   graph::Display display = graph::Display::VGA);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Runs f; returns the exit code of a RunEnd it threw, or nullopt if none.
  std::optional<int> run(const std::function<void()>& f);

  const std::vector<std::string>& trace() const { return trace_; }
  // Every trace line with this "ev".
  std::vector<std::string> events(const std::string& ev) const;
  std::vector<DrawnText> texts() const;
  void clear_trace() { trace_.clear(); }
  backends::headless::HeadlessBackend& backend() { return *backend_; }

 private:
  std::vector<std::string> trace_;
  std::unique_ptr<backends::headless::HeadlessBackend> backend_;
};

// Texts written centred on question rows first..last, in drawing order.
std::vector<std::string> rows_between(const std::vector<DrawnText>& texts, int first, int last);
// The first text drawn with exactly this UTF-8 text, or nullptr.
const DrawnText* find_text(const std::vector<DrawnText>& texts, const std::string& utf8_text);

// Field of one JSON trace line: a string field unescaped, or a number or
// boolean as written. Empty when absent.
std::string json_field(const std::string& line, const std::string& name);

// Runs the whole program in-process as from the command line; the trace is
// written to a temporary file and returned as lines.
struct CliRun {
  int code = 0;
  std::vector<std::string> trace;
  std::vector<std::string> events(const std::string& ev) const;
};
CliRun run_cli(std::vector<std::string> args);

// UTF-8 visual-order text of stored bytes (for comparing with "..."_t).
std::string utf8(const std::string& stored);

}  // namespace testing_support
