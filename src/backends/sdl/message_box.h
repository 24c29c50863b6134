// SPDX-License-Identifier: GPL-2.0-or-later
// A message box on the desktop, for a window run that cannot start.
#pragma once

#include <string>

namespace backends::sdl {

// Shows a box with the title, the text (Hebrew, in logical order, lines split
// by '\n') and one button, and returns when it is closed, or after
// close_after_s seconds if that is not 0. Shows nothing where there is no
// display to show it on. The box is drawn by a child process, which an end
// signal to the program (SIGTERM, SIGINT, SIGHUP) or the program's end
// takes with it.
void show_start_error(const std::string& title, const std::string& text, int close_after_s);

// The line in the order its characters stand on the screen, left to right,
// read right to left: for a drawing that lays characters out as they come.
// Runs of Latin letters, digits and path characters keep their own order.
std::string visual_order(const std::string& line);

}  // namespace backends::sdl
