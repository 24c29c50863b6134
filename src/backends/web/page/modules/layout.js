// SPDX-License-Identifier: GPL-2.0-or-later
// The page laid out for its screen. The stage keeps room for the picture at
// one device pixel a pixel or more; where the controls do not all fit
// around it, the page is compact: the record's panel and the tools fold
// behind one button (#more) and open over the page. Laid out again whenever
// the screen or the controls change.
import { fit } from './picture.js';

const byId = (id) => document.getElementById(id);
const root = document.documentElement;

// Whether the bar reaches out of the screen or out of its own box.
function barOverflows() {
  const bar = byId('bar');
  const r = bar.getBoundingClientRect();
  const slack = 0.5;
  return (
    r.top < -slack ||
    r.left < -slack ||
    r.bottom > innerHeight + slack ||
    r.right > innerWidth + slack ||
    bar.scrollHeight > bar.clientHeight + 1 ||
    bar.scrollWidth > bar.clientWidth + 1
  );
}

export function showExtras(open) {
  const shown = open && root.classList.contains('compact');
  root.classList.toggle('extras-open', shown);
  byId('more').setAttribute('aria-expanded', String(shown));
}

export function layOut() {
  const canvas = byId('screen');
  if (!canvas || !byId('bar')) return;
  const dpr = window.devicePixelRatio || 1;
  // Every mode is shown at 4:3, as wide as it is.
  root.style.setProperty('--picture-w', canvas.width / dpr + 'px');
  root.style.setProperty('--picture-h', (canvas.width * 3) / 4 / dpr + 'px');
  // (Both tried in one go, before anything is drawn: nothing flickers.)
  const wasCompact = root.classList.contains('compact');
  root.classList.remove('compact');
  const compact = barOverflows();
  root.classList.toggle('compact', compact);
  if (!compact || !wasCompact) showExtras(false);
  root.classList.add('laid-out');
  // What the keypad's button says of it (its shown state is the screen's
  // as well as the button's).
  const keypadShown = getComputedStyle(byId('keypad')).display !== 'none';
  byId('keypad-toggle').setAttribute('aria-expanded', String(keypadShown));
  fit();
}

// Laid out at the next frame (several changes at once, once); from a
// resize observer, never within its own delivery.
let pending = 0;
export function layOutSoon() {
  if (pending) return;
  pending = requestAnimationFrame(() => {
    pending = 0;
    layOut();
  });
}
