// SPDX-License-Identifier: GPL-2.0-or-later
#include "quiz/question.h"

#include "dos/crt.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/text.h"
#include "platform/backend.h"
#include "platform/drill_events.h"
#include "platform/reset.h"
#include "quiz/answer_field.h"
#include "screen/screen.h"
#include "sound/feedback.h"

std::int32_t IQ1 = 0, IQ2 = 0, IQ3 = 0, IQ4 = 0;
ShortString<255> STI1, STI2, STI3, STI4;
std::int32_t ANS = 0;
ShortString<255> STANS;
ShortString<8> LINE1;
ShortString<8> STH3;
std::int16_t IZN = 0;
std::int16_t VZN[15][3] = {};
char CH = 0;

namespace quiz {
const char* current_generator = "";
}  // namespace quiz

void CHKANSN() {
  const std::int64_t shown_us = plat::backend().program_us();
  drill::exercise_posed({IZN, quiz::current_generator, ANS, STANS.view()});
  RDANS();
  const std::int32_t value = StrToInt(LINE1);
  SetColor(10);
  const bool right = value == ANS;
  drill::answer_judged({IZN, quiz::current_generator, ANS, LINE1.view(), right,
                        plat::backend().program_us() - shown_us});
  if (right) {
    ST = "                            הפי"_t;
    VZN[IZN][1]++;
    VZN[IZN][2]++;
    YMK = 16;
    WR1();
    VCGD();
    BIRDSOUND();
  } else {
    ST = "                              תועט"_t;
    VCBD();
    YMK = 16;
    WR1();
    ST = IntToStr(ANS);
    SetColor(12);
    VZN[IZN][1]++;
    ST = ST + ":הבושתה                        "_t;
    YMK = 16;
    WR1();
    if (!STANS.empty()) {
      SetColor(13);
      ST = " " + STANS + ":בושיחה"_t;
      YMK = 17;
      WR1();
    }
    BOMBSOUND();
  }
  SetColor(11);
  ST = "ESC-האיציל ENTER-ךשמהל שקה     "_t;
  YMK = 18;
  WR1();
  // Any key but Escape goes on to the next exercise.
  AnyKeyNext();
  CH = ReadKey();
}

namespace quiz {
void reset() {
  IQ1 = IQ2 = IQ3 = IQ4 = 0;
  STI1 = STI2 = STI3 = STI4 = "";
  ANS = 0;
  STANS = "";
  LINE1 = "";
  STH3 = "";
  IZN = 0;
  for (auto& row : VZN) row[0] = row[1] = row[2] = 0;
  CH = 0;
  current_generator = "";
}
}  // namespace quiz

namespace {
const plat::ResetHook reset_hook(plat::Layer::Quiz, &quiz::reset);
}  // namespace
