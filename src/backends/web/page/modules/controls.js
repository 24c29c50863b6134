// SPDX-License-Identifier: GPL-2.0-or-later
// The page's controls: keys and taps for the program, the touch keypad,
// full screen, starting again.
import { page, press } from './page.js';
import { END_KEY, TAP_KEY, keyCode, programKeeps } from './keys.js';
import { WAIT_ANY_KEY } from './waits.js';
import { fit, sizeForDisplay } from './picture.js';
import { startAudio } from './sound.js';
import { start } from './run.js';

const byId = (id) => document.getElementById(id);

function toggleFullscreen() {
  const root = document.documentElement;
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (root.requestFullscreen) {
    // Escape is the program's key: where the browser allows it, it stays
    // the program's in full screen too (holding it leaves full screen).
    root
      .requestFullscreen()
      .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(['Escape']))
      .catch(() => {});
  }
}

// A key or a tap: what browsers let a page start only then.
function gesture() {
  page.gestures++;
  startAudio();
  if (page.wantFullscreen && !document.fullscreenElement) {
    page.wantFullscreen = page.kiosk;
    toggleFullscreen();
  }
}

// A button or a link of the page has the keys' focus (Enter and Space are its own).
const controlFocused = () => {
  const a = document.activeElement;
  return a && a !== document.body && /^(BUTTON|A|INPUT)$/.test(a.tagName);
};

export function setUpControls() {
  sizeForDisplay();
  fit();
  window.addEventListener('keydown', (e) => {
    gesture();
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat && !page.kiosk) toggleFullscreen();
      return;
    }
    if (page.kiosk && e.ctrlKey && e.altKey && e.shiftKey && e.code === 'KeyQ') {
      e.preventDefault();
      press(END_KEY);
      return;
    }
    const code = keyCode(e);
    if (!programKeeps(code, page.waitingFor)) return;
    if (page.running) {
      e.preventDefault();
      press(code);
    } else if (page.canRestart && !e.repeat && !controlFocused()) {
      // The run's end: a key starts again.
      e.preventDefault();
      start();
    }
  });
  window.addEventListener('pointerdown', gesture, { passive: true });
  window.addEventListener('touchend', () => startAudio(), { passive: true });

  // A tap on the picture: the key where the program waits for any key,
  // and at the run's end a new run. A mouse's click is not one (it gives
  // the page the keyboard's focus, in a learning platform's frame too).
  byId('stage').addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'mouse' || e.button > 0 || !byId('pupils').hidden) return;
    if (page.running) {
      if (page.readingKey && page.waitingFor === WAIT_ANY_KEY) press(TAP_KEY);
    } else if (page.canRestart) {
      start();
    }
  });

  // Refitted whenever the stage changes: the keypad shown or hidden, the
  // record's controls, rotation, resizing, full screen.
  const stage = byId('stage');
  if (window.ResizeObserver) new ResizeObserver(() => fit()).observe(stage);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  const keypad = byId('keypad');
  for (const button of keypad.querySelectorAll('button[data-key]')) {
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      press(Number(button.dataset.key));
    });
    // A keyboard's Enter or Space on a focused key of the keypad.
    button.addEventListener('click', (e) => {
      if (e.detail === 0) press(Number(button.dataset.key));
    });
  }
  const clicked = (id, action) =>
    byId(id).addEventListener('click', (e) => {
      action();
      e.currentTarget.blur();
    });
  clicked('keypad-toggle', () => {
    const shown = getComputedStyle(keypad).display !== 'none';
    const root = document.documentElement.classList;
    root.toggle('keypad-on', !shown);
    root.toggle('keypad-off', shown);
  });
  clicked('fullscreen', toggleFullscreen);
  byId('fullscreen').hidden = page.kiosk;
  clicked('again', start);
}
