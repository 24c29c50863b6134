// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/window_icon.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace backends::sdl {

// Gives an SDL window its icon and its X11 title. The icon half expands the built-in palette image
// into a temporary 32-bit surface and hands that to SDL. The title half writes two text properties
// through the Xlib already in the process, and quietly does nothing under another video driver.
// The halves share no state.
bool set_window_icon(SDL_Window* window) {
  const WindowIcon& icon = kWindowIcon;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, icon.size, icon.size, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  for (int y = 0; y < icon.size; ++y) {
    // Pitch counts bytes and may include padding, so the row is found on a byte pointer before the
    // cast.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < icon.size; ++x) {
      const std::uint8_t index = icon.pixels[static_cast<std::size_t>(y) * icon.size + x];
      // Palette entries carry no alpha, so the top byte is set opaque. The mask keeps the index
      // within 16 entries: 0x13 reads entry 3.
      row[x] = 0xFF000000u | icon.palette[index & 15];
    }
  }
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
  return true;
}

void retitle_x11(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, so it is set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Xlib is SDL's, loaded at run time: looked up there, not linked again.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using ChangeProperty = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
  auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  auto change = reinterpret_cast<ChangeProperty>(dlsym(xlib, "XChangeProperty"));
  if (intern && change) {
    Display* d = info.info.x11.display;
    const char* title = SDL_GetWindowTitle(window);
    const Atom utf8 = intern(d, "UTF8_STRING", False);
    for (const char* name : {"WM_NAME", "WM_ICON_NAME"}) {
      // With format 8 the length counts bytes, not letters, and leaves out the terminating zero.
      change(d, info.info.x11.window, intern(d, name, False), utf8, 8, PropModeReplace,
             reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
    }
  }
  dlclose(xlib);
#else
  (void)window;
#endif
}

}  // namespace backends::sdl
