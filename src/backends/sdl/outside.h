// SPDX-License-Identifier: GPL-2.0-or-later
// What ends a window run from outside the program: the terminal that started
// it closing (SIGHUP), the window destroyed by another client, the
// connection to the X server broken (the server ended, the client killed).
#pragma once

#include <SDL.h>

#include "platform/exit_code.h"

namespace backends::sdl {

// Exit code of a run whose display went away under it.
constexpr int kDisplayLost = plat::kDisplayLost;

// From the window's opening to its closing. A hangup then ends the run as
// SIGTERM does (SDL makes a quit event of it); a lost display ends it at
// once with one line, the outputs closed, and kDisplayLost.
void watch_outside(SDL_Window* window);
void unwatch_outside();
// Each event the backend handles: a window-system event may tell of the loss.
void check_outside_event(const SDL_Event& e);

}  // namespace backends::sdl
