// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/cp862.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/utf8.h"

namespace cp862 {

namespace {

bool is_hebrew(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 && b <= 0x9A;
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_latin(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == kPi;
}
bool is_ltr(char c) {
  return is_digit(c) || is_latin(c);
}

// Signs between two left-to-right characters that stay inside their run: any
// between Latin letters ("ENTER KEY"), one separator inside a number (3.5).
bool joins(char before, std::string_view between, char after) {
  if (is_digit(before) && is_digit(after))
    return between.size() == 1 &&
           std::string_view(".,:/+-").find(between[0]) != std::string_view::npos;
  return is_latin(before) && is_latin(after);
}

char mirrored(char c) {
  switch (c) {
    case '(':
      return ')';
    case ')':
      return '(';
    case '<':
      return '>';
    case '>':
      return '<';
    case '[':
      return ']';
    case ']':
      return '[';
    case '{':
      return '}';
    case '}':
      return '{';
    default:
      return c;
  }
}

// The bytes of a line cut into runs and the runs turned round: a
// left-to-right run of letters and digits is one piece and keeps its order;
// every other byte, a Hebrew letter or a sign, is a piece of its own,
// mirrored. The same cut reads a visual line logically and lays a logical
// one out visually.
std::vector<std::string> turned_runs(std::string_view stored) {
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < stored.size()) {
    if (!is_ltr(stored[i])) {
      pieces.emplace_back(1, mirrored(stored[i]));
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    for (;;) {
      if (j < stored.size() && is_ltr(stored[j])) {
        ++j;
        continue;
      }
      std::size_t k = j;
      while (k < stored.size() && !is_ltr(stored[k]) && !is_hebrew(stored[k])) ++k;
      if (k > j && k < stored.size() && is_ltr(stored[k]) &&
          joins(stored[j - 1], stored.substr(j, k - j), stored[k])) {
        j = k + 1;
        continue;
      }
      break;
    }
    pieces.emplace_back(stored.substr(i, j - i));
    i = j;
  }
  std::reverse(pieces.begin(), pieces.end());
  return pieces;
}

}  // namespace

std::string to_utf8(std::string_view stored) {
  std::string out;
  auto put = [&](std::uint32_t cp) { utf8::append(out, cp); };
  for (char ch : stored) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0x9A)
      put(0x05D0 + (b - 0x80));
    else if (ch == kPi)
      put(0x03C0);
    else if (ch == kSquareRoot)
      put(0x221A);
    else if (b < 0x80)
      put(b);
    else
      put(0xFFFD);
  }
  return out;
}

std::string to_logical_utf8(std::string_view stored) {
  std::string out;
  for (const auto& p : turned_runs(stored)) out += to_utf8(p);
  return out;
}

std::string from_logical_utf8(std::string_view utf8) {
  std::string logical;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    std::uint32_t cp = len == 1 ? b : b & (0x7Fu >> len);
    for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    i += len;
    if (cp >= 0x20 && cp < 0x7F)
      logical += static_cast<char>(cp);
    else if (cp >= 0x05D0 && cp <= 0x05EA)
      logical += static_cast<char>(0x80 + (cp - 0x05D0));
    else if (cp == 0x03C0)
      logical += kPi;
    else if (cp == 0x221A)
      logical += kSquareRoot;
    else if (cp == 0x05F4)
      logical += '"';
    else
      logical += '?';
  }
  std::string out;
  for (const auto& p : turned_runs(logical)) out += p;
  return out;
}

}  // namespace cp862
