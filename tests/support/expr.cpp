// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/expr.h"

#include <cmath>

namespace testing_support {

namespace {

// Evaluates a computation text by recursive descent in one pass: sum calls product, product calls
// primary, and primary calls back into sum for a bracket. They share the cursor p and the flag ok.
// A failure clears ok without stopping the parse, so the returned number means nothing until
// evaluate has checked both ok and the cursor.
struct Parser {
  const std::string& s;
  std::size_t p = 0;
  bool ok = true;

  void blanks() {
    while (p < s.size() && s[p] == ' ') ++p;
  }
  bool eat(char c) {
    blanks();
    if (p < s.size() && s[p] == c) {
      ++p;
      return true;
    }
    return false;
  }
  std::int64_t primary() {
    blanks();
    if (eat('(')) {
      std::int64_t v = sum();
      if (!eat(')')) ok = false;
      return v;
    }
    if (eat('\xFB')) {
      std::int64_t v = primary();
      // The double root is rounded, then squared in integers to test it: 49 gives 7, while 50 also
      // gives 7 but fails as 49 != 50.
      auto r = static_cast<std::int64_t>(std::llround(std::sqrt(static_cast<double>(v))));
      if (r * r != v) ok = false;
      return r;
    }
    if (eat('-')) return -primary();
    if (p >= s.size() || s[p] < '0' || s[p] > '9') {
      ok = false;
      return 0;
    }
    std::int64_t v = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') v = v * 10 + (s[p++] - '0');
    return v;
  }
  std::int64_t product() {
    std::int64_t v = primary();
    for (;;) {
      if (eat('X') || eat('x') || eat('*')) {
        v *= primary();
      } else if (eat(':') || eat('/')) {
        std::int64_t d = primary();
        if (d == 0 || v % d != 0) {
          ok = false;
          return 0;
        }
        v /= d;
      } else {
        return v;
      }
    }
  }
  std::int64_t sum() {
    std::int64_t v = product();
    for (;;) {
      if (eat('+'))
        v += product();
      else if (eat('-'))
        v -= product();
      else
        return v;
    }
  }
};

}  // namespace

std::optional<std::int64_t> evaluate(const std::string& stored) {
  Parser ps{stored};
  std::int64_t v = ps.sum();
  ps.blanks();
  // Parsing stops quietly at a character it can't use, so "3 4" leaves the cursor on the 4 and
  // yields nullopt.
  if (!ps.ok || ps.p != stored.size()) return std::nullopt;
  return v;
}

}  // namespace testing_support
