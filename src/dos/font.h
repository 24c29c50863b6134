// SPDX-License-Identifier: GPL-2.0-or-later
// The 8x8 bitmap font, code page 862: row r of glyph c is kFont8x8[c][r],
// bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

extern const std::uint8_t kFont8x8[256][8];
