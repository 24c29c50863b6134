// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/widen_row.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Guards every vector routine below. The target attributes and the processor check are GCC and
// Clang extensions, so elsewhere only the scalar loops are built.
#define GEODRILL_WIDEN_SSSE3 1
#endif

namespace backends::sdl {

namespace {

// The vector paths fall back on this for blocks and tails they cannot take. It reads the full
// 256-entry table, so any byte is a legal colour. At scale 3, the pixels 5, 2 become lut[5] three
// times, then lut[2] three times.
void widen_scalar(const std::uint8_t* src, int n, const std::uint32_t lut[256], int scale,
                  std::uint32_t* out) {
  if (scale == 1) {
    for (int x = 0; x < n; ++x) out[x] = lut[src[x]];
    return;
  }
  for (int x = 0; x < n; ++x) {
    const std::uint32_t v = lut[src[x]];
    for (int k = 0; k < scale; ++k) *out++ = v;
  }
}

#ifdef GEODRILL_WIDEN_SSSE3
// The framebuffer holds colours 0..15: sixteen at a time go through the
// table as four byte lookups (one per byte of the window's pixel), then are
// woven into pixels and repeated across. `stream`: at scale 1, into an
// aligned row past the caches.
template <int scale, bool stream = false>
__attribute__((target("ssse3"))) void widen_ssse3(const std::uint8_t* src, int n,
                                                  const std::uint32_t lut[256],
                                                  const std::uint8_t (&plane)[4][16],
                                                  std::uint32_t* out) {
  // These aligned loads fault unless each row of `plane` starts on a 16-byte boundary.
  const __m128i p0 = _mm_load_si128(reinterpret_cast<const __m128i*>(plane[0]));
  const __m128i p1 = _mm_load_si128(reinterpret_cast<const __m128i*>(plane[1]));
  const __m128i p2 = _mm_load_si128(reinterpret_cast<const __m128i*>(plane[2]));
  const __m128i p3 = _mm_load_si128(reinterpret_cast<const __m128i*>(plane[3]));
  const __m128i high = _mm_set1_epi8(static_cast<char>(0xF0));
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m128i idx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    // The byte shuffle looks only at an index's low four bits and its top bit, so colour 0x12
    // would come out as colour 2. A block passes only when all sixteen high nibbles are zero,
    // which sets all sixteen mask bits.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(idx, high), _mm_setzero_si128())) !=
        0xFFFF) {
      widen_scalar(src + x, 16, lut, scale, out);
      // Sixteen whole pixels were written, 64 bytes at scale 1, so a streamed row is still aligned
      // for the next block.
      out += std::ptrdiff_t{16} * scale;
      continue;
    }
    const __m128i b0 = _mm_shuffle_epi8(p0, idx), b1 = _mm_shuffle_epi8(p1, idx);
    const __m128i b2 = _mm_shuffle_epi8(p2, idx), b3 = _mm_shuffle_epi8(p3, idx);
    // Pairing bytes 0 with 1 and 2 with 3, then joining the pairs, puts each pixel's four bytes in
    // memory order. px[0] holds pixels 0-3 and px[3] pixels 12-15.
    const __m128i lo01 = _mm_unpacklo_epi8(b0, b1), hi01 = _mm_unpackhi_epi8(b0, b1);
    const __m128i lo23 = _mm_unpacklo_epi8(b2, b3), hi23 = _mm_unpackhi_epi8(b2, b3);
    const __m128i px[4] = {_mm_unpacklo_epi16(lo01, lo23), _mm_unpackhi_epi16(lo01, lo23),
                           _mm_unpacklo_epi16(hi01, hi23), _mm_unpackhi_epi16(hi01, hi23)};
    auto* o = reinterpret_cast<__m128i*>(out);
    for (const __m128i& v : px) {
      if constexpr (scale == 1 && stream) {
        // Faults if `out` is not aligned to 16 bytes; widen_stream steps up to such an address
        // first.
        _mm_stream_si128(o++, v);
      } else if constexpr (scale == 1) {
        _mm_storeu_si128(o++, v);
      } else if constexpr (scale == 2) {
        _mm_storeu_si128(o++, _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(o++, _mm_unpackhi_epi32(v, v));
      } else if constexpr (scale == 3) {
        // Each two bits of the constant pick a source pixel, lowest bits first: 0x40 is 01 00 00
        // 00, hence 0 0 0 1.
        _mm_storeu_si128(o++, _mm_shuffle_epi32(v, 0x40));  // 0 0 0 1
        _mm_storeu_si128(o++, _mm_shuffle_epi32(v, 0xA5));  // 1 1 2 2
        _mm_storeu_si128(o++, _mm_shuffle_epi32(v, 0xFE));  // 2 3 3 3
      } else {
        // Four copies of each pixel. This branch takes every scale other than 1 to 3, but its
        // output fits only scale 4, so do not instantiate it for more.
        _mm_storeu_si128(o++, _mm_shuffle_epi32(v, 0x00));
        _mm_storeu_si128(o++, _mm_shuffle_epi32(v, 0x55));
        _mm_storeu_si128(o++, _mm_shuffle_epi32(v, 0xAA));
        _mm_storeu_si128(o++, _mm_shuffle_epi32(v, 0xFF));
      }
    }
    out += std::ptrdiff_t{16} * scale;
  }
  // The last n % 16 pixels: with n = 20, one block and then four here.
  widen_scalar(src + x, n - x, lut, scale, out);
}

// The same at scale 1 with twice the width: 32 pixels a step into a row
// aligned to 32 bytes, past the caches. The lookups and the weaving work in
// each half apart, so the halves' pixels are put back in order at the end.
__attribute__((target("avx2"))) void widen_avx2_stream(const std::uint8_t* src, int n,
                                                       const std::uint32_t lut[256],
                                                       const std::uint8_t (&plane)[4][16],
                                                       std::uint32_t* out) {
  // The 256-bit shuffle looks up each half's indices in that same half of the table.
  __m256i p[4];  // each table in both halves
  for (int b = 0; b < 4; ++b)
    p[b] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(plane[b])));
  const __m256i p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
  const __m256i high = _mm256_set1_epi8(static_cast<char>(0xF0));
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
    // All 32 mask bits set read as the int -1.
    if (_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_and_si256(idx, high), _mm256_setzero_si256())) != -1) {
      widen_scalar(src + x, 32, lut, 1, out + x);
      continue;
    }
    const __m256i b0 = _mm256_shuffle_epi8(p0, idx), b1 = _mm256_shuffle_epi8(p1, idx);
    const __m256i b2 = _mm256_shuffle_epi8(p2, idx), b3 = _mm256_shuffle_epi8(p3, idx);
    const __m256i lo01 = _mm256_unpacklo_epi8(b0, b1), hi01 = _mm256_unpackhi_epi8(b0, b1);
    const __m256i lo23 = _mm256_unpacklo_epi8(b2, b3), hi23 = _mm256_unpackhi_epi8(b2, b3);
    // Pixels 0-3 and 16-19, 4-7 and 20-23, 8-11 and 24-27, 12-15 and 28-31.
    const __m256i q0 = _mm256_unpacklo_epi16(lo01, lo23), q1 = _mm256_unpackhi_epi16(lo01, lo23);
    const __m256i q2 = _mm256_unpacklo_epi16(hi01, hi23), q3 = _mm256_unpackhi_epi16(hi01, hi23);
    auto* o = reinterpret_cast<__m256i*>(out + x);
    // 0x20 joins the low halves of its two inputs and 0x31 the high ones, so the four stores hold
    // pixels 0-7, 8-15, 16-23 and 24-31.
    _mm256_stream_si256(o, _mm256_permute2x128_si256(q0, q1, 0x20));
    _mm256_stream_si256(o + 1, _mm256_permute2x128_si256(q2, q3, 0x20));
    _mm256_stream_si256(o + 2, _mm256_permute2x128_si256(q0, q1, 0x31));
    _mm256_stream_si256(o + 3, _mm256_permute2x128_si256(q2, q3, 0x31));
  }
  // Up to 31 pixels are left: one more block of 16 if there are enough, the rest by the scalar
  // loop.
  widen_ssse3<1, true>(src + x, n - x, lut, plane, out + x);
}

