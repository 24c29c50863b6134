// SPDX-License-Identifier: GPL-2.0-or-later
// Triangles I: the missing angle, the perimeter and a missing side.
#include <utility>

#include "chapters/chapters.h"
#include "chapters/triangle_figures.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

// A line between two grid points.
void GridLine(int a1, int b1, int a2, int b2) {
  Line(a1 * TVX, b1 * TVY, a2 * TVX, b2 * TVY);
}

}  // namespace

void MSLS1() {
  SetColor(12);
  GridLine(12, 16, 24, 16);
  GridLine(24, 16, 18, 12);
  GridLine(18, 12, 12, 16);
}

void MSLS2() {
  SetColor(12);
  GridLine(12, 16, 24, 17);
  GridLine(24, 17, 18, 12);
  GridLine(18, 12, 12, 16);
}

void MSLS3() {
  SetColor(12);
  GridLine(14, 16, 22, 16);
  GridLine(22, 16, 18, 12);
  GridLine(18, 12, 14, 16);
}

void MSLS4() {
  SetColor(12);
  GridLine(14, 12, 14, 16);
  GridLine(14, 16, 20, 16);
  GridLine(20, 16, 14, 12);
}

// The second acute angle of a right triangle.
void QS1() {
  ClearDevice();
  Randomize();
  IQ1 = 1 + Random(85);
  ANS = 90 - IQ1;
  STK = "הרסחה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  write_row(6, ":תב איה תיוז רשי שלושמ תויוזמ תחא"_t);
  write_row(7, ".תולעמ "_t + STI1);
  write_row(8, " הינשה הדחה תיוזה לדוג תא בשח"_t);
  MSLS4();
  STANS = "90-" + STI1;
  CHKANSN();
}

// The base angle of an isosceles triangle from its apex angle.
void QS2() {
  ClearDevice();
  Randomize();
  IQ1 = 2 * (1 + Random(55));
  ANS = (180 - IQ1) / 2;
  STK = "הרסחה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  write_row(6, " תב םייקוש הווש שלושמב שארה תיוז "_t);
  write_row(7, ".תולעמ "_t + STI1);
  write_row(8, ".סיסבה תיוז לדוג תא בשח"_t);
  MSLS3();
  STANS = "(180-" + STI1 + "):2  ";
  CHKANSN();
}

// The third angle from the first and by how much the second exceeds it.
void QS3() {
  ClearDevice();
  Randomize();
  IQ1 = 41 + Random(30);
  IQ2 = 72 + Random(20);
  ANS = 180 - IQ1 - IQ2;
  STK = "הרסחה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2 - IQ1);
  write_row(6, ".תולעמ "_t + STI1 + " :תב איה  שלושמה תויוזמ תחא"_t);
  write_row(7, ".תולעמ "_t + STI2 + "-ב הנושארהמ הלודג הינש תיוז"_t);
  write_row(8, ".תישילשה תיוזה לדוג תא בשח"_t);
  MSLS1();
  STANS = "180-(" + STI1 + "+" + STI1 + "+" + STI2 + ")";
  CHKANSN();
}

// Perimeter from three sides.
void QS4() {
  ClearDevice();
  Randomize();
  IQ1 = 42 + Random(30);
  IQ2 = 42 + Random(30);
  IQ3 = 42 + Random(30);
  ANS = IQ1 + IQ2 + IQ3;
  STK = "שלושמה ףקיה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  STI3 = IntToStr(IQ3);
  write_row(6, STI1 + " : שלושמב הנושאר עלצ ךרוא"_t);
  write_row(7, STI2 + " : שלושמב הינש   עלצ ךרוא"_t);
  write_row(8, STI3 + " : שלושמב תישילש עלצ ךרוא"_t);
  write_row(9, ".שלושמה ףקיה  תא בשח"_t);
  MSLS2();
  STANS = STI1 + "+" + STI2 + "+" + STI3;
  CHKANSN();
}

