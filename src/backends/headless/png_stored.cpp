// SPDX-License-Identifier: GPL-2.0-or-later
// The shots of a build without libpng (the browser build's node twin): the
// same 8-bit palette PNG as png.cpp, its rows in uncompressed deflate blocks.
#ifdef GEODRILL_PNG_STORED

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "backends/headless/png.h"
#include "platform/output_file.h"

namespace backends::headless {

namespace {

// Builds the whole PNG in memory, then writes it to the path. write_png checks its input, puts the
// rows into one raw buffer, has stored wrap that in a zlib stream, and passes header, palette and
// data to chunk, which frames each with its length and a checksum from crc32. Calls share nothing
// but crc32's table, filled on first use.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}

// The length counts the data alone but the CRC covers type and data, so start is taken after the
// length is in. Empty data, as for IEND, still gives a CRC over the four type bytes.
void chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
std::vector<std::uint8_t> stored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t c : raw) {
    // Adler-32 of the uncompressed bytes; reducing at each step keeps both sums far from overflow.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  std::size_t off = 0;
  do {
    // A stored block's length has 16 bits: 70000 raw bytes become blocks of 65535 and 4465, and
    // only the second is flagged last.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - off);
    const bool last = off + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    // The length goes low byte first, then its complement: 4465 (0x1171) is written 71 11 8E EE.
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(off),
             raw.begin() + static_cast<std::ptrdiff_t>(off + n));
    off += n;
  } while (off < raw.size());
  // Unlike the block lengths, the checksum goes high byte first.
  put32(z, (b << 16) | a);
  return z;
}

}  // namespace

bool write_png(const std::string& path, int w, int h, const std::vector<std::uint8_t>& pixels,
               const std::vector<std::uint32_t>& palette) {
  if (!png_input_valid(w, h, pixels, palette)) return false;

  std::vector<std::uint8_t> raw;  // each row after its filter byte 0 (none)
  raw.reserve(static_cast<std::size_t>(h) * (w + 1));
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(y) * w;
    raw.insert(raw.end(), row, row + w);
  }
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(w));
  put32(ihdr, static_cast<std::uint32_t>(h));
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices
  std::vector<std::uint8_t> plte;
  for (std::uint32_t c : palette) {
    plte.push_back(static_cast<std::uint8_t>(c >> 16));
    plte.push_back(static_cast<std::uint8_t>(c >> 8));
    plte.push_back(static_cast<std::uint8_t>(c));
  }
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  chunk(out, "IHDR", ihdr);
  chunk(out, "PLTE", plte);
  chunk(out, "IDAT", stored(raw));
  chunk(out, "IEND", {});

  // Not waiting on a pipe put where a shot goes (output_file.h).
  const int fd = plat::open_without_waiting(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!f) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose flushes what is still buffered, so a full disk may show only here; it runs even after a
  // short write, to release the file.
  return std::fclose(f) == 0 && ok;
}

}  // namespace backends::headless

#endif  // GEODRILL_PNG_STORED
