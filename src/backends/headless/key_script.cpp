// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/headless/key_script.h"

#include <cctype>
#include <charconv>

#include "platform/backend.h"
#include "platform/shown.h"

namespace backends::headless {

namespace {

std::optional<int> named_key(std::string_view n) {
  struct Named {
    const char* name;
    int code;
  };
  static const Named kNames[] = {
      {"Esc", 27},
      {"Enter", 13},
      {"Tab", 9},
      {"Backspace", 8},
      {"Space", 32},
      {"Left", plat::kExtendedKey | 75},
      {"Right", plat::kExtendedKey | 77},
      {"Up", plat::kExtendedKey | 72},
      {"Down", plat::kExtendedKey | 80},
      {"Home", plat::kExtendedKey | 71},
      {"End", plat::kExtendedKey | 79},
      {"PgUp", plat::kExtendedKey | 73},
      {"PgDn", plat::kExtendedKey | 81},
  };
  for (const auto& k : kNames)
    if (n == k.name) return k.code;
  if (n.size() >= 2 && n[0] == 'F') {
    int f = 0;
    auto r = std::from_chars(n.data() + 1, n.data() + n.size(), f);
    if (r.ec == std::errc() && r.ptr == n.data() + n.size() && f >= 1 && f <= 10)
      return plat::kExtendedKey | (58 + f);  // F1 is scan code 59
  }
  return std::nullopt;
}

enum class Step { Key, End, Bad };

// The key that begins at s[i] (after line ends and its <at N>), i moved past
// it; End at the end of the script; Bad and the message for a bad piece.
Step read_key(std::string_view s, std::size_t& i, ScriptKey& k, std::string& error) {
  std::optional<int> at;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    k = ScriptKey{};
    if (c == '<') {
      const std::size_t close = s.find('>', i + 1);
      if (close == std::string_view::npos) {
        error = "unclosed '<' in key script at offset " + std::to_string(i);
        return Step::Bad;
      }
      const std::string_view name = s.substr(i + 1, close - i - 1);
      i = close + 1;
      if (name.substr(0, 3) == "at ") {
        const std::string_view num = name.substr(3);
        int ms = 0;
        auto r = std::from_chars(num.data(), num.data() + num.size(), ms);
        if (r.ec != std::errc() || r.ptr != num.data() + num.size() || ms < 0) {
          error = "bad delay <" + plat::shown(name) + "> in key script";
          return Step::Bad;
        }
        at = ms;
        continue;
      }
      if (name == "ans") {
        k.kind = ScriptKey::Answer;
      } else if (name == "wrong") {
        k.kind = ScriptKey::WrongAnswer;
      } else if (auto code = named_key(name)) {
        k.code = *code;
      } else {
        error = "unknown key <" + plat::shown(name) + "> in key script";
        return Step::Bad;
      }
    } else if (c == '\0') {
      // No key reads as 0: that is the first half of an extended key's two.
      error = "a NUL byte in the key script at offset " + std::to_string(i) + " is no key";
      return Step::Bad;
    } else {
      k.code = static_cast<unsigned char>(c);
      ++i;
    }
    k.at_ms = at;
    return Step::Key;
  }
  if (at) {
    error = "<at " + std::to_string(*at) + "> at the end of the key script has no key";
    return Step::Bad;
  }
  return Step::End;
}

}  // namespace

bool KeyScript::load(std::string script, std::string& error) {
  text_ = std::move(script);
  next_.reset();
  ScriptKey k;
  Step step = Step::Key;
  for (std::size_t i = 0; step == Step::Key;) step = read_key(text_, i, k, error);
  if (step == Step::Bad) {
    text_.clear();
    return false;
  }
  pos_ = 0;
  if (read_key(text_, pos_, k, error) == Step::Key) next_ = k;
  return true;
}

ScriptKey KeyScript::take() {
  ScriptKey k = *next_;
  ScriptKey after;
  std::string error;  // none: load() has read the whole script
  if (read_key(text_, pos_, after, error) == Step::Key)
    next_ = after;
  else
    next_.reset();
  return k;
}

std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view s, std::string& error) {
  KeyScript script;
  if (!script.load(std::string(s), error)) return std::nullopt;
  std::vector<ScriptKey> keys;
  while (!script.done()) keys.push_back(script.take());
  return keys;
}

}  // namespace backends::headless
