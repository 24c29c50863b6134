// SPDX-License-Identifier: GPL-2.0-or-later
// The window's events: key presses as DOS key codes into a queue of at most
// 15 (a BIOS keyboard buffer's size; further presses were dropped), F11 and
// Alt+Enter for full screen, what asks the window to be painted, the close
// (a RunEnd), and the window system's word of a display lost. In a kiosk the
// full-screen keys, Alt+F4 and Alt+Tab do nothing, and Ctrl+Alt+Shift+Q ends
// the run.
// While a screen asks for clicks (the pupil picker), a press of the left
// mouse button (or a tap) on the picture is queued too, as a key.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <deque>

#include "backends/sdl/present.h"
#include "platform/backend.h"

namespace backends::sdl {

class Events {
 public:
  static constexpr std::size_t kMaxQueuedKeys = 15;

  explicit Events(Presenter& presenter) : presenter_(presenter) {}

  // Keys come from key presses alone: no text input, no input method, no
  // mouse (but for want_clicks). Once the window is open.
  static void listen();
  // Handles every event queued; never blocks.
  void pump();
  // Blocks for one event (timeout_ms < 0: for ever), then handles it and
  // whatever else is queued.
  void wait(int timeout_ms);

  bool key_waiting() const { return !keys_.empty(); }
  // The oldest key pressed, 0 if none.
  int next_key();

  // Clicks on the picture, queued as plat::kClickScan keys, or not.
  void want_clicks(bool on);
  // Where the oldest click read as a key was, on the framebuffer.
  plat::Point take_click();

 private:
  void handle(const SDL_Event& e);

  Presenter& presenter_;
  std::deque<int> keys_;
  bool clicks_ = false;
  int cursor_before_clicks_ = SDL_ENABLE;
  std::deque<plat::Point> clicked_;
};

}  // namespace backends::sdl
