// SPDX-License-Identifier: GPL-2.0-or-later
// The settings files and the account's name: what a run takes when the
// command line does not say it.
//
// The files are geodrill/geodrill.conf under each of $XDG_CONFIG_DIRS
// (/etc/xdg by default; an earlier folder wins over a later one) and then
// under $XDG_CONFIG_HOME (~/.config by default), the user's own winning over
// the system's, the command line over both. A line is `name = value`, the
// name an option's without its dashes; `#` begins a comment line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace app {

// Reads an environment variable; nullptr when it is not set.
using Environment = std::function<const char*(const char* name)>;

// What could not be parsed, for the desktop's message box: a settings file's
// line, or the command line itself (file empty).
struct OptionsProblem {
  std::string file;
  int line = 0;
};

// Where a settings file set an option.
struct SettingOrigin {
  const OptionRow* option = nullptr;
  std::string file;
  int line = 0;
};

// The settings files a run reads, in the order they are applied.
std::vector<std::string> settings_files(const Environment& env);

// One settings file's text over `o`; false and "FILE line N: ..." for a bad
// line. `origins` gets each option that the file set.
bool apply_settings(const std::string& file, const std::string& text, const Environment& env,
                    Options& o, std::vector<SettingOrigin>& origins, std::string& error,
                    OptionsProblem& problem);

// The pupil's name from an account: the full name (the first comma-separated
// part of the GECOS field, `&` standing for the login name with a capital
// first letter), else the login name; empty when neither is a usable name.
std::string account_pupil(const char* gecos, const char* login);
// The same for the account the program runs as.
std::string account_pupil();

// The options of a run: the command line over the settings files, and, in a
// window run without --pupil, the account's name. A run given --headless on
// the command line reads no settings and takes no account's name, so that
// it is the same on every machine. --help and --version read none either.
std::optional<Options> load_options(const std::vector<std::string>& args, const Environment& env,
                                    std::string& error, OptionsProblem& problem);

}  // namespace app
