// SPDX-License-Identifier: GPL-2.0-or-later
// The names of the headless backend's shots: shot-0001.png and on, one a
// key read. The run's file checks use them to tell earlier shots from other
// files in the shots directory.
#pragma once

#include <string>
#include <string_view>

namespace backends::headless {

// The n-th shot's file name (n from 1).
std::string shot_name(int n);
// Is this a shot's file name?
bool is_shot_name(std::string_view name);

}  // namespace backends::headless
