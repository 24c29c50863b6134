// SPDX-License-Identifier: GPL-2.0-or-later
// One framebuffer row to window pixels: each 8-bit value through the colour
// table, repeated `scale` times across.
#pragma once

#include <cstdint>

namespace backends::sdl {

void widen_row(const std::uint8_t* src, int n, const std::uint32_t lut[256], int scale,
               std::uint32_t* out);

// widen_row at scale 1 straight into a window row, past the caches where it
// can: for a row written once and not read again before it is sent.
void widen_row_stream(const std::uint8_t* src, int n, const std::uint32_t lut[256],
                      std::uint32_t* out);

// Where a framebuffer row of n pixels differs from the window row that shows
// it widened by `scale` (n * scale pixels): the pixels [first, last) of src,
// or false when the window row shows it already.
bool changed_span(const std::uint8_t* src, int n, const std::uint32_t lut[256], int scale,
                  const std::uint32_t* shown, int& first, int& last);

// Copies a row of n pixels that was just widened (and so is in the cache) to
// another row of the window, past the caches where it can.
void copy_row(std::uint32_t* dst, const std::uint32_t* src, int n);
// After the last copy_row or widen_row_stream of a picture, before the picture is sent.
void copy_rows_done();

}  // namespace backends::sdl
