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

// A key script read as the run goes: checked whole when it is loaded, its
// keys then made one at a time, so that a long script holds its text only.
// Line ends in the script are ignored: Enter is <Enter>.
class KeyScript {
 public:
  // Checks the whole script; false and a message naming its first bad piece.
  bool load(std::string script, std::string& error);
  // Is every key taken?
  bool done() const { return !next_; }
  // The next key; done() must be false.
  const ScriptKey& peek() const { return *next_; }
  // Takes the next key; done() must be false.
  ScriptKey take();

 private:
  std::string text_;
  std::size_t pos_ = 0;  // where the key after next_ begins
  std::optional<ScriptKey> next_;
};

// Every key of a script at once; on a malformed one returns nullopt and
// the message load() gives.
std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view script, std::string& error);

}  // namespace backends::headless
