// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "dos/font.h"
#include "platform/reset.h"
#include "platform/trace.h"

namespace {

struct State {
  graph::Display detected = graph::Display::VGA;
  graph::Framebuffer fb;
  int max_color = 15;
  int color = 15;  // as set; cga_color() applied when drawing
  int fill_pattern = SolidFill;
  int fill_color = 15;
  int thickness = NormWidth;
  int text_size = 1;
  int hjust = LeftText;
  int vjust = TopText;
  double y_aspect = 1.0;  // vertical radius of a circle per horizontal unit
};

State g;
graph::Rect g_changed;                  // see take_changed()
std::vector<graph::ShownText> g_texts;  // see shown_texts()
std::uint64_t g_clears = 0;

// A new screen: no text on it.
void forget_texts() {
  g_texts.clear();
  g_clears++;
}

// Keeps the text drawn at (x0, y0) for the screen's words.
void keep_text(int x0, int y0, std::string_view stored, int s) {
  const std::size_t first = stored.find_first_not_of(' ');
  if (first == std::string_view::npos) return;  // spaces draw nothing
  const std::size_t last = stored.find_last_not_of(' ');
  const int cell = 8 * s;
  graph::ShownText t;
  t.x0 = x0 + cell * static_cast<int>(first);
  t.x1 = x0 + cell * static_cast<int>(last + 1);
  t.y0 = y0;
  t.y1 = y0 + cell;
  t.size = s;
  t.stored = std::string(stored.substr(first, last - first + 1));
  g_texts.push_back(std::move(t));
}

// A bar over [x1, x2] x [y1, y2] (inclusive) hides every text inside it.
void hide_texts_under(int x1, int y1, int x2, int y2) {
  std::erase_if(g_texts, [&](const graph::ShownText& t) {
    return t.x0 >= x1 && t.x1 - 1 <= x2 && t.y0 >= y1 && t.y1 - 1 <= y2;
  });
}

// Marks [x0, x1) x [y0, y1), already inside the framebuffer, as changed:
// the one change signal. Every drawing call touches what it draws on, and
// that alone tells a backend the screen changed (the generation) and where
// (take_changed).
void touch(int x0, int y0, int x1, int y1) {
  if (x0 >= x1 || y0 >= y1) return;
  g.fb.generation++;
  if (g_changed.x0 >= g_changed.x1) {
    g_changed = {x0, y0, x1, y1};
    return;
  }
  g_changed.x0 = std::min(g_changed.x0, x0);
  g_changed.y0 = std::min(g_changed.y0, y0);
  g_changed.x1 = std::max(g_changed.x1, x1);
  g_changed.y1 = std::max(g_changed.y1, y1);
}

void touch_all() {
  touch(0, 0, g.fb.width, g.fb.height);
}

// The part of the rectangle spanned by two corners (inclusive) inside the
// framebuffer.
void touch_span(int xa, int ya, int xb, int yb) {
  touch(std::max(0, std::min(xa, xb)), std::max(0, std::min(ya, yb)),
        std::min(g.fb.width, std::max(xa, xb) + 1), std::min(g.fb.height, std::max(ya, yb) + 1));
}

void init_framebuffer(int w, int h, bool cga) {
  g.fb.width = w;
  g.fb.height = h;
  g.fb.cga = cga;
  // Colour 0 copied from a zero block, which is memcpy: a vector filled
  // with a value is a byte loop in the page. (The block is never written:
  // zero, and no bytes in the program's file.)
  static std::array<std::uint8_t, std::size_t{1} << 16> zeros{};
  forget_texts();
  g.fb.pixels.clear();
  g.fb.pixels.reserve(static_cast<std::size_t>(w) * h);
  for (std::size_t left = static_cast<std::size_t>(w) * h; left > 0;) {
    const std::size_t k = std::min(left, zeros.size());
    g.fb.pixels.insert(g.fb.pixels.end(), zeros.begin(), zeros.begin() + k);
    left -= k;
  }
  touch_all();
}

int ink(int c) {
  return g.fb.cga ? graph::cga_color(c) : (c & 15);
}

inline void plot(int x, int y, int c) {
  if (x < 0 || y < 0 || x >= g.fb.width || y >= g.fb.height) return;
  touch(x, y, x + 1, y + 1);
  g.fb.pixels[static_cast<std::size_t>(y) * g.fb.width + x] = static_cast<std::uint8_t>(c);
}

void fill_rect(int x1, int y1, int x2, int y2, int c) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, g.fb.width - 1);
  y2 = std::min(y2, g.fb.height - 1);
  if (x1 > x2 || y1 > y2) return;
  touch(x1, y1, x2 + 1, y2 + 1);
  const auto stride = static_cast<std::size_t>(g.fb.width);
  std::uint8_t* row = g.fb.pixels.data() + static_cast<std::size_t>(y1) * stride;
  const auto n = static_cast<std::size_t>(x2 - x1) + 1;
  for (int y = y1; y <= y2; ++y, row += stride) std::memset(row + x1, c, n);
}

