// One framebuffer row to window pixels: each 8-bit value through the colour
// table, repeated `scale` times across.
#pragma once

#include <cstdint>

namespace plat::sdl {

void widen_row(const std::uint8_t* src, int n, const std::uint32_t lut[256], int scale,
               std::uint32_t* out);

}  // namespace plat::sdl
