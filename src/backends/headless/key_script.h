// SPDX-License-Identifier: GPL-2.0-or-later
// The headless key script: literal characters, <Named> keys, <ans>, <wrong>
// and <at N>.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backends::headless {

struct ScriptKey {
  enum Kind { Code, Answer, WrongAnswer } kind = Code;
  int code = 0;              // key event (kExtendedKey | scan for extended keys)
  std::optional<int> at_ms;  // pressed this long after the previous key was read
};

// Parses a script; on a malformed one returns nullopt and a message naming
// the bad piece. Line ends in the script are ignored: Enter is <Enter>.
std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view script, std::string& error);

}  // namespace backends::headless
