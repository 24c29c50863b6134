// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/keymap.h"

#include "platform/backend.h"

namespace backends::sdl {

namespace {

// Translates an SDL key press into one DOS key code, trying the most specific rule first: digits
// by place, control and keypad keys, extended keys by scan code, and last the character the layout
// gives, with a US keyboard as the fallback. window_key separately picks out the presses meant for
// the window, which its caller has to ask about before translating.
int extended(int scan) {
  return plat::kExtendedKey | scan;
}

// Keys that DOS reports as 0 followed by their PC scan code.
int extended_code(SDL_Scancode sc, bool shift) {
  switch (sc) {
    case SDL_SCANCODE_UP:
      return extended(72);
    case SDL_SCANCODE_DOWN:
      return extended(80);
    case SDL_SCANCODE_LEFT:
      return extended(75);
    case SDL_SCANCODE_RIGHT:
      return extended(77);
    case SDL_SCANCODE_HOME:
      return extended(71);
    case SDL_SCANCODE_END:
      return extended(79);
    case SDL_SCANCODE_PAGEUP:
      return extended(73);
    case SDL_SCANCODE_PAGEDOWN:
      return extended(81);
    case SDL_SCANCODE_INSERT:
      return extended(82);
    case SDL_SCANCODE_DELETE:
      return extended(83);
    case SDL_SCANCODE_F11:
      return extended(shift ? 135 : 133);
    case SDL_SCANCODE_F12:
      return extended(shift ? 136 : 134);
    default:
      break;
  }
  // SDL numbers F1 to F10 in a row, so the distance from F1 is enough: Shift+F3 gives 84 + 2 = 86.
  // F11 and F12 do not continue the DOS series and are handled above.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    // F1..F10 are 59..68; with Shift 84..93.
    return extended((shift ? 84 : 59) + (sc - SDL_SCANCODE_F1));
  }
  return 0;
}

// What a US keyboard gives for a key whose keycode on the active layout is
// not ASCII (a Hebrew letter, say): every key still counts as a key press.
char us_unshifted(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<char>('a' + (sc - SDL_SCANCODE_A));
  switch (sc) {
    case SDL_SCANCODE_MINUS:
      return '-';
    case SDL_SCANCODE_EQUALS:
      return '=';
    case SDL_SCANCODE_LEFTBRACKET:
      return '[';
    case SDL_SCANCODE_RIGHTBRACKET:
      return ']';
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSBACKSLASH:
      return '\\';
    case SDL_SCANCODE_SEMICOLON:
      return ';';
    case SDL_SCANCODE_APOSTROPHE:
      return '\'';
    case SDL_SCANCODE_GRAVE:
      return '`';
    case SDL_SCANCODE_COMMA:
      return ',';
    case SDL_SCANCODE_PERIOD:
      return '.';
    case SDL_SCANCODE_SLASH:
      return '/';
    default:
      return 0;
  }
}

}  // namespace

int dos_key_code(SDL_Scancode sc, SDL_Keycode kc, Uint16 mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;

  // SDL puts 0 after 9, as on the keyboard, so the range runs from 1 to 0 and 0 needs its own
  // case; the key 7 gives '1' + 6. Shift plays no part.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
    return sc == SDL_SCANCODE_0 ? '0' : '1' + (sc - SDL_SCANCODE_1);
  }
  // The keypad gives digits whatever Num Lock says: answers are typed there.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) {
    return sc == SDL_SCANCODE_KP_0 ? '0' : '1' + (sc - SDL_SCANCODE_KP_1);
  }
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_TAB:
      return shift ? extended(15) : 9;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_KP_PERIOD:
      return '.';
    case SDL_SCANCODE_KP_PLUS:
      return '+';
    case SDL_SCANCODE_KP_MINUS:
      return '-';
    case SDL_SCANCODE_KP_MULTIPLY:
      return '*';
    case SDL_SCANCODE_KP_DIVIDE:
      return '/';
    default:
      break;
  }
  // Zero can mean "not an extended key", because each extended code has a scan code other than
  // zero in it.
  if (int e = extended_code(sc, shift)) return e;

  int ascii = 0;
  // Printable ASCII without the space, which has returned already. SDL's keycodes for keys without
  // a character lie far above 127, so a lone Shift takes the other branch and ends as 0.
  if (kc > 32 && kc < 127) {
    ascii = static_cast<int>(kc);
  } else {
    // Goes by the key's place: a German ö sits on the US semicolon key and gives ';'.
    ascii = static_cast<unsigned char>(us_unshifted(sc));
  }
  if (ascii == 0) return 0;
  if (ascii >= 'a' && ascii <= 'z') {
    // Ctrl wins over Shift and Caps Lock: Ctrl+C gives 3 in either case.
    if (ctrl) return ascii - 'a' + 1;
    // Shift and Caps Lock cancel each other out. Letters alone change with Shift; Shift with '='
    // still gives '='.
    const bool upper = shift != ((mod & KMOD_CAPS) != 0);
    if (upper) return ascii - 'a' + 'A';
  }
  return ascii;
}

namespace {

// Where a US keyboard has the letter or digit.
SDL_Scancode place_of(char key) {
  if (key >= 'a' && key <= 'z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key - 'a'));
  if (key >= '1' && key <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key - '1'));
  if (key == '0') return SDL_SCANCODE_0;
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

WindowKey window_key(SDL_Scancode sc, Uint16 mod, const plat::KeyChord& teacher) {
  const bool ctrl = (mod & KMOD_CTRL) != 0, alt = (mod & KMOD_ALT) != 0;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  if (sc == SDL_SCANCODE_F11 || (alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)))
    return WindowKey::ToggleFullscreen;
  if (alt && sc == SDL_SCANCODE_F4) return WindowKey::Close;
  if (alt && sc == SDL_SCANCODE_TAB) return WindowKey::SwitchWindow;
  // Three or four keys at once, two or three of them modifiers: no child's
  // press by chance.
  if (teacher.key != 0 && sc == place_of(teacher.key) && (ctrl || !teacher.ctrl) &&
      (alt || !teacher.alt) && (shift || !teacher.shift))
    return WindowKey::TeacherEnd;
  return WindowKey::None;
}

}  // namespace backends::sdl
