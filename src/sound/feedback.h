// SPDX-License-Identifier: GPL-2.0-or-later
// Feedback after an answer: the spoken word and the tone effect.
#pragma once

#include <cstdint>

#include "dos/shortstring.h"

extern char SWRM;             // sound mode: '2' voice through the sound card, '3' none
extern char SWZL;             // tone switch: '1' on, '2' off
extern ShortString<255> VF1;  // praise file chosen last
// The counter of VCGD (the praise drawn, 0 to 2) and of BIRDSOUND (the chirps,
// left at 25). The original shares one counter I with the answer field too,
// which sets its own before every use; the field keeps its own (answer_field.cpp).
extern std::int16_t I;

void VCGD();                                  // spoken praise
void VCBD();                                  // spoken word for a wrong answer
void BIRD(std::uint16_t n, std::uint16_t b);  // one chirp: a glide of n - 1 steps up from b
void BIRDSOUND();                             // 25 chirps
void BOMBSOUND();                             // falling warble and crash

namespace feedback {
// Audio-timeline cost of one unpaced tone change: a glide step of a chirp,
// and one tone of the crash.
constexpr int kGlideStepUs = 50;
constexpr int kCrashStepUs = 1000;
void reset();
}  // namespace feedback
