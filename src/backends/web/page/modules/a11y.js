// SPDX-License-Identifier: GPL-2.0-or-later
// The page for a pupil who cannot see the picture well: the screen's words
// (what the program drew as text, in reading order) for a screen reader,
// and the keyboard's focus. The program hands the words over each time it
// waits for a key (web_backend.cpp, page_screen_words); a new screen is
// said whole, a key on the same screen (a digit typed into the answer, the
// verdict below the exercise) only what it added. Every line of the screen
// stays to be read again in the region "המסך במילים". (The controls' states,
// aria-expanded and aria-pressed, are kept where they change: layout.js and
// controls.js.)
import { page } from './page.js';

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
  byId('screen-words').replaceChildren(...paragraphs(lines));
  // Nothing new (a key the screen ignored): the last words stay.
  if (said.length) byId('said').replaceChildren(...paragraphs(said));
};
page.beforeRun.push(() => {
  shownScreen = -1;
  shownLines = [];
  byId('screen-words').replaceChildren();
  byId('said').replaceChildren();
});

// The keys' focus stays where a pupil can use it: on the picture (which
// gives the program its keys), on the pupil picker while it is shown, and
// back on the picture when a control let it go (one tapped or clicked,
// controls.js) or went away (the end's "start again"). A control reached
// from the keyboard keeps it, and takes its own Enter and Space.
function focusPicture() {
  const canvas = byId('screen');
  if (!canvas.classList.contains('gone')) canvas.focus({ preventScroll: true });
}
const focusLost = () => !document.activeElement || document.activeElement === document.body;

function pupilsShown(box) {
  if (box.hidden) {
    if (focusLost() || box.contains(document.activeElement)) focusPicture();
    return;
  }
  const first = box.querySelector('button');
  if (first) first.focus({ preventScroll: true });
}

// Once the controls are set up (the picture fitted, so it can take the focus).
export function setUpFocus() {
  const box = byId('pupils');
  new MutationObserver(() => pupilsShown(box)).observe(box, {
    attributes: true,
    attributeFilter: ['hidden'],
  });
  pupilsShown(box);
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
  canvas.addEventListener('focus', () => canvas.classList.toggle('tabbed', tabbing));
  canvas.addEventListener('blur', () => canvas.classList.remove('tabbed'));
  document.addEventListener('focusout', () => {
    setTimeout(() => {
      if (focusLost() && box.hidden) focusPicture();
    }, 0);
  });
  if (focusLost()) focusPicture();
}
