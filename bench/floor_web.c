// SPDX-License-Identifier: GPL-2.0-or-later
/* The page's floor for bench/web_startup.mjs (built by bench/web_floor.sh):
   the barest program inside geodrill's own page, runtime and link. It opens
   the page's canvas as geodrill does, presents one 640x480 frame through
   the page and waits for keys, asleep in the browser's event loop as
   geodrill waits at its title. */
#include <emscripten.h>
#include <stdint.h>

EM_JS(int, floor_open, (int scale), { return Module.page.open(scale) ? 1 : 0; });
EM_JS(void, floor_present, (const uint32_t* rgba, int w, int h),
      { Module.page.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h); });
EM_ASYNC_JS(void, floor_wait, (int timeout_ms), { await Module.page.wait(timeout_ms); });

static uint32_t frame[640 * 480];

int main(void) {
  if (!floor_open(0)) return 1;
  for (int i = 0; i < 640 * 480; ++i) frame[i] = 0xFFAA0000u; /* R 0, G 0, B 0xAA, opaque */
  floor_present(frame, 640, 480);
  for (;;) floor_wait(-1);
}
