// SPDX-License-Identifier: GPL-2.0-or-later
// The picture: emulated pixels, shown at 4:3, filling the stage.
import { page } from './page.js';
import { optionValue } from './options.js';

const byId = (id) => document.getElementById(id);

// A whole scale of device pixels is kept where it fills at least this
// much of the largest fit; below it (a phone), the largest fit is taken,
// every source pixel still within one device pixel of the others.
const WHOLE_SCALE_FILLS = 0.75;
let scaleSaid = false;

page.open = function (scale) {
  page.scale = scale > 0 ? scale : 0;
  page.canvas = byId('screen');
  if (!page.canvas) return false;
  page.context = page.canvas.getContext('2d', { alpha: false });
  fit();
  return !!page.context;
};

// The emulated screen's size, known from the options before the first frame.
export function sizeForDisplay() {
  const canvas = byId('screen');
  const display = optionValue(page.args, 'display') || 'vga';
  const size = { vga: [640, 480], ega: [640, 350], cga: [320, 200] }[display];
  if (canvas && size) {
    canvas.width = size[0];
    canvas.height = size[1];
  }
}

// The size in device pixels the picture takes in a stage of availW x
// availH device pixels: {w, h, scale} (scale 0 when not whole).
function fitted(shownW, shownH, availW, availH, wanted) {
  const best = Math.min(availW / shownW, availH / shownH);
  let s = Math.floor(best);
  if (wanted > 0) {
    if (wanted <= best) s = wanted;
    else if (!scaleSaid) {
      scaleSaid = true;
      const used = s >= 1 ? String(s) : 'a smaller size';
      console.warn(`geodrill: --scale ${wanted} does not fit the page; using ${used}`);
      page.note(
        s >= 1 ? `הגודל ${wanted} גדול מהמסך; מוצג בגודל ${s}.` : `הגודל ${wanted} גדול מהמסך; מוצג קטן יותר.`,
      );
    }
    if (s >= 1) return { w: shownW * s, h: shownH * s, scale: s };
  } else if (s >= 1 && s >= best * WHOLE_SCALE_FILLS) {
    return { w: shownW * s, h: shownH * s, scale: s };
  }
  const w = Math.max(1, Math.floor(shownW * best));
  return { w, h: Math.max(1, Math.round((w * 3) / 4)), scale: 0 };
}

export function fit() {
  const canvas = byId('screen');
  const stage = byId('stage');
  if (!canvas || !stage) return;
  const dpr = window.devicePixelRatio || 1;
  // Every mode was shown on a 4:3 monitor: EGA's 640x350 and CGA's 320x200 stretched.
  const shownW = canvas.width;
  const shownH = (canvas.width * 3) / 4;
  // (clientWidth is rounded to whole CSS pixels: the picture could spill over.)
  const space = stage.getBoundingClientRect();
  const size = fitted(
    shownW,
    shownH,
    Math.floor(space.width * dpr + 0.001),
    Math.floor(space.height * dpr + 0.001),
    page.scale,
  );
  canvas.style.width = size.w / dpr + 'px';
  canvas.style.height = size.h / dpr + 'px';
  canvas.dataset.scale = String(size.scale);
  canvas.classList.add('fitted');
}
page.fit = fit;

// The picture, w x h RGBA bytes (a view of the program's memory, read
// at once), of which the rectangle at (x, y), cw x ch, changed.
page.present = function (rgba, w, h, x = 0, y = 0, cw = w, ch = h) {
  const canvas = page.canvas;
  if (!canvas) return;
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
    fit();
    x = y = 0;
    cw = w;
    ch = h;
  }
  const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, w * h * 4);
  page.context.putImageData(new ImageData(pixels, w, h), 0, 0, x, y, cw, ch);
  page.presented = true;
  if (!page.firstFrameMs) {
    page.firstFrameMs = performance.now();
    performance.mark('geodrill-first-frame');
    setTimeout(() => {
      page.loadRest();
      page.loadVoices();
      if (page.afterFirstFrame) page.afterFirstFrame();
    }, 0);
  }
};
