// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/headless/shot_name.h"

#include <cstdio>

namespace backends::headless {

namespace {
// Makes and recognises numbered shot names; the two functions must agree on the form.
constexpr std::string_view kHead = "shot-", kTail = ".png";
}

std::string shot_name(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "shot-%04d.png", n);
  return name;
}

bool is_shot_name(std::string_view name) {
  // Four digits at least, and more are accepted, as shot_name only pads: 10000 gives
  // shot-10000.png. This also keeps the length subtraction below from wrapping.
  if (name.size() < kHead.size() + 4 + kTail.size()) return false;
  if (name.substr(0, kHead.size()) != kHead || name.substr(name.size() - kTail.size()) != kTail)
    return false;
  const std::string_view digits =
      name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace backends::headless
