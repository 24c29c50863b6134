// SPDX-License-Identifier: GPL-2.0-or-later
// The page's controls: keys and taps for the program, the touch keypad,
// full screen, starting again.
import { page, press } from './page.js';
import { END_KEY, TAP_KEY, keyCode, programKeeps } from './keys.js';
import { WAIT_ANY_KEY } from './waits.js';
import { fit, sizeForDisplay } from './picture.js';
import { layOut, layOutSoon, showExtras } from './layout.js';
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

// A button or a link of the page has the keys' focus.
const controlFocused = () => {
  const a = document.activeElement;
  return a && a !== document.body && /^(BUTTON|A|INPUT)$/.test(a.tagName);
};

// Whether the focused control takes this key itself: Enter for a button
// or a link, Space for a button too. Every other key is the program's.
function controlTakes(e) {
  if (!controlFocused()) return false;
  const enter = e.code === 'Enter' || e.code === 'NumpadEnter';
  return enter || (e.code === 'Space' && document.activeElement.tagName !== 'A');
}

export function setUpControls() {
  sizeForDisplay();
  layOut();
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
    if (controlTakes(e)) return;
    if (page.running) {
      e.preventDefault();
      press(code);
    } else if (page.canRestart && !e.repeat) {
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

  // Laid out again and refitted whenever the screen or the controls
  // change: the keypad shown or hidden, the record's controls, what the
  // status says, rotation, resizing, full screen.
  const stage = byId('stage');
  if (window.ResizeObserver) {
    new ResizeObserver(() => fit()).observe(stage);
    new ResizeObserver(layOutSoon).observe(byId('bar'));
  }
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', () => {
    byId('fullscreen').setAttribute('aria-pressed', String(Boolean(document.fullscreenElement)));
    layOut();
  });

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
  // A control tapped or clicked gives the keys back to the program; one
  // reached from the keyboard keeps the focus.
  byId('bar').addEventListener('click', (e) => {
    const control = e.target.closest('button, a');
    if (control && e.detail > 0) control.blur();
  });
  const clicked = (id, action) => byId(id).addEventListener('click', action);
  // A tool of the folded panel closes it; reached from the keyboard, the
  // focus goes back to the panel's button.
  const closeExtras = (e) => {
    const open = document.documentElement.classList.contains('extras-open');
    showExtras(false);
    if (open && e.detail === 0) byId('more').focus();
  };
  clicked('keypad-toggle', (e) => {
    const shown = getComputedStyle(keypad).display !== 'none';
    const root = document.documentElement.classList;
    root.toggle('keypad-on', !shown);
    root.toggle('keypad-off', shown);
    closeExtras(e);
    layOut();
  });
  clicked('fullscreen', (e) => {
    closeExtras(e);
    toggleFullscreen();
  });
  byId('fullscreen').hidden = page.kiosk;
  clicked('again', start);
  clicked('more', (e) => {
    const open = byId('more').getAttribute('aria-expanded') !== 'true';
    showExtras(open);
    // From the keyboard, on to the panel's first control, as it reads.
    if (open && e.detail === 0) {
      const controls = [...byId('extras').querySelectorAll('button, a')];
      const first = controls.find((c) => c.offsetParent !== null && !c.disabled);
      if (first) first.focus();
    }
  });
  clicked('more-close', closeExtras);
}
