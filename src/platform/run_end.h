// SPDX-License-Identifier: GPL-2.0-or-later
// The run's end where it cannot unwind to its normal end (the display
// vanished under a library call): end_run_now says the line (if any), lets the run
// close its outputs through the installed closer, and ends the process with
// the exit code the closer returns. The normal end is app::run's, which
// installs the closer for the length of the run.
#pragma once

#include <functional>
#include <string_view>

namespace plat {

using RunCloser = std::function<int(int code)>;
void set_run_closer(RunCloser closer);
[[noreturn]] void end_run_now(int code, std::string_view line);

}  // namespace plat