constexpr int kMaxTextSize = 10;
constexpr std::size_t kMaxCell = std::size_t{8} * kMaxTextSize;
using WidenedRows = std::array<std::array<std::uint8_t, kMaxCell>, 256>;

// Every glyph row byte enlarged s times: 0xFF where the ink goes. Made once
// for each size in use.
const WidenedRows& widened_rows(int s) {
  static std::array<std::unique_ptr<WidenedRows>, kMaxTextSize + 1> tables;
  auto& t = tables[static_cast<std::size_t>(s)];
  if (!t) {
    t = std::make_unique<WidenedRows>();
    for (int bits = 0; bits < 256; ++bits) {
      auto& row = (*t)[static_cast<std::size_t>(bits)];
      row.fill(0);
      for (int j = 0; j < 8 * s; ++j)
        if (bits & (0x80 >> (j / s))) row[static_cast<std::size_t>(j)] = 0xFF;
    }
  }
  return *t;
}

// Text cells of 8x8 glyphs enlarged s times, each lit font pixel an s x s
// block, clipped to the framebuffer.
void draw_glyphs(int x0, int y0, std::string_view stored, int c, int s) {
  const int fw = g.fb.width;
  const int fh = g.fb.height;
  const int cell = 8 * s;
  const auto ink_byte = static_cast<std::uint8_t>(c);
  std::uint8_t* const pix = g.fb.pixels.data();
  const auto& widened = widened_rows(s);
  if (!stored.empty())
    touch_span(x0, y0, x0 + cell * static_cast<int>(stored.size()) - 1, y0 + cell - 1);
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const int gx = x0 + static_cast<int>(i) * cell;
    if (gx >= fw) break;
    if (gx + cell <= 0) continue;
    // The part of the cell inside the framebuffer.
    const int ja = std::max(0, -gx);
    const int jb = std::min(cell, fw - gx);
    const std::uint8_t* glyph = kFont8x8[static_cast<unsigned char>(stored[i])];
    for (int r = 0; r < 8; ++r) {
      const std::uint8_t bits = glyph[r];
      if (bits == 0) continue;
      const int ya = std::max(0, y0 + r * s);
      const int yb = std::min(fh, y0 + r * s + s);
      if (ya >= yb) continue;
      const std::uint8_t* mask = widened[bits].data();
      for (int y = ya; y < yb; ++y) {
        std::uint8_t* p = pix + static_cast<std::size_t>(y) * fw + gx;
        for (int j = ja; j < jb; ++j)
          p[j] = static_cast<std::uint8_t>((p[j] & ~mask[j]) | (ink_byte & mask[j]));
      }
    }
  }
}

