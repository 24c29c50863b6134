// SPDX-License-Identifier: GPL-2.0-or-later
// One framebuffer row to window pixels: each 8-bit value through the colour
// table, repeated `scale` times across.
#pragma once

#include <cstdint>

namespace backends::sdl {

void widen_row(const std::uint8_t* src, int n, const std::uint32_t lut[256], int scale,
               std::uint32_t* out);

// Copies a row of n pixels that was just widened (and so is in the cache) to
// another row of the window, past the caches where it can.
void copy_row(std::uint32_t* dst, const std::uint32_t* src, int n);
// After the last copy_row of a picture, before the picture is sent.
void copy_rows_done();

}  // namespace backends::sdl