#endif

#ifdef GEODRILL_WIDEN_SSSE3
// `dst` must be aligned to 16 bytes; `src` need not be.
__attribute__((target("sse2"))) void copy_stream(std::uint32_t* dst, const std::uint32_t* src,
                                                 int n) {
  int x = 0;
  auto* d = reinterpret_cast<__m128i*>(dst);
  for (; x + 16 <= n; x += 16, d += 4, src += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
    _mm_stream_si128(d, a);
    _mm_stream_si128(d + 1, b);
    _mm_stream_si128(d + 2, c);
    _mm_stream_si128(d + 3, e);
  }
  // `src` has moved along with the blocks while `dst` has not, so only `dst` takes the offset x.
  std::memcpy(dst + x, src, sizeof(std::uint32_t) * static_cast<std::size_t>(n - x));
}

// Streamed stores are weakly ordered; the fence puts them ahead of any store that follows.
__attribute__((target("sse2"))) void store_fence() {
  _mm_sfence();
}
#endif

}  // namespace

// Streams when the destination allows it, otherwise copies plainly. The rows must not overlap, and
// copy_rows_done belongs after the last one.
void copy_row(std::uint32_t* dst, const std::uint32_t* src, int n) {
#ifdef GEODRILL_WIDEN_SSSE3
  if (reinterpret_cast<std::uintptr_t>(dst) % 16 == 0) {
    copy_stream(dst, src, n);
    return;
  }
#endif
  std::memcpy(dst, src, sizeof(std::uint32_t) * static_cast<std::size_t>(n));
}