void thin_line(int x1, int y1, int x2, int y2, int c) {
  // Level and upright lines are spans: the same pixels as the steps below.
  if (y1 == y2 || x1 == x2) {
    fill_rect(x1, y1, x2, y2, c);
    return;
  }
  // Bresenham; both end points drawn.
  long dx = std::labs(static_cast<long>(x2) - x1), dy = -std::labs(static_cast<long>(y2) - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  long err = dx + dy;
  touch_span(x1, y1, x2, y2);
  // plot() with the framebuffer's fields held in registers.
  const int fw = g.fb.width, fh = g.fb.height;
  std::uint8_t* const pix = g.fb.pixels.data();
  const auto ink_byte = static_cast<std::uint8_t>(c);
  for (;;) {
    if (x1 >= 0 && y1 >= 0 && x1 < fw && y1 < fh)
      pix[static_cast<std::size_t>(y1) * fw + x1] = ink_byte;
    if (x1 == x2 && y1 == y2) break;
    long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// A thick line is three thin ones side by side, stacked across the line's
// main direction.
void styled_line(int x1, int y1, int x2, int y2, int c) {
  if (g.thickness != ThickWidth) {
    thin_line(x1, y1, x2, y2, c);
    return;
  }
  bool flat = std::abs(x2 - x1) >= std::abs(y2 - y1);
  for (int o = -1; o <= 1; ++o) {
    if (flat)
      thin_line(x1, y1 + o, x2, y2 + o, c);
    else
      thin_line(x1 + o, y1, x2 + o, y2, c);
  }
}

void arc_pixels(int cx, int cy, double a0, double a1, int r, int c) {
  if (r < 0) return;
  if (r == 0) {
    plot(cx, cy, c);
    return;
  }
  double span = a1 - a0;
  int steps = std::max(8, static_cast<int>(std::ceil(r * span * std::numbers::pi / 180.0 * 2)));
  int px = 0, py = 0;
  for (int i = 0; i <= steps; ++i) {
    double a = (a0 + span * i / steps) * std::numbers::pi / 180.0;
    int x = cx + static_cast<int>(std::lround(r * std::cos(a)));
    int y = cy - static_cast<int>(std::lround(r * g.y_aspect * std::sin(a)));
    if (i == 0)
      plot(x, y, c);
    else
      thin_line(px, py, x, y, c);
    px = x;
    py = y;
  }
}

void styled_arc(int x, int y, int st, int en, int r) {
  double a0 = st, a1 = en;
  while (a1 < a0) a1 += 360;
  int c = ink(g.color);
  if (g.thickness == ThickWidth) {
    for (int o = -1; o <= 1; ++o) arc_pixels(x, y, a0, a1, r + o, c);
  } else {
    arc_pixels(x, y, a0, a1, r, c);
  }
}

}  // namespace

void DetectGraph(int& driver, int& mode) {
  switch (g.detected) {
    case graph::Display::VGA:
      driver = VGA;
      mode = VGAHi;
      break;
    case graph::Display::EGA:
      driver = EGA;
      mode = EGAHi;
      break;
    case graph::Display::CGA:
      driver = CGA;
      mode = 4;  // the two-colour high-resolution mode it reports as best
      break;
  }
}

void InitGraph(int& driver, int& mode, std::string_view) {
  if (driver == Detect) DetectGraph(driver, mode);
  if (driver == VGA) {
    init_framebuffer(640, mode == VGAHi ? 480 : mode == 1 ? 350 : 200, false);
    g.y_aspect = 1.0;
  } else if (driver == EGA) {
    init_framebuffer(640, mode == EGAHi ? 350 : 200, false);
    g.y_aspect = 350.0 / 480.0;  // shown at 4:3, so pixels are tall
  } else {
    init_framebuffer(320, 200, true);
    driver = CGA;
    g.y_aspect = 200.0 / 240.0;
  }
  g.max_color = g.fb.cga ? 3 : 15;
  g.color = g.max_color;
  g.fill_pattern = SolidFill;
  g.fill_color = g.max_color;
  g.thickness = NormWidth;
  g.text_size = 1;
  g.hjust = LeftText;
  g.vjust = TopText;
  g.fb.bk_color = 0;
}

// The window keeps the last screen until the run closes it; nothing to draw.
void RestoreCrtMode() {}

int GetMaxX() {
  return g.fb.width - 1;
}
int GetMaxY() {
  return g.fb.height - 1;
}
int GetMaxColor() {
  return g.max_color;
}

void ClearDevice() {
  // One memset: a byte loop is slow in a browser's first, quick compile of
  // the program (and the page is built -Oz, which keeps loops as they are).
  if (!g.fb.pixels.empty()) std::memset(g.fb.pixels.data(), 0, g.fb.pixels.size());
  touch_all();
  forget_texts();
  trace::clear();
}

void SetBkColor(int color) {
  g.fb.bk_color = color & 15;
  touch_all();  // colour 0 shows anew everywhere
}

void SetColor(int color) {
  g.color = color;
}
int GetColor() {
  return g.color;
}

void SetFillStyle(int pattern, int color) {
  g.fill_pattern = pattern;
  g.fill_color = color;
}

void SetLineStyle(int, unsigned, int thickness) {
  g.thickness = thickness == ThickWidth ? ThickWidth : NormWidth;
}

void SetTextStyle(int, int, int size) {
  g.text_size = std::clamp(size, 1, kMaxTextSize);
}

void SetTextJustify(int horiz, int vert) {
  g.hjust = std::clamp(horiz, 0, 2);
  g.vjust = std::clamp(vert, 0, 2);
}

void Line(int x1, int y1, int x2, int y2) {
  styled_line(x1, y1, x2, y2, ink(g.color));
}

void Arc(int x, int y, int start_angle, int end_angle, int radius) {
  styled_arc(x, y, start_angle, end_angle, radius);
}

void Circle(int x, int y, int radius) {
  styled_arc(x, y, 0, 360, radius);
}

void Bar(int x1, int y1, int x2, int y2) {
  int c = g.fill_pattern == EmptyFill ? 0 : ink(g.fill_color);
  fill_rect(x1, y1, x2, y2, c);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  hide_texts_under(x1, y1, x2, y2);
}

void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Bar(x1, y1, x2, y2);
  int c = ink(g.color);
  styled_line(x1, y1, x2, y1, c);
  styled_line(x2, y1, x2, y2, c);
  styled_line(x2, y2, x1, y2, c);
  styled_line(x1, y2, x1, y1, c);
  if (depth != 0) {
    // The right face: down the back edge and back to the front corner.
    styled_line(x2, y2, x2 + depth, y2 - depth, c);
    styled_line(x2 + depth, y2 - depth, x2 + depth, y1 - depth, c);
    if (top) {
      styled_line(x2 + depth, y1 - depth, x1 + depth, y1 - depth, c);
      styled_line(x1 + depth, y1 - depth, x1, y1, c);
      styled_line(x2, y1, x2 + depth, y1 - depth, c);
    }
  }
}

void OutTextXY(int x, int y, std::string_view stored) {
  const int s = g.text_size;
  const int w = 8 * s * static_cast<int>(stored.size());
  const int h = 8 * s;
  int x0 = x, y0 = y;
  if (g.hjust == CenterText) x0 = x - w / 2;
  if (g.hjust == RightText) x0 = x - w;
  // Bottom alignment: the character cells end on row y.
  if (g.vjust == BottomText) y0 = y - h + 1;
  if (g.vjust == CenterText) y0 = y - h / 2;
  draw_glyphs(x0, y0, stored, ink(g.color), s);
  keep_text(x0, y0, stored, s);
  trace::text(x, y, stored, g.color, s, g.hjust, g.vjust);
}

int GetPixel(int x, int y) {
  if (x < 0 || y < 0 || x >= g.fb.width || y >= g.fb.height) return 0;
  return g.fb.pixels[static_cast<std::size_t>(y) * g.fb.width + x];
}

void PutPixel(int x, int y, int color) {
  plot(x, y, ink(color));
}

namespace graph {

void set_detected_display(Display d) {
  g.detected = d;
}

const Framebuffer& framebuffer() {
  return g.fb;
}

const std::vector<ShownText>& shown_texts() {
  return g_texts;
}

std::uint64_t clears() {
  return g_clears;
}

Rect take_changed() {
  const Rect r = g_changed;
  g_changed = {};
  return r;
}

int cga_color(int color) {
  // Palette 1 of the four-colour mode is cyan (1), magenta (2), white (3).
  // Every colour above 3 goes to the one of them nearest in hue or
  // brightness, never to 0, the background.
  static constexpr int kFold[16] = {0, 1, 2, 3, 2, 2, 2, 3, 3, 1, 1, 1, 2, 2, 3, 3};
  return kFold[color & 15];
}

std::uint32_t palette_rgb(int color) {
  static constexpr std::uint32_t kEga[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kEga[color & 15];
}

void display_lut(std::uint32_t lut[256]) {
  for (int i = 0; i < 256; ++i) lut[i] = palette_rgb(i);
  if (g.fb.cga) {
    lut[1] = 0x55FFFF;
    lut[2] = 0xFF55FF;
    lut[3] = 0xFFFFFF;
  }
  lut[0] = palette_rgb(g.fb.bk_color);
}

void to_rgb(std::vector<std::uint32_t>& out) {
  std::uint32_t lut[256];
  display_lut(lut);
  out.resize(g.fb.pixels.size());
  for (std::size_t i = 0; i < g.fb.pixels.size(); ++i) out[i] = lut[g.fb.pixels[i]];
}

void reset() {
  Display d = g.detected;
  g = State{};
  g.detected = d;
  g_changed = {};
  g_clears = 0;
  init_framebuffer(640, 480, false);
}

}  // namespace graph

namespace {
const plat::ResetHook reset_hook(plat::Layer::Dos, &graph::reset);
}  // namespace
