// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/feedback.h"

#include "dos/crt.h"
#include "dos/runtime.h"
#include "platform/reset.h"
#include "sound/voice.h"

// Answers a pupil with a voice file or a speaker effect, each behind its own switch. The start
// values '3' and '2' leave both silent. Voices go through OUTPUT_FILE, which returns once the
// voice is over.
char SWRM = '3';
char SWZL = '2';
ShortString<255> VF1;
std::int16_t I = 0;

void VCGD() {
  if (SWRM != '2') return;
  I = static_cast<std::int16_t>(Random(3));
  if (I == 0) VF1 = "tov.voc";
  if (I == 1) VF1 = "gnehedar.voc";
  if (I == 2) VF1 = "gmezuyan.voc";
  OUTPUT_FILE(VF1);
}

void VCBD() {
  if (SWRM != '2') return;
  OUTPUT_FILE("taut.voc");
}

// With n = 300 and b = 200 the tone climbs from 201 to 499 in 299 steps; n of 0 or 1 gives only
// the pause.
void BIRD(std::uint16_t n, std::uint16_t b) {
  for (std::int16_t i = 1; static_cast<std::int32_t>(i) < static_cast<std::int32_t>(n); ++i) {
    Sound(b + i);
    ToneStep(feedback::kGlideStepUs);
  }
  NoSound();
  Delay(100);
}

void BIRDSOUND() {
  if (SWZL != '1') return;
  for (I = 1; I <= 25; ++I) {
    // Separate statements fix the order of the two draws.
    auto n = static_cast<std::uint16_t>(300 + Random(2000));
    auto b = static_cast<std::uint16_t>(200 + Random(4000));
    BIRD(n, b);
  }
  I = 25;  // the loop leaves its last value behind
}

// The warble's last pass plays 301 and 101.
void BOMBSOUND() {
  if (SWZL != '1') return;
  int high = 700, low = 500;
  for (int k = 0; k < 400; ++k) {
    Sound(high);
    Delay(3);
    Sound(low);
    Delay(3);
    Sound(high);
    Delay(3);
    --high;
    --low;
  }
  for (int k = 0; k < 200; ++k) {
    Sound(40 + Random(700));
    ToneStep(feedback::kCrashStepUs);
  }
  NoSound();
}

namespace feedback {
void reset() {
  SWRM = '3';
  SWZL = '2';
  VF1 = "";
  I = 0;
}
}  // namespace feedback

namespace {
const plat::ResetHook reset_hook(plat::Layer::Sound, &feedback::reset);
}  // namespace
