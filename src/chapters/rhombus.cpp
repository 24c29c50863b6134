// SPDX-License-Identifier: GPL-2.0-or-later
// Chapter 7, the rhombus: the figure MEUYAN and the exercises QMU1..QMU6.
#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

// The same diamond for every exercise, in the current colour.
void MEUYAN() {
  // The corners lie 4 columns or 3 rows from the centre at column 15, row 13, so all four edges
  // have the same length. Moving one corner breaks that unless the opposite one moves with it.
  Line(15 * TVX, 10 * TVY, 11 * TVX, 13 * TVY);
  Line(15 * TVX, 10 * TVY, 19 * TVX, 13 * TVY);
  Line(11 * TVX, 13 * TVY, 15 * TVX, 16 * TVY);
  Line(19 * TVX, 13 * TVY, 15 * TVX, 16 * TVY);
}

// Figure in 12; the answer field then draws in 13.
void figure() {
  SetColor(12);
  MEUYAN();
  SetColor(13);
}

}  // namespace

void QMU1() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  // Kept below 90 so that 180 - IQ1 is the obtuse angle the question asks for.
  IQ1 = 10 + Random(80);
  ANS = 180 - IQ1;
  STK = "ןיועמה תיוז תא בשח"_t;
  WKT1();
  num = IntToStr(2 * IQ1);
  write_row(6, "." + num + ":ןיועמב תוידגנ תויוז םוכס"_t);
  write_row(7, ".ההכה תיוזה לדוג תא בשח"_t);
  figure();
  STANS = "(360-" + num + "):2  ";
  CHKANSN();
}

void QMU2() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  // The shorter diagonal is made even so that halving the product of the diagonals in ANS is
  // exact.
  IQ1 = (1 + Random(6)) * 2;
  IQ2 = 2 + Random(5);
  ANS = (IQ1 * IQ2 * IQ1) / 2;
  STK = "ןיועמה חטש תא בשח"_t;
  WKT1();
  // The longer diagonal is IQ2 times the shorter, so the sum is IQ2 + 1 shorter ones. For 6 and 3
  // it is 24; 24:(3+1) gives 6, the other diagonal is 18, and the area is 54.
  num = IntToStr((IQ2 + 1) * IQ1);
  STI1 = IntToStr(IQ2);
  write_row(6, "." + num + ":ןיועמב םינוסכלאה יכרוא םוכס"_t);
  write_row(7, STI1 + " יפ ינשהמ לודג דחא ןוסכלא"_t);
  write_row(8, ".ןיועמה חטש תא בשח"_t);
  figure();
  STANS = "(" + num + ":(" + STI1 + "+1)X(" + num + ":(" + STI1 + "+1)X" + STI1 + ")):2  ";
  CHKANSN();
}

void QMU3() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = (1 + Random(15)) * 2;
  // Runs from 1 to IQ1, because a rhombus can't be higher than its side; when the two are equal it
  // is a square.
  IQ2 = 1 + Random(IQ1);
  ANS = IQ1 * IQ2;
  STK = "ןיועמה חטש תא בשח"_t;
  WKT1();
  num = IntToStr(4 * IQ1);
  STI1 = IntToStr(IQ2);
  write_row(6, "." + num + " :ןיועמה ףקיה"_t);
  write_row(7, "." + STI1 + " :ןיועמה הבוג"_t);
  write_row(8, ".ןיועמה חטש תא בשח"_t);
  figure();
  STANS = "(" + num + ":4)X" + STI1 + "   ";
  CHKANSN();
}

void QMU4() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  // The two angles together make IQ1 equal parts of 180. The draws 3, 4, 5 and 6 all divide 180,
  // giving 60, 45, 36 and 30; widening the range to 7 would make the integer division drop a
  // remainder.
  IQ1 = 3 + Random(4);
  ANS = 180 / IQ1;
  STK = "ןיועמה תיוז תא בשח"_t;
  WKT1();
  num = IntToStr(IQ1 - 1);
  write_row(6, "." + num + " :יפ הדחהמ הלודג ההכה תיוזה"_t);
  write_row(7, ".הדחה תיוזה לדוג תא בשח"_t);
  figure();
  STANS = "180:(" + num + "+1)    ";
  CHKANSN();
}

void QMU5() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  // Even, so that the area shown, half the product of the diagonals, is whole. Diagonals 10 and 7
  // give 35, and 35:10X2, worked from left to right, is 7.
  IQ1 = (3 + Random(10)) * 2;
  IQ2 = 2 + Random(16);
  ANS = IQ2;
  STK = "ןיועמה ןוסכלא תא בשח"_t;
  WKT1();
  num = IntToStr((IQ1 * IQ2) / 2);
  STI1 = IntToStr(IQ1);
  write_row(6, "." + num + " :אוה ןיועמה חטש"_t);
  write_row(7, "." + STI1 + " :ןוסכלאה ךרוא"_t);
  write_row(8, ".ינשה ןוסכלאה ךרוא תא בשח"_t);
  figure();
  STANS = num + ":" + STI1 + "X2    ";
  CHKANSN();
}

// The side is hidden behind the perimeter: side 10 and height 6 show 60 and 40, and 60:(40:4) is
// 6.
void QMU6() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 8 + Random(14);
  IQ2 = 2 + Random(16);
  ANS = IQ2;
  STK = "ןיועמה הבוג תא בשח"_t;
  WKT1();
  num = IntToStr(IQ1 * IQ2);
  STI1 = IntToStr(4 * IQ1);
  write_row(6, "." + num + " :אוה ןיועמה חטש"_t);
  write_row(7, "." + STI1 + " :ןיועמה ףקיה"_t);
  write_row(8, ".ןיועמה הבוג ךרוא תא בשח"_t);
  figure();
  STANS = num + ":(" + STI1 + ":4)    ";
  CHKANSN();
}