// Called once after a batch of rows from copy_row or widen_stream, neither of which fences its own
// stores.
void copy_rows_done() {
#ifdef GEODRILL_WIDEN_SSSE3
  store_fence();
#endif
}

Simd simd_here() {
#ifdef GEODRILL_WIDEN_SSSE3
  // Asked of the processor once, best set first.
  static const Simd kHere = __builtin_cpu_supports("avx2")    ? Simd::avx2
                            : __builtin_cpu_supports("ssse3") ? Simd::ssse3
                                                              : Simd::none;  // for good
  return kHere;
#else
  return Simd::none;
#endif
}

// Keeps the pointer to `lut`, so the table must outlive this object. The first sixteen colours are
// also copied into plane_: if the table changes, build a new widener, or the vector paths go on
// drawing the old colours. std::min needs the Simd values to rise from none to avx2.
RowWidener::RowWidener(const std::uint32_t lut[256], Simd most)
    : lut_(lut), simd_(std::min(most, simd_here())) {
  // Splits each colour by byte: lut[3] = 0x00AABBCC gives plane_[0][3] = 0xCC, plane_[1][3] =
  // 0xBB, plane_[2][3] = 0xAA and plane_[3][3] = 0.
  for (int c = 0; c < 16; ++c)
    for (int b = 0; b < 4; ++b) plane_[b][c] = static_cast<std::uint8_t>(lut[c] >> (8 * b));
}

void RowWidener::widen_stream(const std::uint8_t* src, int n, std::uint32_t* out) const {
  const std::uint32_t* lut = lut_;
#ifdef GEODRILL_WIDEN_SSSE3
  if (simd_ != Simd::none) {
    // Up to the first pixel that starts 16 (or 32) bytes: streamed stores
    // are whole aligned blocks.
    const bool wide = simd_ == Simd::avx2;
    const std::uintptr_t align = wide ? 32 : 16;
    // With `out` 12 bytes past a 32-byte boundary, lead is 1 for 16-byte blocks and 5 for 32-byte
    // ones. A row that ends sooner is done wholly by the scalar loop.
    int lead = 0;
    while (lead < n && (reinterpret_cast<std::uintptr_t>(out + lead) % align) != 0) ++lead;
    widen_scalar(src, lead, lut, 1, out);
    if (wide) {
      widen_avx2_stream(src + lead, n - lead, lut, plane_, out + lead);
    } else {
      widen_ssse3<1, true>(src + lead, n - lead, lut, plane_, out + lead);
    }
    return;
  }
#endif
  widen_scalar(src, n, lut, 1, out);
}

