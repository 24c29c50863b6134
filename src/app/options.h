// SPDX-License-Identifier: GPL-2.0-or-later
// The command line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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
  std::string pupil;  // --pupil, else the account's name in a window run; UTF-8, empty = unknown
  std::string
      pupils;  // --pupils: NAME,NAME,... or @FILE, chosen from before each run; empty = none
  double max_virtual_s = 3600;
  bool help = false;
  bool version = false;
};

// One option of the command line, and of the settings files. The parser,
// the usage, --help's list, the settings files' names and the man page's
// check (tests/package/man_options_test.sh) all read the one table in
// options.cpp; a new option is one row there.
struct OptionRow {
  enum class Kind {
    Switch,  // no value; `--name=yes|no` also
    Value,   // a value, checked and stored by `set`
    Path,    // a file or directory name, not an empty one
  };
  // Where the usage shows it: after the one before, on a new line, or in
  // the one before's brackets as the other choice (`[--keys TEXT | --keys-file FILE]`).
  enum class Usage { Same, NewLine, Or };
  // Stores a Value option's value; false and why it is refused ("a whole
  // number from 1 to 16") for "bad value for --name: 'value' (why)".
  using Set = bool (*)(Options& o, const std::string& value, std::string& why);

  std::string_view name = {};   // "--scale"
  std::string_view alias = {};  // "-h", or empty
  Kind kind = Kind::Switch;
  std::string_view value_name = {};      // the usage's "N"; empty for a switch
  bool Options::*flag = nullptr;         // a Switch's field
  std::string Options::*text = nullptr;  // a Path's field
  Set set = nullptr;                     // a Value's check and field
  std::string_view help = {};            // one line of --help
  bool headless_only = false;            // refused without --headless
  bool path = false;                     // a settings file's value takes `~` and $XDG_DATA_HOME
  std::string_view setting = {};         // its name in a settings file; empty: none
  Usage usage = Usage::Same;
};

// Every option, in the order the usage shows them.
std::span<const OptionRow> option_table();

// The row of an option as given ("--scale", "-h"); nullptr for none.
const OptionRow* find_option(std::string_view name);
// The row of a settings file's name ("scale"); nullptr for none.
const OptionRow* find_setting(std::string_view name);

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
// The names of a list, as the page's ?pupils= reads them: separated by
// commas (and, in a names file, by line ends), blanks around a name
// dropped, empty ones skipped, a name given twice kept once. False and why
// for a name that check_pupil refuses, or for no name at all.
bool parse_pupil_list(std::string_view text, std::vector<std::string>& names, std::string& why);
// The synopsis, said after a bad option and first in --help.
std::string usage();
// What --help says after the usage: each option, the manual and the guide.
std::string help_text();

}  // namespace app
