// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace backends::headless {
// Writes an 8-bit palette PNG: pixels are palette indices, row by row, and
// palette[i] is the 0xRRGGBB colour index i shows. Every index used must have
// its entry. False when the file cannot be written whole.
bool write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& pixels, const std::vector<std::uint32_t>& palette);

// What both writers ask of their input: a whole image, a palette PNG can
// hold, every index with its entry.
inline bool png_input_valid(int width, int height, const std::vector<std::uint8_t>& pixels,
                            const std::vector<std::uint32_t>& palette) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height ||
      palette.empty() || palette.size() > 256)
    return false;
  for (std::uint8_t p : pixels)
    if (p >= palette.size()) return false;
  return true;
}
}  // namespace backends::headless
