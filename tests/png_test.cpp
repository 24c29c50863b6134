// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "dos/crt.h"
#include "dos/graph.h"
#include "support/harness.h"

using testing_support::Harness;
namespace fs = std::filesystem;

namespace {

// Checks PNG files by their decoded pixels, so a file that is compressed differently still
// matches. One test draws a screen on each display, has the headless backend take a shot while a
// key is read, and compares the decoded file with the framebuffer. The other runs the icon tool
// into an empty folder and compares its output with the icons in the source tree.
struct Decoded {
  int width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
};

// Reads any PNG through libpng as RGB, with the header's depth and type.
bool decode(const fs::path& path, Decoded& out) {
  std::ifstream f(path, std::ios::binary);
  // Twenty-six bytes reach just past the two header fields wanted: signature 8, chunk length 4,
  // chunk type 4, width 4 and height 4 put the bit depth at offset 24 and the colour type at 25.
  // They are read raw because the RGB conversion below does not keep them.
  std::vector<char> head(26);
  if (!f.read(head.data(), 26)) return false;
  out.bit_depth = static_cast<unsigned char>(head[24]);
  out.color_type = static_cast<unsigned char>(head[25]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> buf(PNG_IMAGE_SIZE(image));
  // A row stride of 0 packs the rows without padding; dividing the buffer's size by 3 relies on
  // it.
  if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(buf.size() / 3);
  for (std::size_t i = 0; i < out.rgb.size(); ++i)
    out.rgb[i] =
        std::uint32_t{buf[3 * i]} << 16 | std::uint32_t{buf[3 * i + 1]} << 8 | buf[3 * i + 2];
  return true;
}

// One a process: two checkouts' tests may run side by side.
fs::path fresh_dir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  // Emptied first, so a file left by an earlier case or by a process with the same number cannot
  // pass for a new one.
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

TEST(Shots, DecodeToTheDisplayedFramebufferAsSmallPalettePngs) {
  const struct {
    graph::Display display;
    int bk;
  } cases[] = {{graph::Display::VGA, 1}, {graph::Display::EGA, 4}, {graph::Display::CGA, 1}};
  for (const auto& c : cases) {
    Harness h("", 0, c.display);
    // Every colour as a band, over a background that colour 0 shows.
    SetBkColor(c.bk);
    ClearDevice();
    for (int k = 1; k <= 15; ++k) {
      SetFillStyle(SolidFill, k);
      Bar(k * 16, 10, k * 16 + 15, 100);
    }
    SetColor(14);
    OutTextXY(20, 150, "shot");

    const fs::path dir = fresh_dir("geodrill-png-shots");
    backends::headless::Options o;
    o.keys = "x";
    o.shots_dir = dir.string();
    std::string error;
    auto shooter = backends::headless::HeadlessBackend::create(o, error);
    ASSERT_TRUE(shooter) << error;
    // Installed only after the drawing is done: reading the scripted x writes the shot, so the
    // framebuffer must already hold the whole picture.
    plat::install_backend(shooter.get());
    ReadKey();  // the shot is taken as the key is read

    std::vector<std::uint32_t> expected;
    graph::to_rgb(expected);
    const auto& fb = graph::framebuffer();
    Decoded png;
    ASSERT_TRUE(decode(dir / "shot-0001.png", png));
    EXPECT_EQ(png.width, fb.width);
    EXPECT_EQ(png.height, fb.height);
    EXPECT_EQ(png.rgb, expected);
    EXPECT_EQ(png.rgb[0], graph::palette_rgb(c.bk));  // colour 0 shows the background
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_PALETTE);
    // The bands alone cover 15 x 16 x 91 = 21840 pixels, at one byte each, so the file fits under
    // the limit only if its pixel data is compressed.
    EXPECT_LT(fs::file_size(dir / "shot-0001.png"), 8000u);
  }
}

TEST(Icons, TheCommittedIconsAreWhatTheToolDraws) {
  const fs::path out = fresh_dir("geodrill-png-icons");
  const std::string cmd = std::string("\"") + GEODRILL_MAKE_ICON + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The desktop's, then the page's.
  std::vector<std::pair<std::string, int>> icons;
  for (int s : {16, 32, 48, 64, 128, 256}) {
    icons.emplace_back(
        "hicolor/" + std::to_string(s) + "x" + std::to_string(s) + "/apps/geodrill.png", s);
  }
  for (const auto& [name, s] :
       {std::pair{"180.png", 180}, {"192.png", 192}, {"512.png", 512}, {"maskable-512.png", 512}}) {
    icons.emplace_back(std::string("web/") + name, s);
  }
  for (const auto& [rel, s] : icons) {
    Decoded drawn, committed;
    ASSERT_TRUE(decode(out / rel, drawn)) << rel;
    ASSERT_TRUE(decode(fs::path(GEODRILL_SOURCE_DIR) / "data/icons" / rel, committed)) << rel;
    EXPECT_EQ(drawn.width, s);
    EXPECT_EQ(drawn.height, s);
    EXPECT_EQ(drawn.rgb, committed.rgb) << rel << " differs from the tool's drawing";
  }
  // The scalable one, drawn as shapes from the same drawing.
  const std::string svg = "hicolor/scalable/apps/geodrill.svg";
  auto text = [](const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string drawn = text(out / svg);
  // A missing file reads as an empty string, and two missing files would compare equal; this makes
  // sure that something was drawn.
  EXPECT_NE(drawn.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
  EXPECT_EQ(drawn, text(fs::path(GEODRILL_SOURCE_DIR) / "data/icons" / svg))
      << svg << " differs from the tool's drawing";
}

}  // namespace
