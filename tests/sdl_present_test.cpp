// SPDX-License-Identifier: GPL-2.0-or-later
// The window shows the framebuffer pixel for pixel, enlarged, after any
// sequence of changes: the presents that send only what changed leave the
// same picture as drawing it whole. On SDL's dummy video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/widen_row.h"
#include "dos/graph.h"

namespace {

// Every window pixel against the framebuffer's displayed colour at the
// source pixel it maps back to; borders black. Returns the first mismatch.
std::string compare_window() {
  SDL_Window* w = SDL_GetWindowFromID(1);
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (!s) return "no window surface";
  std::vector<std::uint32_t> rgb;
  graph::to_rgb(rgb);
  const auto& fb = graph::framebuffer();
  const int shown_h = fb.width == 640 && fb.height == 350 ? 480 : fb.height;
  // The largest whole multiple that the surface holds, centred.
  const int scale = std::max(1, std::min(s->w / fb.width, s->h / shown_h));
  const int dw = fb.width * scale, dh = shown_h * scale;
  const int ox = (s->w - dw) / 2, oy = (s->h - dh) / 2;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) {
      Uint32 px = 0;
      std::memcpy(&px,
                  static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
                      static_cast<std::ptrdiff_t>(x) * 4,
                  4);
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(px, s->format, &r, &g, &b);
      const std::uint32_t got = (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
      std::uint32_t want = 0;
      if (x >= ox && x < ox + dw && y >= oy && y < oy + dh) {
        const int sx = (x - ox) / scale;
        const int sy = static_cast<int>(std::int64_t{y - oy} * fb.height / dh);
        want = rgb[static_cast<std::size_t>(sy) * fb.width + sx];
      }
      if (got != want)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) +
               " for " + std::to_string(want);
    }
  }
  return "";
}

TEST(SdlPresent, ChangedPartsAndWholeFramesShowTheFramebuffer) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  struct Case {
    graph::Display display;
    int scale;  // 0: full screen
  };
  // SDL's dummy desktop is 1024x768: a window fits VGA and EGA once; in full
  // screen CGA is shown three times over, the others once, with borders.
  for (const Case c :
       {Case{graph::Display::VGA, 1}, Case{graph::Display::EGA, 1}, Case{graph::Display::VGA, 0},
        Case{graph::Display::EGA, 0}, Case{graph::Display::CGA, 0}}) {
    SCOPED_TRACE(testing::Message()
                 << "display " << static_cast<int>(c.display) << " scale " << c.scale);
    graph::reset();
    backends::sdl::WindowOptions opt;
    opt.scale = c.scale;
    opt.fullscreen = c.scale == 0;
    opt.want_audio = false;
    std::string error;
    auto b = backends::sdl::open_window(opt, error);
    ASSERT_NE(b, nullptr) << error;
    graph::set_detected_display(c.display);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
    SetBkColor(1);
    SetTextStyle(DefaultFont, HorizDir, 2);
    b->key_waiting();
    ASSERT_EQ(compare_window(), "");
    // Small changes anywhere, an edge touched, a background colour change
    // (every pixel of colour 0 changes), a cleared screen.
    for (int step = 0; step < 14; ++step) {
      SetColor(1 + step % 15);
      SetFillStyle(SolidFill, 2 + step % 13);
      switch (step % 7) {
        case 0:
          OutTextXY(17 * step, 9 * step, "12");
          break;
        case 1:
          Bar(GetMaxX() - 3, GetMaxY() - 20 - step, GetMaxX(), GetMaxY());
          break;
        case 2:
          Line(0, step, GetMaxX(), GetMaxY() - step);
          break;
        case 3:
          PutPixel(step * 3, 0, 15);
          break;
        case 4:
          SetBkColor(step % 8);
          break;
        case 5:
          Circle(GetMaxX() / 2 + 40 * step, GetMaxY() / 2, 30 + step);
          break;
        default:
          ClearDevice();
          break;
      }
      b->key_waiting();
      ASSERT_EQ(compare_window(), "") << "after step " << step;
    }
  }
}

// Values the kernel never writes (above 15) still go through the table.
TEST(SdlPresent, RowWideningTakesAnyByte) {
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0x010203u * static_cast<std::uint32_t>(i) + 7;
  std::vector<std::uint8_t> src(53);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 % 256);
  for (std::size_t i = 16; i < 32; ++i)
    src[i] = static_cast<std::uint8_t>(i % 16);  // a block of 0..15
  for (int scale = 1; scale <= 5; ++scale) {
    std::vector<std::uint32_t> out(src.size() * scale);
    backends::sdl::widen_row(src.data(), static_cast<int>(src.size()), lut, scale, out.data());
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], lut[src[i / scale]]) << "scale " << scale << " at " << i;
  }
}

