// SPDX-License-Identifier: GPL-2.0-or-later
// The window's hold on the screen under X. Full screen is asked of the window
// manager; where none runs (a lab's session started straight on X), the
// window takes the whole screen itself. A kiosk also keeps what it took: the
// keyboard and the pointer grabbed, and a window minimised or taken out of
// full screen from outside is brought back. Elsewhere (Wayland, no X) it
// does nothing.
#pragma once

#include <SDL.h>

#include <memory>

namespace backends::sdl {

class ScreenHold {
 public:
  ScreenHold();
  ~ScreenHold();
  ScreenHold(const ScreenHold&) = delete;
  ScreenHold& operator=(const ScreenHold&) = delete;
  ScreenHold(ScreenHold&&) = delete;
  ScreenHold& operator=(ScreenHold&&) = delete;

  // Once the window and its renderer exist (a renderer may put a new X
  // window in place of the first).
  void start(SDL_Window* window, bool fullscreen, bool kiosk);
  void stop();
  // The program turned full screen on or off (F11, Alt+Enter).
  void set_fullscreen(bool on);
  // Looks at an event SDL read (the X events come as SDL_SYSWMEVENT); true
  // when the window's real size changed.
  bool see(const SDL_Event& e);
  // Does what is pending: the window placed on the screen, brought back,
  // grabbed. Never blocks.
  void settle();
  // How long a wait may block before settle() tries again what the X server
  // or the window manager refused for now; -1 when nothing is pending.
  int retry_ms() const;
  // The window's size as the X server has it; false when unknown.
  bool real_size(int& w, int& h) const;

 private:
  struct X;
  std::unique_ptr<X> x_;
};

}  // namespace backends::sdl
