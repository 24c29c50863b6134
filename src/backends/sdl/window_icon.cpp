// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/window_icon.h"

#include <SDL.h>

#include <cstddef>
#include <cstring>

namespace plat::sdl {

bool set_window_icon(SDL_Window* window) {
  const WindowIcon& icon = kWindowIcon;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, icon.size, icon.size, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  for (int y = 0; y < icon.size; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < icon.size; ++x) {
      const std::uint8_t index = icon.pixels[static_cast<std::size_t>(y) * icon.size + x];
      row[x] = 0xFF000000u | icon.palette[index & 15];
    }
  }
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
  return true;
}

}  // namespace plat::sdl
