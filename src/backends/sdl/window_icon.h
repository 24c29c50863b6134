// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own icon: the program's icon as the graphics kernel draws it
// for the desktop (tools/make_icon.cpp), at one size, made at build time.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace backends::sdl {

struct WindowIcon {
  int size;                      // width and height
  const std::uint32_t* palette;  // 16 colours, 0xRRGGBB
  const std::uint8_t* pixels;    // size * size palette indices, row by row
};
extern const WindowIcon kWindowIcon;

// Sets it as the window's icon (what a window manager shows in its title
// bar, task list and switcher); false with SDL's error when it cannot.
bool set_window_icon(SDL_Window* window);

// Under X11, the title in the window's WM_NAME again as UTF-8: SDL writes its
// bytes there typed as Latin-1, which a window manager that reads WM_NAME
// alone (not _NET_WM_NAME) would show as other letters. Once the window is
// the one that stays (after the renderer is made).
void retitle_x11(SDL_Window* window);

}  // namespace backends::sdl
