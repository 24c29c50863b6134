// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds any bytes to the headless key script's parser. A script it takes
// holds key codes the backend can hand over and delays that are not
// negative; one it refuses gets one line that echoes nothing raw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "backends/headless/key_script.h"
#include "check.h"
#include "platform/backend.h"

using fuzz::check;
using fuzz::check_line;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto keys = backends::headless::parse_key_script(script, error);
  if (!keys) {
    check_line(error);
    return 0;
  }
  check(keys->size() <= size);
  for (const auto& k : *keys) {
    if (k.kind == backends::headless::ScriptKey::Code) {
      const int scan = k.code & ~plat::kExtendedKey;
      check(k.code >= 1 && (k.code <= 255 || (k.code & plat::kExtendedKey) != 0));
      check(scan >= 1 && scan <= 255);
    }
    if (k.at_ms) check(*k.at_ms >= 0);
  }
  return 0;
}
