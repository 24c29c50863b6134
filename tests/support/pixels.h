// SPDX-License-Identifier: GPL-2.0-or-later
// A figure checked at a few of its pixels: each point and the colour it must
// have in the framebuffer.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "dos/graph.h"

namespace testing_support {

struct Pixel {
  int x, y, color;
};

inline void expect_pixels(const char* what, const std::vector<Pixel>& px) {
  for (const auto& p : px)
    EXPECT_EQ(GetPixel(p.x, p.y), p.color) << what << " at " << p.x << "," << p.y;
}

}  // namespace testing_support
