// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz targets hold their parsers to. A broken rule stops the run
// at once, so the fuzzer keeps the input that broke it.
#pragma once

#include <string>

namespace fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The one-line rule of every error line: not empty, no line end, no control
// byte.
inline void check_line(const std::string& line) {
  check(!line.empty());
  for (char c : line) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

}  // namespace fuzz
