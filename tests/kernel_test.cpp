// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "dos/graph.h"
#include "dos/text.h"
#include "support/harness.h"

using testing_support::Harness;

namespace {

TEST(Kernel, ModesReportTheirSizeAndColours) {
  struct Case {
    graph::Display d;
    int max_x, max_y, max_color;
  } cases[] = {{graph::Display::VGA, 639, 479, 15},
               {graph::Display::EGA, 639, 349, 15},
               {graph::Display::CGA, 319, 199, 3}};
  for (const auto& c : cases) {
    Harness h("", 0, c.d);
    EXPECT_EQ(GetMaxX(), c.max_x);
    EXPECT_EQ(GetMaxY(), c.max_y);
    EXPECT_EQ(GetMaxColor(), c.max_color);
  }
}

TEST(Kernel, BarCornersAreInclusiveAndClipped) {
  Harness h;
  ClearDevice();
  SetFillStyle(SolidFill, 5);
  Bar(10, 20, 12, 22);
  EXPECT_EQ(GetPixel(10, 20), 5);
  EXPECT_EQ(GetPixel(12, 22), 5);
  EXPECT_EQ(GetPixel(13, 22), 0);
  EXPECT_EQ(GetPixel(12, 23), 0);
  EXPECT_EQ(GetPixel(9, 20), 0);
  // Past every edge: only the part on the screen is drawn.
  Bar(-50, -50, 700, 500);
  EXPECT_EQ(GetPixel(0, 0), 5);
  EXPECT_EQ(GetPixel(639, 479), 5);
}

TEST(Kernel, ThickLinesAreThreePixelsAcrossAndEndOnTheirPoints) {
  Harness h;
  ClearDevice();
  SetColor(12);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(100, 100, 200, 100);  // flat: stacked vertically
  for (int y = 99; y <= 101; ++y) {
    EXPECT_EQ(GetPixel(100, y), 12);
    EXPECT_EQ(GetPixel(200, y), 12);
  }
  EXPECT_EQ(GetPixel(100, 98), 0);
  EXPECT_EQ(GetPixel(201, 100), 0);
  EXPECT_EQ(GetPixel(99, 100), 0);
  Line(300, 100, 300, 150);  // steep: side by side
  EXPECT_EQ(GetPixel(299, 150), 12);
  EXPECT_EQ(GetPixel(301, 150), 12);
  EXPECT_EQ(GetPixel(300, 151), 0);
  SetLineStyle(SolidLn, 0, NormWidth);
  Line(400, 100, 500, 100);
  EXPECT_EQ(GetPixel(450, 100), 12);
  EXPECT_EQ(GetPixel(450, 101), 0);
}

TEST(Kernel, LinesOffTheScreenAreClipped) {
  Harness h;
  ClearDevice();
  SetColor(3);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(-1000, 240, 2000, 240);
  Line(320, -30000, 320, 30000);
  EXPECT_EQ(GetPixel(0, 240), 3);
  EXPECT_EQ(GetPixel(639, 240), 3);
  EXPECT_EQ(GetPixel(320, 0), 3);
  EXPECT_EQ(GetPixel(320, 479), 3);
}

TEST(Kernel, CentredBottomTextStartsWhereThePlacementRuleSays) {
  Harness h;
  ClearDevice();
  SetColor(14);
  SetTextStyle(DefaultFont, HorizDir, 2);
  SetTextJustify(CenterText, BottomText);
  // "I" is a full-height bar in the middle of its cell in this font; use a
  // block of 'X' columns instead: find the leftmost and rightmost set pixel.
  OutTextXY(320, 100, "XX");
  int left = 9999, right = -1, top = 9999, bottom = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (GetPixel(x, y) == 14) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // Two cells of 16 pixels from x = 320 - 16 = 304 to 335, rows 85..100.
  EXPECT_GE(left, 304);
  EXPECT_LE(right, 335);
  EXPECT_GE(top, 85);
  EXPECT_LE(bottom, 100);
  EXPECT_LT(left, 308);  // an X reaches near its cell's left edge
}

TEST(Kernel, TextJustificationsPlaceTheCell) {
  struct Case {
    int h, v, x0, y0;
  } cases[] = {{LeftText, TopText, 100, 50},
               {RightText, TopText, 100 - 24, 50},
               {CenterText, CenterText, 88, 46},
               {LeftText, BottomText, 100, 43}};
  for (const auto& c : cases) {
    Harness h;
    ClearDevice();
    SetColor(15);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetTextJustify(c.h, c.v);
    // 0xDB is blank in this font; draw a solid cell with a glyph we know:
    // the letter alef's first row is empty, so check bounds instead.
    OutTextXY(100, 50, "MMM");
    int left = 9999, top = 9999;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (GetPixel(x, y) == 15) {
          left = std::min(left, x);
          top = std::min(top, y);
        }
    EXPECT_GE(left, c.x0);
    EXPECT_LE(left, c.x0 + 1) << c.h << "," << c.v;
    EXPECT_GE(top, c.y0);
    EXPECT_LE(top, c.y0 + 1) << c.h << "," << c.v;
  }
}

TEST(Kernel, Bar3DDrawsOutlineDepthAndTop) {
  Harness h;
  ClearDevice();
  SetLineStyle(SolidLn, 0, NormWidth);
  SetColor(4);
  SetFillStyle(SolidFill, 14);
  Bar3D(100, 100, 200, 150, 10, TopOn);
  EXPECT_EQ(GetPixel(150, 125), 14);  // face
  EXPECT_EQ(GetPixel(100, 125), 4);   // front outline
  EXPECT_EQ(GetPixel(210, 120), 4);   // back edge
  EXPECT_EQ(GetPixel(150, 90), 4);    // top
  EXPECT_EQ(GetPixel(205, 95), 4);    // top right slant
  EXPECT_EQ(GetPixel(150, 95), 0);    // top face is not filled
}

TEST(Kernel, ArcsAndCirclesLieOnTheirRadius) {
  Harness h;
  ClearDevice();
  SetColor(12);
  SetLineStyle(SolidLn, 0, NormWidth);
  Arc(300, 300, 0, 180, 20);
  EXPECT_EQ(GetPixel(320, 300), 12);
  EXPECT_EQ(GetPixel(280, 300), 12);
  EXPECT_EQ(GetPixel(300, 280), 12);
  EXPECT_EQ(GetPixel(300, 320), 0);  // the lower half is not drawn
  Circle(100, 100, 10);
  EXPECT_EQ(GetPixel(100, 110), 12);
  EXPECT_EQ(GetPixel(90, 100), 12);
  EXPECT_EQ(GetPixel(100, 100), 0);
}

TEST(Kernel, ColourZeroShowsTheBackgroundAndCgaFoldsHighColours) {
  {
    Harness h;
    ClearDevice();
    std::vector<std::uint32_t> rgb;
    graph::to_rgb(rgb);
    EXPECT_EQ(rgb[0], 0x0000AAu);  // blue background after start-up
    SetColor(14);
    PutPixel(1, 0, 14);
    graph::to_rgb(rgb);
    EXPECT_EQ(rgb[1], 0xFFFF55u);
  }
  Harness h("", 0, graph::Display::CGA);
  for (int c = 4; c <= 15; ++c) {
    EXPECT_GE(graph::cga_color(c), 1) << c;
    EXPECT_LE(graph::cga_color(c), 3) << c;
  }
  SetColor(14);
  SetLineStyle(SolidLn, 0, NormWidth);
  Line(0, 5, 10, 5);
  EXPECT_EQ(GetPixel(5, 5), graph::cga_color(14));
  std::vector<std::uint32_t> rgb;
  graph::to_rgb(rgb);
  EXPECT_EQ(rgb[5 * 320 + 5], 0xFFFFFFu);
}

TEST(Kernel, TextEventCarriesStoredTextAsUnicode) {
  Harness h;
  SetColor(11);
  SetTextStyle(DefaultFont, HorizDir, 2);
  SetTextJustify(CenterText, BottomText);
  OutTextXY(10, 20, "3 םולש"_t + std::string(1, text::kPi) + std::string(1, text::kSquareRoot));
  auto t = h.texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "3 םולשπ√");
  EXPECT_EQ(t[0].color, 11);
  EXPECT_EQ(t[0].size, 2);
  EXPECT_EQ(t[0].hjust, "center");
  EXPECT_EQ(t[0].vjust, "bottom");
}

