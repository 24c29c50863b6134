// SPDX-License-Identifier: GPL-2.0-or-later
// Framebuffer rows to window pixels: each 8-bit value through the colour
// table, repeated `scale` times across.
#pragma once

#include <cstdint>

namespace backends::sdl {

// The processor's instructions a widening may use: the plain loop, 16
// pixels a step (SSSE3), 32 (AVX2).
enum class Simd { none, ssse3, avx2 };
// The most this processor has.
Simd simd_here();

// One colour table for a picture's rows; what it prepares (the table as
// byte lookups for the picture's first 16 colours) is made once. `most`:
// the instructions it may use, less where the processor has less.
class RowWidener {
 public:
  explicit RowWidener(const std::uint32_t lut[256], Simd most = Simd::avx2);

  void widen(const std::uint8_t* src, int n, int scale, std::uint32_t* out) const;
  // widen at scale 1 straight into a window row, past the caches where it
  // can: for a row written once and not read again before it is sent.
  void widen_stream(const std::uint8_t* src, int n, std::uint32_t* out) const;
  // Where a framebuffer row of n pixels differs from the window row that
  // shows it widened by `scale` (n * scale pixels): the pixels [first, last)
  // of src, or false when the window row shows it already.
  bool changed_span(const std::uint8_t* src, int n, int scale, const std::uint32_t* shown,
                    int& first, int& last) const;

 private:
  const std::uint32_t* lut_;
  Simd simd_;
  alignas(16) std::uint8_t plane_[4][16] = {};  // byte b of colours 0..15
};

// One row through a table of its own.
void widen_row(const std::uint8_t* src, int n, const std::uint32_t lut[256], int scale,
               std::uint32_t* out);

// Copies a row of n pixels that was just widened (and so is in the cache) to
// another row of the window, past the caches where it can.
void copy_row(std::uint32_t* dst, const std::uint32_t* src, int n);
// After the last copy_row or widen_stream of a picture, before the picture
// is sent.
void copy_rows_done();

}  // namespace backends::sdl
