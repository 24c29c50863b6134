// SPDX-License-Identifier: GPL-2.0-or-later
// Question state shared by every exercise, the tallies, and the answer check.
#pragma once

#include <cstdint>
#include <string_view>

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
// reads the key that goes on or leaves the chapter.
void CHKANSN();

namespace quiz {
// Name of the running generator, for the trace ("QZ1").
extern const char* current_generator;

// Told of every answer check, for a record kept beside the drill; it only
// listens and changes nothing of the flow.
class Observer {
 public:
  virtual ~Observer() = default;
  // The exercise stands on the screen and its answer field opens.
  virtual void asked(int chapter, std::string_view exercise, std::int32_t answer) = 0;
  // The typed answer (digits only, possibly none) has been judged.
  virtual void judged(std::string_view typed, bool right) = 0;
};
void set_observer(Observer* observer);  // nullptr: nobody listens

void reset();
}  // namespace quiz
