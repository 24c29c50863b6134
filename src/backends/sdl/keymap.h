// SPDX-License-Identifier: GPL-2.0-or-later
// Key presses of the window as the DOS key codes the program reads.
#pragma once

#include <SDL_keyboard.h>

#include "platform/key_chord.h"

namespace backends::sdl {

// The code a DOS keyboard would give for this press: an ASCII code 1..255,
// plat::kExtendedKey | PC scan code for a key that DOS reports as 0 and a scan
// code, or 0 for a press that gives nothing (a lone Shift, Caps Lock).
//
// Digits go by the key's place (top row or keypad), so that the key marked 1
// gives '1' on a Hebrew, US or AZERTY layout alike; the program asks for
// nothing but digits and a few control keys, and a child should not have to
// hold Shift for a number.
int dos_key_code(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod);

// Presses that are the window's, not the program's.
enum class WindowKey {
  None,
  ToggleFullscreen,  // F11, Alt+Enter
  Close,             // Alt+F4, when it reaches the window (the kiosk's keyboard grab)
  SwitchWindow,      // Alt+Tab, Alt+Shift+Tab, the same under the kiosk's grab
  TeacherEnd,        // the teacher's chord (Ctrl+Alt+Shift+Q), by the key's place: ends a kiosk
};
WindowKey window_key(SDL_Scancode scancode, Uint16 mod, const plat::KeyChord& teacher);

}  // namespace backends::sdl