// Perimeter from the longest side and how much shorter the others are.
void QS5() {
  ClearDevice();
  Randomize();
  IQ1 = 41 + Random(31);
  IQ2 = 42 + Random(30);
  IQ3 = 42 + Random(32);
  if (IQ1 < IQ2) std::swap(IQ1, IQ2);
  if (IQ1 < IQ3) std::swap(IQ1, IQ3);
  ANS = IQ1 + IQ2 + IQ3;
  STK = "שלושמה ףקיה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ1 - IQ2);
  STI3 = IntToStr(IQ1 - IQ3);
  write_row(6, STI1 + " : שלושמב הנושאר עלצ ךרוא"_t);
  write_row(7, "הנושארהמ "_t + STI2 + "-ב הנטק  הינש עלצ"_t);
  write_row(8, "הנושארהמ "_t + STI3 + "-ב הנטק תישילש עלצ"_t);
  SetColor(10);
  write_row(9, ".שלושמה ףקיה  תא בשח"_t);
  MSLS2();
  STANS = STI1 + "+(" + STI1 + "-" + STI2 + ")+(" + STI1 + "-" + STI3 + ")";
  CHKANSN();
}

// The third side from the perimeter.
void QS6() {
  ClearDevice();
  Randomize();
  IQ1 = 41 + Random(31);
  IQ2 = 42 + Random(30);
  ANS = 42 + Random(32);
  if (IQ1 < IQ2) std::swap(IQ1, IQ2);
  IQ3 = IQ1 + IQ2 + ANS;
  STK = "שלושמה עלצ ךרוא תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ1 - IQ2);
  STI3 = IntToStr(IQ3);
  write_row(6, STI1 + " : שלושמב הנושאר עלצ ךרוא"_t);
  write_row(7, "הנושארהמ "_t + STI2 + "-ב הנטק  הינש עלצ"_t);
  write_row(8, STI3 + " :אוה שלושמה ףקיה"_t);
  SetColor(10);
  write_row(9, ".תישילשה עלצה ךרוא  תא בשח"_t);
  MSLS2();
  STANS = STI3 + "-(" + STI1 + "+" + STI1 + "-" + STI2 + ")";
  CHKANSN();
}

// Perimeter of an equilateral triangle.
void QS7() {
  ClearDevice();
  Randomize();
  IQ1 = 15 + Random(31);
  ANS = 3 * IQ1;
  STK = "שלושמה ףקיה תא בשח"_t;
  WKT1();
  // This one keeps the side in a text of its own and leaves STI1 alone.
  ShortString<3> side(IntToStr(IQ1));
  write_row(6, side + " :תועלצ הווש שלושמב עלצ ךרוא"_t);
  write_row(7, ".שלושמה ףקיה  תא בשח"_t);
  MSLS3();
  STANS = "3X" + side;
  CHKANSN();
}

// Perimeter of an isosceles triangle.
void QS8() {
  ClearDevice();
  Randomize();
  IQ1 = 42 + Random(30);
  IQ2 = 42 + Random(30);
  ANS = 2 * IQ1 + IQ2;
  STK = "שלושמה ףקיה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, STI1 + " :םייקוש הווש שלושמב קוש ךרוא"_t);
  write_row(7, STI2 + " : סיסבה עלצ ךרוא"_t);
  write_row(8, ".שלושמה ףקיה  תא בשח"_t);
  MSLS1();
  STANS = "2X" + STI1 + "+" + STI2;
  CHKANSN();
}

// The apex angle of an isosceles triangle from a base angle.
void QS9() {
  ClearDevice();
  Randomize();
  IQ1 = 1 + Random(55);
  ANS = 180 - 2 * IQ1;
  STK = "הרסחה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  write_row(6, " תב םייקוש הווש שלושמב סיסב תיוז "_t);
  write_row(7, ".תולעמ "_t + STI1);
  write_row(8, ".שארה תיוז לדוג תא בשח"_t);
  MSLS3();
  STANS = "180-(" + STI1 + "X2)  ";
  CHKANSN();
}