// Every drawing call tells a backend that the screen changed and where: a
// present that sends only the changed rectangle shows all it drew, and a
// call that draws nothing on the screen presents nothing.
TEST(Kernel, EveryDrawingCallMarksWhatItChanged) {
  struct Case {
    const char* name;
    void (*draw)();
    bool changes;
  } cases[] = {
      {"Line", [] { Line(10, 10, 200, 90); }, true},
      {"Bar", [] { Bar(30, 40, 90, 70); }, true},
      {"Bar3D", [] { Bar3D(100, 100, 160, 150, 10, TopOn); }, true},
      {"Circle", [] { Circle(300, 200, 40); }, true},
      {"Arc", [] { Arc(300, 200, 10, 100, 60); }, true},
      {"OutTextXY", [] { OutTextXY(320, 100, "םולש"_t); }, true},
      {"PutPixel", [] { PutPixel(5, 6, 12); }, true},
      {"ClearDevice", [] { ClearDevice(); }, true},
      {"Line off the screen", [] { Line(-50, -50, -10, -20); }, false},
      {"Bar off the screen", [] { Bar(700, 10, 800, 20); }, false},
      {"Text off the screen", [] { OutTextXY(2000, 100, "םולש"_t); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    SetColor(14);
    SetFillStyle(SolidFill, 14);
    SetLineStyle(SolidLn, 0, ThickWidth);
    // A picture to draw on, so that ClearDevice changes pixels too.
    SetFillStyle(SolidFill, 3);
    Bar(0, 0, GetMaxX(), GetMaxY());
    SetFillStyle(SolidFill, 14);
    graph::take_changed();
    const std::vector<std::uint8_t> before = graph::framebuffer().pixels;
    const std::uint64_t generation = graph::framebuffer().generation;
    c.draw();
    const auto& fb = graph::framebuffer();
    const graph::Rect r = graph::take_changed();
    EXPECT_EQ(fb.generation != generation, c.changes);
    int changed = 0, outside = 0;
    for (int y = 0; y < fb.height; ++y) {
      for (int x = 0; x < fb.width; ++x) {
        const auto i = static_cast<std::size_t>(y) * fb.width + x;
        if (fb.pixels[i] == before[i]) continue;
        ++changed;
        if (x < r.x0 || x >= r.x1 || y < r.y0 || y >= r.y1) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << "changed pixels outside the changed rectangle";
    EXPECT_EQ(changed > 0, c.changes);
  }
}

// Colour 0 shows anew everywhere when the background colour changes.
TEST(Kernel, ANewBackgroundColourMarksTheWholeScreen) {
  Harness h;
  graph::take_changed();
  const std::uint64_t generation = graph::framebuffer().generation;
  SetBkColor(4);
  const graph::Rect r = graph::take_changed();
  EXPECT_NE(graph::framebuffer().generation, generation);
  EXPECT_EQ(r.x0, 0);
  EXPECT_EQ(r.y0, 0);
  EXPECT_EQ(r.x1, graph::framebuffer().width);
  EXPECT_EQ(r.y1, graph::framebuffer().height);
}

}  // namespace
