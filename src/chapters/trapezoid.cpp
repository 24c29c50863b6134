// SPDX-License-Identifier: GPL-2.0-or-later
// Chapter 8, the trapezoid: the figures TRAPEZ (unequal legs) and TRAPEZS
// (isosceles) and the exercises QTR1..QTR6.
#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

// The left leg leans by 1 column and the right by 3, which makes the legs unequal. Used where no
// equal legs are promised in the text.
void TRAPEZ() {
  Line(9 * TVX, 12 * TVY, 12 * TVX, 12 * TVY);
  Line(8 * TVX, 15 * TVY, 15 * TVX, 15 * TVY);
  Line(8 * TVX, 15 * TVY, 9 * TVX, 12 * TVY);
  Line(12 * TVX, 12 * TVY, 15 * TVX, 15 * TVY);
}

// Same top edge as TRAPEZ, but the bottom ends at column 13, so both legs lean by 1 column. QTR1
// and QTR3, whose text says isosceles, need this one.
void TRAPEZS() {
  Line(9 * TVX, 12 * TVY, 12 * TVX, 12 * TVY);
  Line(8 * TVX, 15 * TVY, 13 * TVX, 15 * TVY);
  Line(8 * TVX, 15 * TVY, 9 * TVX, 12 * TVY);
  Line(12 * TVX, 12 * TVY, 13 * TVX, 15 * TVY);
}

// Figure in 12; the answer field then draws in 13.
void figure(void (*draw)()) {
  // Neither outline sets a colour, so 12 must be set before the call to draw.
  SetColor(12);
  draw();
  SetColor(13);
}

// QTR5 and QTR6 pose the same exercise and ask for the other base.
void base_exercise(bool lower) {
  ClearDevice();
  Randomize();
  // The height is even, so the halving in the area is exact whatever the sum of the bases.
  IQ1 = (4 + Random(7)) * 2;
  IQ2 = 1 + Random(14);
  // The lower base starts at 15 and the upper ends at 14, so the difference shown is at least 1
  // and the lower base really is the longer.
  IQ3 = 15 + Random(6);
  ANS = lower ? IQ3 : IQ2;
  STK = "זפרטה סיסב תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ3 - IQ2);
  STI3 = IntToStr(((IQ3 + IQ2) * IQ1) / 2);
  write_row(6, "." + STI1 + " :זפרט הבוג"_t);
  write_row(7, "." + STI2 + " :ב ןותחתהמ ןטק ןוילעה סיסבה ךרוא"_t);
  write_row(8, "." + STI3 + " :זפרטה חטש"_t);
  write_row(9, lower ? ".זפרטה לש ןותחתה סיסבה תא בשח"_t : ".זפרטה לש ןוילעה סיסבה תא בשח"_t);
  figure(TRAPEZ);
  // Area doubled over height is the sum of the bases; adding the difference leaves twice the lower
  // base, subtracting it twice the upper. Height 10 with bases 12 and 18 shows 6 and 150: 150X2:10
  // is 30, then (30+6):2 is 18 and (30-6):2 is 12.
  STANS = "(" + STI3 + "X2:" + STI1 + (lower ? "+" : "-") + STI2 + "):2    ";
  CHKANSN();
}

}  // namespace

void QTR1() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 8 + Random(14);
  IQ2 = 10 + Random(5);
  IQ3 = 15 + Random(6);
  // One leg is shown but counted twice. The bases differ by at most 10 and two legs make at least
  // 16, so the figure described can close.
  ANS = IQ2 + IQ3 + 2 * IQ1;
  STK = "זפרטה ףקיה תא בשח"_t;
  WKT1();
  num = IntToStr(IQ1);
  STI1 = IntToStr(IQ2);
  STI2 = IntToStr(IQ3);
  write_row(6, "." + num + " :םייקוש הווש זפרטב קוש ךרוא"_t);
  write_row(7, "." + STI1 + " :ןוילעה סיסבה ךרוא"_t);
  write_row(8, "." + STI2 + " :ןותחתה סיסבה ךרוא"_t);
  write_row(9, ".זפרטה ףקיה תא בשח"_t);
  figure(TRAPEZS);
  STANS = "(" + num + "X2)+" + STI1 + "+" + STI2 + "    ";
  CHKANSN();
}

