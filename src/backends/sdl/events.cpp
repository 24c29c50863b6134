// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/events.h"

#include "backends/sdl/keymap.h"
#include "backends/sdl/outside.h"
#include "platform/backend.h"

namespace backends::sdl {

// Turns SDL events into queued key codes and calls on the presenter. pump and wait pass each event
// to handle, then settle the window's hold; a RunEnd thrown in handle passes up through them to
// end the run. A click enters two queues, its key code in keys_ and its place in clicked_, so
// whoever gets a click key from next_key must call take_click once to keep them in step.
void Events::listen() {
  SDL_StopTextInput();
  for (Uint32 type : {SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_KEYUP, SDL_MOUSEMOTION,
                      SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
    SDL_EventState(type, SDL_IGNORE);
  }
}

void Events::handle(const SDL_Event& e) {
  if (presenter_.hold().see(e)) presenter_.repaint();
  switch (e.type) {
    case SDL_QUIT:
      throw plat::RunEnd{0, ""};
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      const bool kiosk = presenter_.kiosk();
      const WindowKey wk = window_key(k.scancode, k.mod, presenter_.kiosk_chord());
      if (wk == WindowKey::ToggleFullscreen) {
        // A held key's repeats, and the kiosk's presses, are swallowed too: the return below keeps
        // them out of the queue.
        if (e.key.repeat == 0 && !kiosk) presenter_.toggle_fullscreen();
        return;
      }
      // The desktop's own keys, which the grab brings here, do nothing.
      if (kiosk && (wk == WindowKey::Close || wk == WindowKey::SwitchWindow)) return;
      if (kiosk && wk == WindowKey::TeacherEnd) throw plat::RunEnd{0, ""};
      // Outside a kiosk the other window keys get this far and count as plain keys: Alt+F4 queues
      // F4's code, scan 62.
      const int code = dos_key_code(k.scancode, k.sym, k.mod);
      if (code != 0 && keys_.size() < kMaxQueuedKeys) keys_.push_back(code);
      return;
    }
    case SDL_MOUSEBUTTONDOWN: {
      // Room is checked before either push, so a full key queue can't leave a place in clicked_
      // without its key.
      if (!clicks_ || e.button.button != SDL_BUTTON_LEFT || keys_.size() >= kMaxQueuedKeys) return;
      plat::Point at;
      if (!presenter_.to_framebuffer(e.button.x, e.button.y, at.x, at.y)) return;
      clicked_.push_back(at);
      keys_.push_back(plat::kExtendedKey | plat::kClickScan);
      return;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          presenter_.repaint();
          break;
        default:
          break;
      }
      return;
    case SDL_RENDER_DEVICE_RESET:
      presenter_.device_reset();
      return;
    case SDL_RENDER_TARGETS_RESET:
      presenter_.repaint();
      return;
    case SDL_SYSWMEVENT:
      check_outside_event(e);
      return;
    default:
      return;
  }
}

void Events::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  presenter_.hold().settle();
}

void Events::wait(int timeout_ms) {
  // What the window's hold could not do yet is tried again after a while.
  const int retry_ms = presenter_.hold().retry_ms();
  // A negative timeout means for ever, so any retry time replaces it; otherwise the shorter wins:
  // 20 stays 20 against a retry of 50.
  if (retry_ms >= 0 && (timeout_ms < 0 || retry_ms < timeout_ms)) timeout_ms = retry_ms;
  SDL_Event e;
  const int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
  if (got) {
    handle(e);
    pump();
  } else {
    presenter_.hold().settle();
  }
}

void Events::want_clicks(bool on) {
  // A repeated call with true would otherwise save the pointer already shown as the state to
  // restore.
  if (on == clicks_) return;
  clicks_ = on;
  SDL_EventState(SDL_MOUSEBUTTONDOWN, on ? SDL_ENABLE : SDL_IGNORE);
  // Full screen hides the pointer; a screen that takes clicks shows it.
  if (on) {
    cursor_before_clicks_ = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
  } else {
    SDL_ShowCursor(cursor_before_clicks_);
    // Keys that stand for clicks nobody read any more go with them.
    std::erase(keys_, plat::kExtendedKey | plat::kClickScan);
    clicked_.clear();
  }
}

plat::Point Events::take_click() {
  if (clicked_.empty()) return {};
  const plat::Point at = clicked_.front();
  clicked_.pop_front();
  return at;
}

int Events::next_key() {
  if (keys_.empty()) return 0;
  const int k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace backends::sdl
