#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::headless {
// Writes 0xRRGGBB pixels as an 8-bit RGB PNG. False when the file cannot be written.
bool write_png(const std::string& path, int width, int height,
               const std::vector<std::uint32_t>& rgb);
}  // namespace plat::headless
