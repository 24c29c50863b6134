// SPDX-License-Identifier: GPL-2.0-or-later
// Every error line the program says goes through say_error: "geodrill: "
// and the line on stderr, its control bytes shown escaped (shown.h). A
// platform that shows errors in a place of its own (the page) listens to
// the same lines instead of reading them back from stderr.
#pragma once

#include <functional>
#include <string_view>

namespace plat {

void say_error(std::string_view line);

// Told each line as it is said, without the "geodrill: " in front; an empty
// listener: nobody. Set once by the program's entry point, for the process.
using ErrorListener = std::function<void(std::string_view line)>;
void set_error_listener(ErrorListener listener);

}  // namespace plat
