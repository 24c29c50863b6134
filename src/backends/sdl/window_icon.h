// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own icon: the program's icon as the graphics kernel draws it
// for the desktop (tools/make_icon.cpp), at one size, made at build time.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace plat::sdl {

struct WindowIcon {
  int size;                      // width and height
  const std::uint32_t* palette;  // 16 colours, 0xRRGGBB
  const std::uint8_t* pixels;    // size * size palette indices, row by row
};
extern const WindowIcon kWindowIcon;

// Sets it as the window's icon (what a window manager shows in its title
// bar, task list and switcher); false with SDL's error when it cannot.
bool set_window_icon(SDL_Window* window);

}  // namespace plat::sdl
