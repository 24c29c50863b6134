// SPDX-License-Identifier: GPL-2.0-or-later
// Question state shared by every exercise, the tallies, and the answer check.
#pragma once

#include <cstdint>

#include "dos/shortstring.h"

extern std::int32_t IQ1, IQ2, IQ3, IQ4;
extern ShortString<255> STI1, STI2, STI3, STI4;
extern std::int32_t ANS;
extern ShortString<255> STANS;  // the computation; empty shows none
extern ShortString<8> LINE1;    // the typed answer
extern ShortString<8> STH3;
extern std::int16_t IZN;         // running chapter 1..9
extern std::int16_t VZN[15][3];  // [chapter][1] answered, [chapter][2] right; index 0 unused
extern char CH;                  // the last key read

// Reads the answer, judges it, counts it, shows and sounds the verdict and
// reads the key that goes on or leaves the chapter. The drill's listeners
// (platform/drill_events.h) are told as the answer field opens and once the
// verdict is in.
void CHKANSN();

namespace quiz {
// Name of the running generator, for the drill's events ("QZ1").
extern const char* current_generator;

void reset();
}  // namespace quiz
