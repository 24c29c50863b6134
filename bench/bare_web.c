// SPDX-License-Identifier: GPL-2.0-or-later
/* Start-up yardstick for bench/web_startup.mjs: the barest emscripten page,
   one 640x480 frame on a canvas. */
#include <emscripten.h>
#include <stdint.h>

EM_JS(void, show, (const uint8_t* rgba, int w, int h), {
  const canvas = document.getElementById('screen');
  canvas.width = w;
  canvas.height = h;
  const pixels = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + w * h * 4));
  canvas.getContext('2d').putImageData(new ImageData(pixels, w, h), 0, 0);
  performance.mark('geodrill-first-frame');
});

static uint8_t frame[640 * 480 * 4];

int main(void) {
  for (int i = 0; i < 640 * 480; ++i) {
    frame[i * 4 + 2] = 0xAA;
    frame[i * 4 + 3] = 0xFF;
  }
  show(frame, 640, 480);
  return 0;
}
