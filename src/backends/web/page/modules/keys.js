// SPDX-License-Identifier: GPL-2.0-or-later
// Keys, mapped as the window maps them.
import { WAIT_VOICE } from './waits.js';

export const EXT = 0x100; // an extended key: DOS gives 0, then this scan code
const NAMED = {
  Enter: 13, NumpadEnter: 13, Backspace: 8, Escape: 27, Space: 32,
  ArrowUp: EXT | 72, ArrowDown: EXT | 80, ArrowLeft: EXT | 75, ArrowRight: EXT | 77,
  Home: EXT | 71, End: EXT | 79, PageUp: EXT | 73, PageDown: EXT | 81,
  Insert: EXT | 82, Delete: EXT | 83,
  NumpadDecimal: 46, NumpadAdd: 43, NumpadSubtract: 45, NumpadMultiply: 42, NumpadDivide: 47,
};
// What a US keyboard gives for a key whose character on the active layout
// is not ASCII (a Hebrew letter): every key still counts as a press.
const US_PUNCTUATION = {
  Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\',
  IntlBackslash: '\\', Semicolon: ';', Quote: "'", Backquote: '`', Comma: ',', Period: '.',
  Slash: '/',
};
const TAB = 9;
const SHIFT_TAB = EXT | 15;
const F5 = EXT | 63;
const SHIFT_F5 = EXT | 88;

// A tap on the picture where any key goes on.
export const TAP_KEY = 13;
// The kiosk's end (Ctrl+Alt+Shift+Q): web_backend.cpp ends the run at it.
export const END_KEY = -1;
// A BIOS keyboard buffer holds 15 keys; further presses were dropped.
export const MAX_QUEUED_KEYS = 15;

// The DOS key code of a key press, or 0 for one the program is not given
// (a lone Shift, F11 and F12, anything with Ctrl, Alt or Meta: those stay
// the browser's). Digits go by the key's place, top row or keypad, whatever
// the layout and Num Lock say.
export function keyCode(e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return 0;
  const code = e.code || '';
  let m = /^(?:Digit|Numpad)([0-9])$/.exec(code);
  if (m) return 48 + Number(m[1]);
  if (code === 'Tab') return e.shiftKey ? SHIFT_TAB : TAB;
  if (Object.prototype.hasOwnProperty.call(NAMED, code)) return NAMED[code];
  m = /^F([0-9]+)$/.exec(code);
  if (m) {
    const n = Number(m[1]);
    return n >= 1 && n <= 10 ? EXT | ((e.shiftKey ? 84 : 59) + n - 1) : 0;
  }
  const key = e.key || '';
  if (key.length === 1 && key.charCodeAt(0) > 32 && key.charCodeAt(0) < 127) {
    return key.charCodeAt(0);
  }
  m = /^Key([A-Z])$/.exec(code);
  if (m) {
    const caps = typeof e.getModifierState === 'function' && e.getModifierState('CapsLock');
    const c = m[1].charCodeAt(0);
    return Boolean(e.shiftKey) !== Boolean(caps) ? c : c + 32;
  }
  if (Object.prototype.hasOwnProperty.call(US_PUNCTUATION, code)) {
    return US_PUNCTUATION[code].charCodeAt(0);
  }
  return 0;
}

// Which keys the page keeps from the browser, the program waiting for
// waitingFor. F5 (reload) is always the browser's: the program never waits
// for it, and the record survives a reload. Tab moves between the page's
// buttons, but for the voice player, which takes it while a voice plays.
export function programKeeps(code, waitingFor) {
  if (code === F5 || code === SHIFT_F5) return false;
  if (code === TAB || code === SHIFT_TAB) return waitingFor === WAIT_VOICE;
  return code !== 0;
}
