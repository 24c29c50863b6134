// SPDX-License-Identifier: GPL-2.0-or-later
// Values from outside (options, paths, key scripts, BLASTER) as an error
// line may show them: a terminal must not take their bytes as commands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Control bytes (C0, DEL, and C1 whether raw or UTF-8 encoded) and bytes of
// broken UTF-8 as \xNN; everything else, Hebrew included, as it is.
std::string escape_controls(std::string_view s);

// escape_controls, cut after max_chars characters of the value with "...".
constexpr std::size_t kShownChars = 80;
std::string shown(std::string_view value, std::size_t max_chars = kShownChars);

}  // namespace plat
