// SPDX-License-Identifier: GPL-2.0-or-later
// The program's exit codes, one name each; docs/architecture.md's table
// says where each comes from. A run whose output failed ends with
// kOutputFailed whatever its own code was.
#pragma once

namespace plat {

enum ExitCode : int {
  kNormalEnd = 0,     // PROGRAM returned; the window closed; SIGTERM, SIGINT, SIGHUP
  kNoDisplay = 1,     // the window cannot open, or the build has none
  kCannotStart = 2,   // a bad option, input or output, found before the program starts
  kScriptEnded = 3,   // the key script ran out while the program waits for a key
  kTimeLimit = 4,     // the virtual clock passed --max-virtual-s
  kOutputFailed = 5,  // an output could not be written whole
  kDisplayLost = 6,   // the window's display went away under it
};

}  // namespace plat
