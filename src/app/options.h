// SPDX-License-Identifier: GPL-2.0-or-later
// The command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dos/graph.h"

namespace app {

struct Options {
  graph::Display display = graph::Display::VGA;
  int scale = 0;
  bool fullscreen = false;
  bool kiosk = false;  // --kiosk: a lab's drill that only the teacher ends
  std::string voices_dir;
  std::optional<std::string> sound_card;  // --sound-card, else BLASTER, else the default
  bool headless = false;
  std::uint32_t seed = 0;
  std::optional<std::string> keys;
  std::optional<std::string> keys_file;
  std::string trace_file;
  bool trace_tones = false;
  std::string shots_dir;
  std::string audio_out;
  std::string record_file;  // --record: the teacher's CSV record, appended to
  double max_virtual_s = 3600;
  bool help = false;
  bool version = false;
};

// Parses argv; on a bad option or value returns nullopt with one line naming it.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
const char* usage();
// What --help says after the usage: the manual and the installed guide.
std::string help_text();

}  // namespace app
