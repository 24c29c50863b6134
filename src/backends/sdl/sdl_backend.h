// SPDX-License-Identifier: GPL-2.0-or-later
// The window backend: the framebuffer in a window, keys from its keyboard,
// the speaker and the sound card through the audio device.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/key_chord.h"

namespace backends::sdl {

struct WindowOptions {
  int width = 640;
  int height = 480;
  bool aspect_4_3_stretch = false; /* EGA 640x350 is shown at 4:3 */
  int scale = 0;                   /* 0 = largest whole multiple that fits the desktop */
  bool fullscreen = false;
  // A lab's kiosk: full screen that F11 and Alt+Enter do not leave, the
  // window's close and Alt+F4 ignored; the teacher's chord or a signal ends it.
  bool kiosk = false;
  plat::KeyChord kiosk_chord;  // Ctrl+Alt+Shift+Q unless set; none: only a signal
  bool want_audio = true;
  // With nothing to play for this long, at a key wait, the audio device is
  // paused (its thread stops waking); the next sound resumes it.
  int idle_audio_pause_ms = 2000;
};

// Opens the window (and, if possible, the audio device). nullptr and a one-line cause in `error`
// when there is no display.
std::unique_ptr<plat::Backend> open_window(const WindowOptions& opt, std::string& error);

}  // namespace backends::sdl
