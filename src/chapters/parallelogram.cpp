// SPDX-License-Identifier: GPL-2.0-or-later
// Chapter 6, the parallelogram: the figure MKBLT and the exercises QMK1..QMK8.
#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

// The same parallelogram for every exercise, in the current colour.
void MKBLT() {
  // The top and bottom edges both span 7 columns, with the bottom one shifted 3 columns to the
  // right. That equal length is what makes the two slanted edges parallel, so a corner can't be
  // moved alone.
  Line(5 * TVX, 10 * TVY, 12 * TVX, 10 * TVY);
  Line(8 * TVX, 13 * TVY, 15 * TVX, 13 * TVY);
  Line(8 * TVX, 13 * TVY, 5 * TVX, 10 * TVY);
  Line(12 * TVX, 10 * TVY, 15 * TVX, 13 * TVY);
}

// Figure in 12; the answer field then draws in 13.
void figure() {
  SetColor(12);
  MKBLT();
  SetColor(13);
}

}  // namespace

// The side is drawn first and the perimeter is built from it, so working back is exact: base 20
// and side 8 give 56, and (56:2)-20 is 8 again.
void QMK1() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(20);
  IQ2 = 5 + Random(28);
  IQ3 = (IQ1 + IQ2) * 2;
  ANS = IQ2;
  STK = "תידדצה עלצה תא בשח"_t;
  WKT1();
  num = IntToStr(IQ3);
  STI2 = IntToStr(IQ1);
  // The Hebrew literals hold their letters in display order, last letter first, so a number is
  // joined on the left to be read after its label.
  write_row(6, num + " :תיליבקמ ףקיה"_t);
  write_row(7, STI2 + " :סיסבה ךרוא"_t);
  write_row(8, ".תידדצה עלצה ךרוא תא בשח"_t);
  figure();
  STANS = "(" + num + ":2)-" + STI2 + "  ";
  CHKANSN();
}

void QMK2() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(20);
  // IQ2 is how much longer the base is than the side. Drawing it from 1 to IQ1 - 1 keeps the side,
  // IQ1 - IQ2, at 1 or more.
  IQ2 = 1 + Random(IQ1 - 1);
  IQ3 = (IQ1 + IQ1 - IQ2) * 2;
  ANS = IQ1 - IQ2;
  STK = "תידדצה עלצה תא בשח"_t;
  WKT1();
  num = IntToStr(IQ3);
  STI2 = IntToStr(IQ2);
  write_row(6, "סיסבה ךרוא ."_t + num + ":תיליבקמ ףקיה"_t);
  write_row(7, STI2 + " :ב תידדצה עלצה ךרואמ לודג"_t);
  write_row(8, ".תידדצה עלצה ךרוא תא בשח"_t);
  figure();
  // Twice the excess is taken off to leave four equal sides: base 20 and excess 6 give perimeter
  // 68, and (68-2X6):4 is 14.
  STANS = "(" + num + "-2X" + STI2 + "):4  ";
  CHKANSN();
}

// The base is not shown and has to be recovered from the perimeter first. With base 20, side 8 and
// height 6 the rows show 56, 8 and 6, and ((56:2)-8)X6 is 120.
void QMK3() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(20);
  IQ2 = 5 + Random(20);
  IQ3 = (IQ1 + IQ2) * 2;
  IQ4 = 5 + Random(10);
  ANS = IQ1 * IQ4;
  STK = "תיליבקמה חטש תא בשח"_t;
  WKT1();
  num = IntToStr(IQ3);
  STI2 = IntToStr(IQ2);
  STI3 = IntToStr(IQ4);
  write_row(6, "." + num + ":תיליבקמ ףקיה"_t);
  write_row(7, "." + STI2 + " : תידדצה עלצה ךרוא "_t);
  write_row(8, STI3 + " :תיליבקמה הבוג"_t);
  write_row(9, "       .תיליבקמה חטש תא בשח"_t);
  figure();
  STANS = "((" + num + ":2)-" + STI2 + ")X" + STI3 + "  ";
  CHKANSN();
}

