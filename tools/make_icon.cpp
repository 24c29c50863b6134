// SPDX-License-Identifier: GPL-2.0-or-later
// Draws geodrill's icon with the program's own graphics kernel, at every size
// the desktop asks for, each drawn at its own size so that it stays crisp:
// the coloured frames of the title screen around a blue field and a right
// triangle in the colours of the figures.
//
//   make_icon OUT_DIR              writes OUT_DIR/hicolor/NxN/apps/geodrill.png,
//                                  hicolor/scalable/apps/geodrill.svg and the
//                                  page's own in OUT_DIR/web
//   make_icon --source N FILE.cpp  writes the NxN icon as the window's
//                                  (backends/sdl/window_icon.h), for the build
//
// (`cmake --build build/release --target icons` rewrites data/icons.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "backends/headless/png.h"
#include "dos/graph.h"

namespace {

struct Size {
  int px;      // width and height
  int frames;  // title-screen frames around the field
  int frame_w;
  int stroke;  // width of the figure's lines
};
constexpr Size kSizes[] = {
    {16, 2, 1, 1}, {32, 3, 2, 1}, {48, 4, 2, 2}, {64, 6, 2, 3}, {128, 12, 2, 4}, {256, 12, 4, 7},
};

// The page's icons (an installed web app's, a phone's home screen): each
// drawn at its size, or, larger than the screen the kernel draws on, at
// half of it and doubled. A maskable one keeps the figure inside the circle
// a platform may cut it to (radius 0.4 of its side): the icon, a little over
// half of the side across, on the field's blue.
struct WebIcon {
  const char* name;
  Size drawn;
  int twice;  // 1 drawn as it is, 2 doubled
  int side;   // the whole icon's side (> the drawing's for a maskable one)
};
constexpr WebIcon kWebIcons[] = {
    {"180.png", {180, 12, 3, 5}, 1, 180},  // the apple-touch-icon
    {"192.png", {192, 12, 3, 5}, 1, 192},
    {"512.png", {256, 12, 4, 7}, 2, 512},
    {"maskable-512.png", {144, 12, 2, 4}, 2, 512},
};

// The title screen's frames run through colours 2 to 13 from the edge in;
// a smaller icon keeps some of them, spread over the same run, 13 innermost.
int frame_color(int i, int frames) {
  return frames == 1 ? 13 : 2 + (i * 11 + (frames - 1) / 2) / (frames - 1);
}

// The icon, drawn by a painter: the kernel's pixels (Kernel) or the same
// shapes as SVG (Svg), which stays crisp at any size.
template <typename Painter>
void draw(const Size& s, Painter& p) {
  p.clear(1);
  const int n = s.px;
  for (int i = 0; i < s.frames; ++i)
    p.bar(i * s.frame_w, i * s.frame_w, n - 1 - i * s.frame_w, n - 1 - i * s.frame_w,
          frame_color(i, s.frames));
  const int m = s.frames * s.frame_w;
  p.bar(m, m, n - 1 - m, n - 1 - m, 1);

  // The triangle: legs along the bottom and the left of the field, as bars
  // of the stroke's width; the long side as that many lines side by side,
  // so that it is as wide as the legs across.
  const int inner = n - 2 * m;
  const int pad = inner / 5;
  const int t = s.stroke;
  const int left = m + pad, right = n - 1 - m - pad;
  const int top = m + pad, bottom = n - 1 - m - pad;
  if (n >= 32) {
    // The right angle's mark, a second part of the figure.
    const int k = inner / 6, w = (t + 1) / 2;
    p.bar(left, bottom - k - w + 1, left + k, bottom - k, 13);
    p.bar(left + k - w + 1, bottom - k, left + k, bottom, 13);
  }
  p.bar(left, top, left + t - 1, bottom, 12);
  p.bar(left, bottom - t + 1, right, bottom, 12);
  for (int d = 0; d < t; ++d) p.line(right - d, bottom, left, top + d, 12);
}

struct Kernel {
  static void clear(int color) {
    SetBkColor(color);
    ClearDevice();
  }
  static void bar(int x1, int y1, int x2, int y2, int color) {
    SetFillStyle(SolidFill, color);
    Bar(x1, y1, x2, y2);
  }
  static void line(int x1, int y1, int x2, int y2, int color) {
    SetLineStyle(SolidLn, 0, NormWidth);
    SetColor(color);
    Line(x1, y1, x2, y2);
  }
};

// A pixel (x, y) is the square from (x, y) to (x + 1, y + 1): a bar covers
// its pixels whole, a line runs through their middles, one pixel wide.
struct Svg {
  explicit Svg(int px) : px_(px) {}
  void clear(int color) {
    text_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(px_) +
            "\" height=\"" + std::to_string(px_) + "\" viewBox=\"0 0 " + std::to_string(px_) + " " +
            std::to_string(px_) + "\">\n";
    bar(0, 0, px_ - 1, px_ - 1, color);
  }
  void bar(int x1, int y1, int x2, int y2, int color) {
    text_ += "<rect x=\"" + std::to_string(x1) + "\" y=\"" + std::to_string(y1) + "\" width=\"" +
             std::to_string(x2 - x1 + 1) + "\" height=\"" + std::to_string(y2 - y1 + 1) +
             "\" fill=\"" + rgb(color) + "\"/>\n";
  }
  void line(int x1, int y1, int x2, int y2, int color) {
    text_ += "<line x1=\"" + half(x1) + "\" y1=\"" + half(y1) + "\" x2=\"" + half(x2) + "\" y2=\"" +
             half(y2) + "\" stroke=\"" + rgb(color) +
             "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
  }
  std::string text() const { return text_ + "</svg>\n"; }

