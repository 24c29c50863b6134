// SPDX-License-Identifier: GPL-2.0-or-later
// What the pupil reads on the desktop when a window run cannot start.
#pragma once

#include <string>

namespace app {

enum class StartProblem {
  Option,        // the command line (a launcher's) or the card's value
  Setting,       // a settings file
  Record,        // the teacher's record refused
  File,          // another file the run reads or writes
  KioskRunning,  // a kiosk runs on this display already
};

// The box's title and text, in Hebrew (UTF-8, logical order); the text's
// lines split by '\n'. `path` is the file concerned, `line` a settings
// file's line (0: the file as a whole).
std::string start_title();
std::string start_message(StartProblem what, const std::string& path, int line);

}  // namespace app
