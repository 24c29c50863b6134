// SPDX-License-Identifier: GPL-2.0-or-later
// The command line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/graph.h"
#include "platform/key_chord.h"

namespace app {

struct Options {
  graph::Display display = graph::Display::VGA;
  int scale = 0;
  bool fullscreen = false;
  bool kiosk = false;          // --kiosk: a lab's drill that only the teacher ends
  plat::KeyChord kiosk_chord;  // --kiosk-chord: the teacher's, Ctrl+Alt+Shift+Q by default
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
  // The record was named by a settings file: its folder is made if missing
  // (`record = ~/geodrill/record.csv` on a new account).
  bool make_record_dir = false;
  std::string pupil;  // --pupil, else the account's name in a window run; UTF-8, empty = unknown
  double max_virtual_s = 3600;
  bool help = false;
  bool version = false;
};

// Parses argv; on a bad option or value returns nullopt with one line naming it.
// An option takes its value as the next argument or after '=' (`--scale=2`);
// a switch given a value takes yes/no, true/false, on/off, 1/0.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
// The same over `base` (what the settings files gave): an option in args
// replaces its value there. `whole` also checks the options against each
// other (--keys needs --headless); a settings line alone is not checked so.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error,
                                     const Options& base, bool whole = true);
// A chord as --kiosk-chord takes it: two or three of ctrl, alt and shift and
// a letter or digit, joined by '+' in any order and case
// ("ctrl+alt+shift+q"), or "none". False when it is not one.
bool parse_key_chord(const std::string& text, plat::KeyChord& out);
// A pupil's name: UTF-8, 1 to 64 characters, no control character. False
// and why not.
bool check_pupil(const std::string& name, std::string& why);
// The options that a window run may not take without --headless.
constexpr std::array<std::string_view, 5> kHeadlessOnlyOptions = {
    "--keys", "--keys-file", "--shots", "--audio-out", "--seed"};
const char* usage();
// What --help says after the usage: the manual and the installed guide.
std::string help_text();

}  // namespace app
