// SPDX-License-Identifier: GPL-2.0-or-later
// The page for a pupil who cannot see the picture well: the screen's words
// (what the program drew as text, in reading order) for a screen reader,
// and the controls' states and the keyboard's focus. The program hands the
// words over each time it waits for a key (web_backend.cpp,
// page_screen_words); a new screen is said whole, a key on the same screen
// (a digit typed into the answer, the verdict below the exercise) only what
// it added. Every line of the screen stays to be read again in the region
// "המסך במילים".
(function () {
  'use strict';

  const page = Module.page;
  const byId = (id) => document.getElementById(id);

  let shownScreen = -1; // the count of clears of the screen said last
  let shownLines = [];

  function paragraphs(lines) {
    return lines.map((line) => {
      const p = document.createElement('p');
      p.textContent = line;
      return p;
    });
  }

  // (No spread of arguments: the build's JavaScript optimiser does not know it.)
  // Lines of `now` that `before` had not (each as often as it stands there).
  function added(before, now) {
    const left = before.slice();
    return now.filter((line) => {
      const at = left.indexOf(line);
      if (at < 0) return true;
      left.splice(at, 1);
      return false;
    });
  }

  page.screenWords = function (screen, text) {
    const lines = text === '' ? [] : text.split('\n');
    const said = screen === shownScreen ? added(shownLines, lines) : lines;
    shownScreen = screen;
    shownLines = lines;
    const all = byId('screen-words');
    if (all) all.replaceChildren.apply(all, paragraphs(lines));
    // Nothing new (a key the screen ignored): the last words stay.
    const live = byId('said');
    if (live && said.length) live.replaceChildren.apply(live, paragraphs(said));
  };
  page.beforeRun.push(() => {
    shownScreen = -1;
    shownLines = [];
    for (const id of ['screen-words', 'said']) {
      if (byId(id)) byId(id).replaceChildren();
    }
    return true;
  });

  // The keys' focus stays where a pupil can use it: on the picture (which
  // gives the program its keys), on the pupil picker while it is shown, and
  // back on the picture when a button let it go.
  function focusPicture() {
    const canvas = byId('screen');
    if (canvas && !canvas.classList.contains('gone')) canvas.focus({ preventScroll: true });
  }
  function pupilsShown(box) {
    if (box.hidden) {
      const a = document.activeElement;
      if (!a || a === document.body || box.contains(a)) focusPicture();
      return;
    }
    const first = box.querySelector('button');
    if (first) first.focus({ preventScroll: true });
  }

  // The keypad's button says whether the keypad is shown; the full-screen
  // button whether the page is in full screen.
  function states() {
    const keypad = byId('keypad');
    const toggle = byId('keypad-toggle');
    if (keypad && toggle) {
      toggle.setAttribute('aria-expanded', String(getComputedStyle(keypad).display !== 'none'));
    }
    const full = byId('fullscreen');
    if (full) full.setAttribute('aria-pressed', String(!!document.fullscreenElement));
  }

  function setUp() {
    states();
    new MutationObserver(states).observe(document.documentElement, {
      attributes: true,
      attributeFilter: ['class'],
    });
    if (window.matchMedia) {
      const coarse = window.matchMedia('(pointer: coarse)');
      if (coarse.addEventListener) coarse.addEventListener('change', states);
    }
    document.addEventListener('fullscreenchange', states);

    const box = byId('pupils');
    if (box) {
      new MutationObserver(() => pupilsShown(box)).observe(box, {
        attributes: true,
        attributeFilter: ['hidden'],
      });
      pupilsShown(box);
    }
    // Tab onto the picture shows where the focus went.
    let tabbing = false;
    window.addEventListener(
      'keydown',
      (e) => {
        tabbing = e.key === 'Tab';
      },
      true,
    );
    const canvas = byId('screen');
    if (canvas) {
      canvas.addEventListener('focus', () => canvas.classList.toggle('tabbed', tabbing));
      canvas.addEventListener('blur', () => canvas.classList.remove('tabbed'));
    }
    document.addEventListener('focusout', () => {
      setTimeout(() => {
        const a = document.activeElement;
        if ((!a || a === document.body) && (!box || box.hidden)) focusPicture();
      }, 0);
    });
    if (!document.activeElement || document.activeElement === document.body) focusPicture();
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUp);
  } else {
    setUp();
  }
})();