// Finds the framebuffer pixels [first, last) whose widened colours differ from `shown`, which
// holds n * scale window pixels. When nothing differs, or n is 0, it returns false and leaves both
// untouched. `scale` must be at least 1.
bool RowWidener::changed_span(const std::uint8_t* src, int n, int scale, const std::uint32_t* shown,
                              int& first, int& last) const {
  const std::uint32_t* lut = lut_;
  // Widened a piece at a time beside the row shown, which memcmp compares
  // fast, then the piece that differs pixel by pixel. The pieces start small
  // and grow: a row that differs at all mostly differs at its ends.
  constexpr int kPiece = 256;  // window pixels
  std::uint32_t piece[kPiece];
  // Counted in framebuffer pixels: at scale 3, pieces grow from 5 to at most 85, which fills 255
  // of the 256 window pixels.
  const int most = std::max(1, kPiece / scale);
  const int least = std::max(1, 16 / scale);
  const auto pixel_differs = [&](int x) {
    for (int j = 0; j < scale; ++j)
      if (shown[static_cast<std::ptrdiff_t>(x) * scale + j] != lut[src[x]]) return true;
    return false;
  };
  const auto differs = [&](int x0, int k) {
    // Here even one widened pixel would overrun `piece`, so the colours are compared in place.
    if (scale > kPiece) {
      for (int x = x0; x < x0 + k; ++x)
        if (pixel_differs(x)) return true;
      return false;
    }
    widen(src + x0, k, scale, piece);
    return std::memcmp(piece, shown + static_cast<std::ptrdiff_t>(x0) * scale,
                       sizeof(std::uint32_t) * static_cast<std::size_t>(k) * scale) != 0;
  };
  int lo = 0;
  // Stops with lo at the start of the first piece that differs, so the pixel search after it must
  // find a difference. If only pixel 100 of 640 changed at scale 1, the pieces [0, 16) and [16,
  // 48) match, [48, 112) does not, and lo walks from 48 to 100.
  for (int k = least; lo < n; k = std::min(most, 2 * k)) {
    const int m = std::min(k, n - lo);
    if (differs(lo, m)) break;
    lo += m;
  }
  if (lo >= n) return false;
  while (!pixel_differs(lo)) ++lo;
  int hi = n;  // the pixels [hi, n) show already
  // The same from the right, never past lo, which is known to differ. In that example hi drops
  // from 640 to 144 in growing pieces, then to 101, giving [100, 101).
  for (int k = least; hi - 1 > lo; k = std::min(most, 2 * k)) {
    const int m = std::min(k, hi - 1 - lo);
    if (differs(hi - m, m)) break;
    hi -= m;
  }
  while (!pixel_differs(hi - 1)) --hi;
  first = lo;
  last = hi;
  return true;
}

// Uses unaligned stores, so `out` may start at any pixel and no fence is needed. An AVX2 machine
// takes the SSSE3 routines here too.
void RowWidener::widen(const std::uint8_t* src, int n, int scale, std::uint32_t* out) const {
  const std::uint32_t* lut = lut_;
#ifdef GEODRILL_WIDEN_SSSE3
  if (simd_ != Simd::none) {
    switch (scale) {
      case 1:
        return widen_ssse3<1>(src, n, lut, plane_, out);
      case 2:
        return widen_ssse3<2>(src, n, lut, plane_, out);
      case 3:
        return widen_ssse3<3>(src, n, lut, plane_, out);
      case 4:
        return widen_ssse3<4>(src, n, lut, plane_, out);
      default:
        break;
    }
  }
#endif
  widen_scalar(src, n, lut, scale, out);
}

// Splits the colour table anew at each call; for many rows through one table, keep a RowWidener.
void widen_row(const std::uint8_t* src, int n, const std::uint32_t lut[256], int scale,
               std::uint32_t* out) {
  RowWidener(lut).widen(src, n, scale, out);
}

}  // namespace backends::sdl
