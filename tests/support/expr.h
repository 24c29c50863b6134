// SPDX-License-Identifier: GPL-2.0-or-later
// A small evaluator for the computation texts shown after a wrong answer:
// whole numbers, "X" for times, ":" for division, + and -, brackets, the
// square-root sign before a number or a bracket, and blanks. Multiplication
// and division bind tighter than + and -, and go left to right.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testing_support {

// nullopt when the text is not a well-formed computation, or a division is
// not exact, or a root is not whole.
std::optional<std::int64_t> evaluate(const std::string& stored);

}  // namespace testing_support
