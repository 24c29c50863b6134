// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/headless/png.h"

// The browser build has no libpng: png_stored.cpp writes its shots.
#ifndef GEODRILL_PNG_STORED

#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <type_traits>

#include "platform/error_line.h"
#include "platform/output_file.h"

namespace backends::headless {

namespace {

#define GEODRILL_STR2(x) #x
#define GEODRILL_STR(x) GEODRILL_STR2(x)
// The libpng the program was built with, by its shared object's name.
constexpr const char* kLibpng =
    "libpng" GEODRILL_STR(PNG_LIBPNG_VER_DLLNUM) ".so." GEODRILL_STR(PNG_LIBPNG_VER_SONUM);
#undef GEODRILL_STR
#undef GEODRILL_STR2

// libpng, loaded at the first shot: a run that takes none, as every
// pupil's, never maps it and its zlib (a sixth of a MiB of the window's
// memory at its title).
struct Libpng {
  decltype(&png_create_write_struct) create_write_struct;
  decltype(&png_create_info_struct) create_info_struct;
  decltype(&png_destroy_write_struct) destroy_write_struct;
  decltype(&png_set_longjmp_fn) set_longjmp_fn;
  decltype(&png_set_write_fn) set_write_fn;
  decltype(&png_get_io_ptr) get_io_ptr;
  decltype(&png_set_IHDR) set_IHDR;
  decltype(&png_set_PLTE) set_PLTE;
  decltype(&png_set_filter) set_filter;
  decltype(&png_set_compression_level) set_compression_level;
  decltype(&png_write_info) write_info;
  decltype(&png_write_row) write_row;
  decltype(&png_write_end) write_end;
};

const Libpng* libpng() {
  static const Libpng* loaded = []() -> const Libpng* {
    static Libpng lib;
    void* so = ::dlopen(kLibpng, RTLD_NOW | RTLD_LOCAL);
    bool found = so != nullptr;
    const auto get = [&](auto& fn, const char* name) {
      void* at = found ? ::dlsym(so, name) : nullptr;
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(at);
      found = found && at;
    };
    get(lib.create_write_struct, "png_create_write_struct");
    get(lib.create_info_struct, "png_create_info_struct");
    get(lib.destroy_write_struct, "png_destroy_write_struct");
    get(lib.set_longjmp_fn, "png_set_longjmp_fn");
    get(lib.set_write_fn, "png_set_write_fn");
    get(lib.get_io_ptr, "png_get_io_ptr");
    get(lib.set_IHDR, "png_set_IHDR");
    get(lib.set_PLTE, "png_set_PLTE");
    get(lib.set_filter, "png_set_filter");
    get(lib.set_compression_level, "png_set_compression_level");
    get(lib.write_info, "png_write_info");
    get(lib.write_row, "png_write_row");
    get(lib.write_end, "png_write_end");
    if (found) return &lib;
    const char* why = ::dlerror();
    plat::say_error(std::string("shots need ") + kLibpng +
                    (why ? std::string(": ") + why : std::string()));
    return nullptr;
  }();
  return loaded;
}

void append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(libpng()->get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void no_flush(png_structp) {}

// libpng reports a failure by a long jump back into this function, so
// nothing here may own anything that needs a destructor.
bool encode(const Libpng& lib, png_structp png, png_infop info, int w, int h,
            const png_color* palette, int colors, const std::uint8_t* pixels,
            std::vector<std::uint8_t>* out) {
  // (What png_jmpbuf says, through the library loaded.)
  if (setjmp(*lib.set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf)))) return false;
  lib.set_write_fn(png, out, append, no_flush);
  lib.set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  lib.set_PLTE(png, info, palette, colors);
  // Screens of a few flat colours: unfiltered rows compress best.
  lib.set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  lib.set_compression_level(png, 9);
  lib.write_info(png, info);
  for (int y = 0; y < h; ++y) lib.write_row(png, pixels + static_cast<std::size_t>(y) * w);
  lib.write_end(png, nullptr);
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

  const Libpng* lib = libpng();
  if (!lib) return false;
  png_structp png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = lib->create_info_struct(png);
  std::vector<std::uint8_t> out;
  bool ok = info && encode(*lib, png, info, w, h, plte.data(), static_cast<int>(plte.size()),
                           pixels.data(), &out);
  lib->destroy_write_struct(&png, info ? &info : nullptr);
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