void QMK4() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(20);
  IQ2 = 5 + Random(15);
  ANS = IQ2;
  STK = "תיליבקמה הבוג תא בשח"_t;
  WKT1();
  // The area shown is the product of the two draws, so dividing it by the base leaves no
  // remainder: 160:20 is 8.
  num = IntToStr(IQ1 * IQ2);
  STI2 = IntToStr(IQ1);
  write_row(6, "." + num + ":תיליבקמ חטש"_t);
  write_row(7, "." + STI2 + " :תיליבקמה סיסב ךרוא "_t);
  write_row(8, "    .תיליבקמה הבוג תא בשח"_t);
  figure();
  STANS = num + ":" + STI2 + "  ";
  CHKANSN();
}

// Same draws as QMK4, but the height is shown and the base is the answer.
void QMK5() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(20);
  IQ2 = 5 + Random(15);
  ANS = IQ1;
  STK = "תיליבקמה סיסב תא בשח"_t;
  WKT1();
  num = IntToStr(IQ1 * IQ2);
  STI2 = IntToStr(IQ2);
  write_row(6, "." + num + ":תיליבקמ חטש"_t);
  write_row(7, "." + STI2 + " :תיליבקמה הבוג"_t);
  write_row(8, "    .תיליבקמה סיסב תא בשח"_t);
  figure();
  STANS = num + ":" + STI2 + "  ";
  CHKANSN();
}

void QMK6() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  // From 10 to 89, so the given angle is acute and its neighbour, the answer, is obtuse.
  IQ1 = 10 + Random(80);
  ANS = 180 - IQ1;
  STK = "תיליבקמה תיוז תא בשח"_t;
  WKT1();
  num = IntToStr(IQ1);
  write_row(6, ".תולעמ "_t + num + " :תב תיליבקמ תיוז"_t);
  write_row(7, ".הכומסה תיוזה לדוג תא בשח"_t);
  figure();
  STANS = "180-" + num + "  ";
  CHKANSN();
}

void QMK7() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 10 + Random(80);
  ANS = 180 - IQ1;
  STK = "תיליבקמה תיוז תא בשח"_t;
  WKT1();
  // The pupil sees the sum of the two equal acute angles. For 50 that is 100, and (360-100):2
  // gives the obtuse 130.
  num = IntToStr(2 * IQ1);
  write_row(6, "." + num + ":תיליבקמב תוידגנ תויוז םוכס"_t);
  write_row(7, ".ההכה תיוזה לדוג תא בשח"_t);
  figure();
  STANS = "(360-" + num + "):2  ";
  CHKANSN();
}

void QMK8() {
  ShortString<4> num;
  ClearDevice();
  Randomize();
  IQ1 = 15 + Random(20);
  IQ3 = 9 + Random(18);
  // The height is drawn after the side because the side limits it: at most IQ3 - 1, so it stays
  // shorter than the slanted side.
  IQ2 = 1 + Random(IQ3 - 1);
  ANS = (IQ3 + IQ1) * 2;
  STK = "תיליבקמה ףקיה תא בשח"_t;
  WKT1();
  num = IntToStr(IQ1 * IQ2);
  STI2 = IntToStr(IQ2);
  STI3 = IntToStr(IQ3);
  write_row(6, "." + num + ":תיליבקמ חטש"_t);
  write_row(7, "." + STI2 + " :תיליבקמה הבוג"_t);
  write_row(8, "." + STI3 + " :תיליבקמה עלצ"_t);
  write_row(9, "    .תיליבקמה ףקיה תא בשח"_t);
  figure();
  // Area over height gives back the base: base 20, height 6 and side 10 show area 120, and
  // ((120:6)+10)X2 is 60.
  STANS = "((" + num + ":" + STI2 + ")+" + STI3 + ")X2   ";
  CHKANSN();
}
