// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::headless {
// Writes an 8-bit palette PNG: pixels are palette indices, row by row, and
// palette[i] is the 0xRRGGBB colour index i shows. Every index used must have
// its entry. False when the file cannot be written whole.
bool write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& pixels, const std::vector<std::uint32_t>& palette);
}  // namespace plat::headless
