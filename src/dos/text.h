// SPDX-License-Identifier: GPL-2.0-or-later
// Screen texts. They are code-page-862 bytes in visual order; in the source
// they are written as UTF-8 Hebrew in that same visual order and converted
// at compile time:  ST = ".תולעמ "_t + STI1;
// A character the font does not have is a compile error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/cp862.h"

namespace text {

using cp862::kPi;
using cp862::kSquareRoot;

template <std::size_t N>
struct Utf8Literal {
  char s[N];
  consteval Utf8Literal(const char (&a)[N]) {  // NOLINT: literal operator
    for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
  }
};

// Not constexpr: a conversion that reaches it is no constant, and the
// compiler's error names it.
inline void character_outside_the_font() {}

template <std::size_t N>
struct Cp862Bytes {
  char data[N] = {};
  std::size_t len = 0;
};

// U+05D0..U+05EA -> 0x80..0x9A, U+03C0 -> 0x14, U+221A -> 0xFB,
// U+05F4 (gershayim) -> '"', printable ASCII as itself.
template <std::size_t N>
consteval Cp862Bytes<N> to_cp862(const Utf8Literal<N>& lit) {
  Cp862Bytes<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {
    unsigned char c = static_cast<unsigned char>(lit.s[i]);
    unsigned cp = 0;
    if (c < 0x80) {
      cp = c;
      i += 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(lit.s[i + 1]) & 0x3Fu);
      i += 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(lit.s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(lit.s[i + 2]) & 0x3Fu);
      i += 3;
    } else {
      character_outside_the_font();
    }
    char b = 0;
    if (cp >= 0x20 && cp < 0x7F)
      b = static_cast<char>(cp);
    else if (cp >= 0x05D0 && cp <= 0x05EA)
      b = static_cast<char>(0x80 + (cp - 0x05D0));
    else if (cp == 0x03C0)
      b = kPi;
    else if (cp == 0x221A)
      b = kSquareRoot;
    else if (cp == 0x05F4)
      b = '"';
    else
      character_outside_the_font();
    out.data[out.len++] = b;
  }
  return out;
}

template <Utf8Literal L>
struct Stored {
  static constexpr Cp862Bytes<sizeof(L.s)> value = to_cp862(L);
};

// Stored bytes back to UTF-8, for the trace and for messages.
using cp862::to_utf8;

}  // namespace text

template <text::Utf8Literal L>
std::string operator""_t() {
  return std::string(text::Stored<L>::value.data, text::Stored<L>::value.len);
}