// The fast widenings (16 or 32 pixels a step where a block holds colours
// 0..15, streamed into aligned rows) against the table, pixel for pixel, on
// every path this processor has: pictures of 2, 16, 17 and 256 colours, rows
// shorter than, as long as and longer than a step, written at every
// alignment of a window row; nothing is written outside the row.
TEST(SdlPresent, FastWideningMatchesTheTable) {
  using backends::sdl::Simd;
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0x9E3779B1u * static_cast<std::uint32_t>(i + 1);
  constexpr std::uint32_t kGuard = 0xDEADBEEFu;
  for (const Simd simd : {Simd::none, Simd::ssse3, Simd::avx2}) {
    if (simd > backends::sdl::simd_here()) continue;
    const backends::sdl::RowWidener widener(lut, simd);
    for (const int colours : {2, 16, 17, 256}) {
      for (const int n : {0, 1, 3, 15, 16, 17, 31, 32, 33, 63, 65, 640, 641}) {
        std::vector<std::uint8_t> src(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) src[i] = static_cast<std::uint8_t>((i * 7 + i / 5) % colours);
        for (int offset = 0; offset < 8; ++offset) {
          for (int scale = 0; scale <= 5; ++scale) {  // 0: streamed at scale 1
            SCOPED_TRACE(testing::Message()
                         << "path " << static_cast<int>(simd) << ", " << colours << " colours, "
                         << n << " pixels, offset " << offset << ", scale " << scale);
            const int k = std::max(1, scale);
            std::vector<std::uint32_t> buf(static_cast<std::size_t>(n) * k + 20, kGuard);
            // The row starts `offset` pixels past a 32-byte boundary.
            std::size_t start = 0;
            while (reinterpret_cast<std::uintptr_t>(buf.data() + start) % 32 != 0) ++start;
            start += static_cast<std::size_t>(offset);
            std::uint32_t* out = buf.data() + start;
            if (scale == 0) {
              widener.widen_stream(src.data(), n, out);
              backends::sdl::copy_rows_done();
            } else {
              widener.widen(src.data(), n, scale, out);
            }
            for (std::size_t i = 0; i < start; ++i) ASSERT_EQ(buf[i], kGuard) << "before the row";
            for (int i = 0; i < n * k; ++i) ASSERT_EQ(out[i], lut[src[i / k]]) << "at " << i;
            for (std::size_t i = start + static_cast<std::size_t>(n) * k; i < buf.size(); ++i)
              ASSERT_EQ(buf[i], kGuard) << "past the row";
          }
        }
      }
    }
  }
}

// What a present sends of a row: from the first to the last pixel whose
// colour differs from the window row showing it. A value that changed to
// one of the same colour shows already.
TEST(SdlPresent, ChangedSpanFindsBothEnds) {
  std::uint32_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = 0x010101u * static_cast<std::uint32_t>(i % 16);
  for (const int n : {1, 2, 16, 17, 300, 640}) {
    for (const int scale : {1, 2, 3}) {
      std::vector<std::uint8_t> was(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) was[i] = static_cast<std::uint8_t>(i * 5 % 16);
      std::vector<std::uint32_t> shown(static_cast<std::size_t>(n) * scale);
      backends::sdl::widen_row(was.data(), n, lut, scale, shown.data());
      const std::vector<std::vector<int>> changes = {
          {}, {0}, {n - 1}, {n / 2}, {0, n - 1}, {1, n - 2}, {n / 3, n / 3 + 1, 2 * n / 3}};
      for (const auto& at : changes) {
        for (const bool same_colour : {false, true}) {
          SCOPED_TRACE(testing::Message() << n << " pixels, scale " << scale << ", " << at.size()
                                          << " changed, same colour " << same_colour);
          std::vector<std::uint8_t> now = was;
          for (const int x : at) {
            if (x < 0 || x >= n) continue;
            now[x] = static_cast<std::uint8_t>(same_colour ? was[x] + 16 : (was[x] + 1) % 16);
          }
          int want_first = n, want_last = 0;
          for (int x = 0; x < n; ++x) {
            if (lut[now[x]] == lut[was[x]]) continue;
            want_first = std::min(want_first, x);
            want_last = x + 1;
          }
          int first = -1, last = -1;
          const bool changed = backends::sdl::RowWidener(lut).changed_span(
              now.data(), n, scale, shown.data(), first, last);
          ASSERT_EQ(changed, want_first < want_last);
          if (changed) {
            EXPECT_EQ(first, want_first);
            EXPECT_EQ(last, want_last);
          }
        }
      }
    }
  }
}

}  // namespace