 private:
  static std::string half(int v) { return std::to_string(v) + ".5"; }
  static std::string rgb(int color) {
    std::uint32_t lut[256];
    graph::display_lut(lut);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", lut[color] & 0xFFFFFFu);
    return buf;
  }
  int px_;
  std::string text_;
};

void draw(const Size& s) {
  Kernel k;
  draw(s, k);
}

bool write_svg(const std::filesystem::path& out_dir) {
  const Size& s = kSizes[std::size(kSizes) - 1];  // the largest, with the most detail
  Svg svg(s.px);
  draw(s, svg);
  const auto dir = out_dir / "hicolor" / "scalable" / "apps";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return false;
  const std::string text = svg.text();
  std::FILE* f = std::fopen((dir / "geodrill.svg").c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

// The icon at one size as a C++ source: the palette and the pixels as
// the kernel drew them, for the window to set as its own.
bool write_source(const Size& s, const char* path) {
  const auto& fb = graph::framebuffer();
  std::uint32_t lut[256];
  graph::display_lut(lut);
  std::string out =
      "// Drawn by tools/make_icon.cpp at build time; not to be edited.\n"
      "#include \"backends/sdl/window_icon.h\"\n\n"
      "namespace {\nconstexpr std::uint32_t kPalette[16] = {";
  char buf[32];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(buf, sizeof buf, "%s0x%06X", i ? ", " : "", lut[i] & 0xFFFFFFu);
    out += buf;
  }
  out += "};\nconstexpr std::uint8_t kPixels[] = {";
  for (int y = 0; y < s.px; ++y) {
    out += "\n   ";
    for (int x = 0; x < s.px; ++x) {
      std::snprintf(buf, sizeof buf, " %d,", fb.pixels[static_cast<std::size_t>(y) * fb.width + x]);
      out += buf;
    }
  }
  std::snprintf(buf, sizeof buf, "%d", s.px);
  out += "\n};\n}  // namespace\n\nnamespace backends::sdl {\nconst WindowIcon kWindowIcon = {";
  out += std::string(buf) + ", kPalette, kPixels};\n}  // namespace backends::sdl\n";
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && written;
}

bool write_icon(const Size& s, const std::filesystem::path& out_dir) {
  const auto dir =
      out_dir / "hicolor" / (std::to_string(s.px) + "x" + std::to_string(s.px)) / "apps";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return false;
  const auto& fb = graph::framebuffer();
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < s.px; ++y)
    for (int x = 0; x < s.px; ++x)
      pixels.push_back(fb.pixels[static_cast<std::size_t>(y) * fb.width + x]);
  std::uint32_t lut[256];
  graph::display_lut(lut);
  const std::vector<std::uint32_t> palette(lut, lut + 16);
  return backends::headless::write_png((dir / "geodrill.png").string(), s.px, s.px, pixels,
                                       palette);
}

bool write_web_icon(const WebIcon& icon, const std::filesystem::path& out_dir) {
  const auto dir = out_dir / "web";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return false;
  const auto& fb = graph::framebuffer();
  const int drawn = icon.drawn.px * icon.twice;
  const int at = (icon.side - drawn) / 2;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(icon.side) * icon.side, 1);
  for (int y = 0; y < drawn; ++y)
    for (int x = 0; x < drawn; ++x)
      pixels[static_cast<std::size_t>(y + at) * icon.side + (x + at)] =
          fb.pixels[static_cast<std::size_t>(y / icon.twice) * fb.width + x / icon.twice];
  std::uint32_t lut[256];
  graph::display_lut(lut);
  const std::vector<std::uint32_t> palette(lut, lut + 16);
  return backends::headless::write_png((dir / icon.name).string(), icon.side, icon.side, pixels,
                                       palette);
}

}  // namespace

int main(int argc, char** argv) {
  const bool source = argc == 4 && std::strcmp(argv[1], "--source") == 0;
  if (argc != 2 && !source) {
    std::fprintf(stderr, "usage: make_icon OUT_DIR | make_icon --source N FILE.cpp\n");
    return 2;
  }
  int gd = VGA, gm = VGAHi;
  InitGraph(gd, gm, "");
  if (source) {
    const int px = std::atoi(argv[2]);
    for (const Size& s : kSizes) {
      if (s.px != px) continue;
      draw(s);
      if (write_source(s, argv[3])) return 0;
      std::fprintf(stderr, "make_icon: cannot write %s\n", argv[3]);
      return 1;
    }
    std::fprintf(stderr, "make_icon: no %s pixel icon is drawn\n", argv[2]);
    return 2;
  }
  for (const Size& s : kSizes) {
    draw(s);
    if (!write_icon(s, argv[1])) {
      std::fprintf(stderr, "make_icon: cannot write the %dx%d icon under %s\n", s.px, s.px,
                   argv[1]);
      return 1;
    }
  }
  for (const WebIcon& icon : kWebIcons) {
    draw(icon.drawn);
    if (!write_web_icon(icon, argv[1])) {
      std::fprintf(stderr, "make_icon: cannot write the page's icon %s under %s\n", icon.name,
                   argv[1]);
      return 1;
    }
  }
  if (!write_svg(argv[1])) {
    std::fprintf(stderr, "make_icon: cannot write the scalable icon under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
