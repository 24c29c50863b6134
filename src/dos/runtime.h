// SPDX-License-Identifier: GPL-2.0-or-later
// Runtime: the program's one random generator, and decimal text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Seed of the generator; 0 at program start.
extern std::uint32_t RandSeed;
// Uniform whole number in [0, n); 0 when n <= 0.
std::int32_t Random(std::int32_t n);
// Reseeds the generator from the clock.
void Randomize();

// Plain decimal text: minus sign for negatives, no leading zeros or blanks.
std::string IntToStr(std::int64_t v);
// Reads leading decimal digits (an optional minus sign first); empty gives 0.
std::int32_t StrToInt(std::string_view s);

// Rounds to the nearest whole number, halves away from zero.
std::int32_t RoundHalfAway(double v);

namespace runtime {
void reset();  // seed back to 0
}
