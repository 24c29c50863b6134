// SPDX-License-Identifier: GPL-2.0-or-later
// The page backend: the framebuffer on a canvas, keys from the page's
// keyboard and touch keypad, the speaker and the sound card through Web Audio.
// The program's blocking waits sleep in the browser's event loop (Asyncify).
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace backends::web {

// Opens the page backend on the canvas the page made. scale: a fixed whole
// multiple, 0 for the largest that fits the browser window.
std::unique_ptr<plat::Backend> open_page(int scale, std::string& error);

// Tells the page that the run ended with this exit code: it keeps the last
// screen and offers to start again.
void run_ended(int code);

// Every error line the program says (platform/error_line.h) also goes to the
// page, from before the options are read to the run's end.
void forward_errors();

}  // namespace backends::web
