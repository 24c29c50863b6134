// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/headless/png.h"

// The browser build has no libpng: png_stored.cpp writes its shots.
#ifndef GEODRILL_PNG_STORED

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>

#include "platform/output_file.h"

namespace backends::headless {

namespace {

void append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void no_flush(png_structp) {}

// libpng reports a failure by a long jump back into this function, so
// nothing here may own anything that needs a destructor.
bool encode(png_structp png, png_infop info, int w, int h, const png_color* palette, int colors,
            const std::uint8_t* pixels, std::vector<std::uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, append, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, colors);
  // Screens of a few flat colours: unfiltered rows compress best.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * w);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool write_png(const std::string& path, int w, int h, const std::vector<std::uint8_t>& pixels,
               const std::vector<std::uint32_t>& palette) {
  if (!png_input_valid(w, h, pixels, palette)) return false;
  std::vector<png_color> plte(palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i)
    plte[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
               static_cast<png_byte>(palette[i])};

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<std::uint8_t> out;
  bool ok = info && encode(png, info, w, h, plte.data(), static_cast<int>(plte.size()),
                           pixels.data(), &out);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) return false;

  // Not waiting on a pipe put where a shot goes (output_file.h).
  const int fd = plat::open_without_waiting(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!f) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace backends::headless

#endif  // GEODRILL_PNG_STORED
