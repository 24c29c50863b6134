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

}  // namespace

std::optional<std::vector<ScriptKey>> parse_key_script(std::string_view s, std::string& error) {
  std::vector<ScriptKey> keys;
  std::optional<int> at;
  for (std::size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    ScriptKey k;
    if (c == '<') {
      std::size_t close = s.find('>', i + 1);
      if (close == std::string_view::npos) {
        error = "unclosed '<' in key script at offset " + std::to_string(i);
        return std::nullopt;
      }
      std::string_view name = s.substr(i + 1, close - i - 1);
      i = close + 1;
      if (name.substr(0, 3) == "at ") {
        std::string_view num = name.substr(3);
        int ms = 0;
        auto r = std::from_chars(num.data(), num.data() + num.size(), ms);
        if (r.ec != std::errc() || r.ptr != num.data() + num.size() || ms < 0) {
          error = "bad delay <" + plat::shown(name) + "> in key script";
          return std::nullopt;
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
        return std::nullopt;
      }
    } else if (c == '\0') {
      // No key reads as 0: that is the first half of an extended key's two.
      error = "a NUL byte in the key script at offset " + std::to_string(i) + " is no key";
      return std::nullopt;
    } else {
      k.code = static_cast<unsigned char>(c);
      ++i;
    }
    k.at_ms = at;
    at.reset();
    keys.push_back(k);
  }
  if (at) {
    error = "<at " + std::to_string(*at) + "> at the end of the key script has no key";
    return std::nullopt;
  }
  return keys;
}

}  // namespace backends::headless
