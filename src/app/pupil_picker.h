// SPDX-License-Identifier: GPL-2.0-or-later
// The pupil picker (--pupils): many pupils on one account, as in a school
// lab. Before each run a screen of large buttons, one a name, right to
// left; the pupil picks one with the arrow keys and Enter or with the mouse,
// and the run's record rows carry that name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// --pupils' value: a list, or @FILE for a names file (UTF-8, at most 64 KiB,
// a byte-order mark allowed; `@~/FILE` under $HOME). False and a one-line
// cause.
bool load_pupils(const std::string& value, std::vector<std::string>& names, std::string& error);

// Shows the picker in the drill's graphics mode and returns the name
// chosen. The screen it leaves is the drill's to draw over: the drill's
// start sets its mode afresh.
std::string choose_pupil(const std::vector<std::string>& names);

}  // namespace app