void QTR2() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 6 + Random(10);
  IQ2 = 2 + Random(5);
  IQ3 = 2 + Random(2);
  // The lower base is IQ3 times the upper, so together they are IQ3 + 1 upper ones. The 4 by which
  // the second leg is longer is also written out in row 7 and in STANS; change all three together.
  // Leg 10, upper base 5 and factor 3 give 44.
  ANS = (IQ3 + 1) * IQ2 + (IQ1 * 2 + 4);
  STK = "זפרטה ףקיה תא בשח"_t;
  WKT1();
  num = IntToStr(IQ1);
  STI1 = IntToStr(IQ2);
  STI2 = IntToStr(IQ3);
  write_row(6, "." + num + " :זפרטב קוש ךרוא"_t);
  write_row(7, ".4-ב הנושארהמ הלודג הינשה קושה"_t);
  write_row(8, "." + STI1 + " :ןוילעה סיסבה ךרוא"_t);
  write_row(9, "." + STI2 + " :יפ ןוילעהמ לודג ןותחתה סיסבה ךרוא"_t);
  write_row(10, ".זפרטה ףקיה תא בשח"_t);
  figure(TRAPEZ);
  STANS = num + "X2+4+(" + STI2 + "+1)X" + STI1 + "    ";
  CHKANSN();
}

void QTR3() {
  ClearDevice();
  Randomize();
  IQ1 = 8 + Random(14);
  IQ2 = 10 + Random(5);
  IQ3 = 15 + Random(6);
  ANS = IQ1;
  STK = "זפרטה קוש תא בשח"_t;
  WKT1();
  // QTR1 turned round: the perimeter is built from the leg, so taking off the bases leaves an even
  // number. Leg 10 with bases 12 and 18 shows 50, and (50-12-18):2 is 10.
  STI1 = IntToStr(IQ1 * 2 + IQ2 + IQ3);
  STI2 = IntToStr(IQ2);
  STI3 = IntToStr(IQ3);
  write_row(6, "." + STI1 + " :םייקוש הווש זפרט ףקיה"_t);
  write_row(7, "." + STI2 + " :ןוילעה סיסבה ךרוא"_t);
  write_row(8, "." + STI3 + " :ןותחתה סיסבה ךרוא"_t);
  write_row(9, ".זפרטה קוש תא בשח"_t);
  figure(TRAPEZS);
  STANS = "(" + STI1 + "-" + STI2 + "-" + STI3 + "):2    ";
  CHKANSN();
}

void QTR4() {
  ClearDevice();
  Randomize();
  // Doubled to keep the height even, since the sum of the bases may be odd: 10 with 12 and 17
  // gives 145 exactly.
  IQ1 = (4 + Random(7)) * 2;
  IQ2 = 10 + Random(5);
  IQ3 = 15 + Random(6);
  ANS = ((IQ2 + IQ3) * IQ1) / 2;
  STK = "זפרטה חטש תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  STI3 = IntToStr(IQ3);
  write_row(6, "." + STI1 + " :זפרט הבוג"_t);
  write_row(7, "." + STI2 + " :ןוילעה סיסבה ךרוא"_t);
  write_row(8, "." + STI3 + " :ןותחתה סיסבה ךרוא"_t);
  write_row(9, ".זפרטה חטש תא בשח"_t);
  figure(TRAPEZ);
  STANS = STI1 + "X(" + STI2 + "+" + STI3 + "):2    ";
  CHKANSN();
}

// Asks for the lower base, which is the sum of the bases plus their difference, halved.
void QTR5() {
  base_exercise(true);
}

// Asks for the upper base, so the difference is subtracted instead.
void QTR6() {
  base_exercise(false);
}
