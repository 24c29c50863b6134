// SPDX-License-Identifier: GPL-2.0-or-later
// Chapter 9, circle: circumference, diameter and three word problems, all
// with pi taken as 22:7. Its second exercise is the clock of the angles
// chapter (QZ5), which the dispatch runs from here unchanged.
#include <string>

#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

const std::string kPi(1, text::kPi);

// The circle, in the colour and line style in force.
void MAGAL() {
  Circle(16 * TVX, 14 * TVY, 2 * TVY);
}

void figure() {
  SetColor(12);
  MAGAL();
  // Left for the answer field.
  SetColor(13);
}

}  // namespace

// Radii are drawn as multiples of 7 and turns as multiples of 100, so every
// division of the chapter is exact.

void QMG1() {
  ShortString<4> number;
  ClearDevice();
  Randomize();
  IQ1 = (1 + Random(14)) * 7;
  ANS = (IQ1 * 2 * 22) / 7;
  STK = "לגעמה ףקיה תא בשח"_t;
  WKT1();
  number = IntToStr(IQ1);
  write_row(6, "." + number + " :לגעמ סוידר"_t);
  write_row(7, ".( 22:7 יפל "_t + kPi + " בשח )"_t);
  write_row(8, ".לגעמה ףקיה תא בשח"_t);
  figure();
  STANS = number + " X 2 X 22 : 7    ";
  CHKANSN();
}

void QMG3() {
  ShortString<4> number;
  ClearDevice();
  Randomize();
  IQ1 = (1 + Random(14)) * 7;
  IQ2 = (IQ1 * 2 * 22) / 7;
  ANS = IQ1 * 2;
  STK = "לגעמה רטוק תא בשח"_t;
  WKT1();
  number = IntToStr(IQ2);
  write_row(6, "." + number + " :לגעמ ףקיה"_t);
  write_row(7, ".( 22:7 יפל "_t + kPi + " בשח )"_t);
  write_row(8, ".לגעמה רטוק תא בשח"_t);
  figure();
  STANS = number + " X 7 : 22     ";
  CHKANSN();
}

void QMG4() {
  ShortString<4> number;
  ClearDevice();
  Randomize();
  IQ1 = (1 + Random(14)) * 7;
  IQ2 = 20 + Random(20);
  ANS = (IQ1 / 7) * IQ2 * 44;
  STK = "רדגה ריחמ תא בשח"_t;
  WKT1();
  number = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, ".רטמ "_t + number + " :לגעמ תרוצב רצח סוידר"_t);
  write_row(7, ".(22:7 יפל "_t + kPi + " בשח).רדגב תפקומ רצחה"_t);
  write_row(8, ".לקש "_t + STI2 + " :רדג רטמ ריחמ"_t);
  write_row(9, ".רדגה ריחמ תא בשח"_t);
  figure();
  STANS = STI2 + " X ( " + number + " X 2 X 22 : 7 )   ";
  CHKANSN();
}

void QMG5() {
  ShortString<4> number;
  ClearDevice();
  Randomize();
  IQ1 = (5 + Random(14)) * 7;
  IQ2 = 5 + Random(10);
  ANS = (IQ1 / 7) * IQ2 * 44;
  STK = "קחרמה תא בשח"_t;
  WKT1();
  number = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, ".רטמ "_t + number + " :לגעמ תרוצב חטש סוידר"_t);
  write_row(7, ".(22:7 יפל "_t + kPi + " בשח). שיבכב ףקומ חטשה"_t);
  write_row(8, ".םימעפ "_t + STI2 + " חטשה תא הפיקה תינוכמ"_t);
  write_row(9, ".תינוכמה הרבעש קחרמה המ"_t);
  figure();
  STANS = STI2 + " X ( " + number + " X 2 X 22 : 7 )   ";
  CHKANSN();
}

void QMG6() {
  ShortString<4> number;
  ClearDevice();
  Randomize();
  IQ1 = (5 + Random(4)) * 7;
  IQ2 = (5 + Random(50)) * 100;
  ANS = IQ2;
  STK = "םיבובסה רפסמ תא בשח"_t;
  WKT1();
  number = IntToStr(IQ1);
  // The distance in metres: the wheel's circumference in cm times the
  // turns, over 100; both quotients are whole.
  STI2 = IntToStr((IQ1 / 7) * 44 * (IQ2 / 100));
  write_row(6, ".מ״ס "_t + number + " :סוידרב ןפוא עונפואל"_t);
  write_row(7, ".(22:7 יפל "_t + kPi + " בשח)"_t);
  write_row(8, ".רטמ "_t + STI2 + " עסנ עונפואה"_t);
  write_row(9, ".? ןפואה השע םיבוביס המכ"_t);
  figure();
  STANS = STI2 + ":((" + number + "X2X22:7):100)    ";
  CHKANSN();
}
