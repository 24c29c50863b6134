// SPDX-License-Identifier: GPL-2.0-or-later
#include "quiz/answer_field.h"

#include <cstdint>

#include "dos/crt.h"
#include "dos/graph.h"
#include "platform/reset.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {
// Where the next digit goes, 1 to 8. The original shares one counter I
// among many procedures; the answer field sets it before every use and no
// other procedure reads what the field leaves, so the field keeps its own.
std::int16_t I = 0;

void reset() {
  I = 0;
}
const plat::ResetHook reset_hook(plat::Layer::Quiz, &reset);
}  // namespace

void CLRC() {
  SetColor(0);
  SetFillStyle(SolidFill, 0);
  Bar((30 + I) * TVX, 12 * TVY, (31 + I) * TVX, 14 * TVY);
  SetFillStyle(SolidFill, 1);
  // From the first correction on, the digits are echoed in this colour.
  SetColor(CgaLayout() ? 2 : 13);
  LINE1.set(static_cast<std::size_t>(I), ' ');
}

void RDANS() {
  SetTextJustify(LeftText, BottomText);
  LINE1 = "        ";
  I = 1;
  OutTextXY(30 * TVX, 13 * TVY, ">");
  do {
    CH = ReadKey();
    if (CH == 8) {
      CLRC();
      if (I > 1) I--;
      CH = ' ';
      CLRC();
    } else if (CH == 0) {
      CH = ReadKey();
      if (CH == 'K' && I > 1) {
        CLRC();
        I--;
      }
      CLRC();
      // A scan code must not end the entry.
      CH = ' ';
    } else if (CH >= '0' && CH <= '9') {
      LINE1.set(static_cast<std::size_t>(I), CH);
      OutTextXY((30 + I) * TVX, 13 * TVY, std::string(1, CH));
      I++;
    }
  } while (CH != 13 && I != 8);
  SetColor(CgaLayout() ? 2 : 12);
  STH3 = LINE1;
  LINE1 = "";
  for (std::size_t p = 1; p <= STH3.length(); ++p)
    if (STH3.at(p) != ' ') LINE1.push_back(STH3.at(p));
  SetTextJustify(CenterText, BottomText);
}
