// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/runtime.h"

#include <charconv>
#include <cmath>

#include "platform/backend.h"
#include "platform/reset.h"

std::uint32_t RandSeed = 0;

// A 32-bit linear congruential step; the draw takes the high bits of
// seed * n, so a seed gives the same numbers on every platform.
std::int32_t Random(std::int32_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<std::int32_t>(
      (static_cast<std::uint64_t>(RandSeed) * static_cast<std::uint32_t>(n)) >> 32);
}

void Randomize() {
  RandSeed = plat::backend().clock_ms();
}

std::string IntToStr(std::int64_t v) {
  return std::to_string(v);
}

std::int32_t StrToInt(std::string_view s) {
  std::int64_t v = 0;
  bool neg = false;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') {
    neg = true;
    ++i;
  }
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > 0x7FFFFFFFLL) v = 0x80000000LL;  // saturate; answers hold seven digits
  }
  if (neg) v = -v;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  return static_cast<std::int32_t>(v);
}

std::int32_t RoundHalfAway(double v) {
  return static_cast<std::int32_t>(std::round(v));
}

namespace runtime {
void reset() {
  RandSeed = 0;
}
}  // namespace runtime

namespace {
const plat::ResetHook reset_hook(plat::Layer::Dos, &runtime::reset);
}  // namespace
