// SPDX-License-Identifier: GPL-2.0-or-later
// Chapter 5: rectangles. Perimeter and area of a rectangle whose sides are
// changed or whose width is given by how much shorter it is than the length,
// and of the equal strips a square is cut into.
#include <string>

#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

// Horizontal extents are in TVY: the rectangle is twice as wide as high and
// the strip figures are square in pixels.

void MALBEN() {
  SetColor(12);
  const int x = 13 * TVX;
  Line(x, 11 * TVY, x + 6 * TVY, 11 * TVY);
  Line(x, 14 * TVY, x + 6 * TVY, 14 * TVY);
  Line(x, 11 * TVY, x, 14 * TVY);
  Line(x + 6 * TVY, 11 * TVY, x + 6 * TVY, 14 * TVY);
}

void MALBENF() {
  SetColor(12);
  SetFillStyle(SolidFill, 12);
  Bar(13 * TVX, 11 * TVY, 13 * TVX + 6 * TVY, 14 * TVY);
}

// Two strips parted by the one unpainted row 14*TVY; leaves colour 13.
void square_in_two_strips() {
  const int x = 13 * TVX;
  SetColor(12);
  SetFillStyle(SolidFill, 12);
  Bar(x, 11 * TVY, x + 6 * TVY, 14 * TVY - 1);
  SetColor(13);
  SetFillStyle(SolidFill, 13);
  Bar(x, 14 * TVY + 1, x + 6 * TVY, 17 * TVY);
}

// Three strips; the gaps are rows 13*TVY and 13*TVY + 1, and row 15*TVY.
// Leaves colour 13.
void square_in_three_strips() {
  const int x = 13 * TVX;
  SetColor(12);
  SetFillStyle(SolidFill, 12);
  Bar(x, 11 * TVY, x + 6 * TVY, 13 * TVY - 1);
  Bar(x, 13 * TVY + 2, x + 6 * TVY, 15 * TVY - 1);
  SetColor(13);
  SetFillStyle(SolidFill, 13);
  Bar(x, 15 * TVY + 1, x + 6 * TVY, 17 * TVY);
}

// QL1 and QL3: the length and width, then the factors they were multiplied by.
void draw_multiplied_sides() {
  IQ1 = 11 + Random(10);
  IQ2 = 2 + Random(8);
  IQ3 = 2 + Random(4);
  IQ4 = 2 + Random(3);
}

void multiplied_sides_rows(const ShortString<3>& length) {
  write_row(6, STI2 + ":ובחורו  "_t + length + ":ןבלמה ךרוא"_t);
  write_row(7, STI3 + " יפ וליפכה וכרוא תא"_t);
  write_row(8, STI4 + " יפ ובחור תאו"_t);
}

// QL2, QL4, QL5, QL6: the length and how much shorter the width is.
void shortfall_rows(const ShortString<3>& length) {
  write_row(6, length + " : ןבלמה ךרוא"_t);
  write_row(7, STI2 + " -ב וכרואמ ןטק ןבלמה בחור"_t);
}

}  // namespace

void QL1() {
  ClearDevice();
  Randomize();
  draw_multiplied_sides();
  STK = "ןבלמה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  STI3 = IntToStr(IQ3);
  STI4 = IntToStr(IQ4);
  multiplied_sides_rows(num);
  write_row(9, ".שדחה ןבלמה ףקיה תא בשח"_t);
  MALBEN();
  ANS = 2 * (IQ2 * IQ4 + IQ1 * IQ3);
  STANS = "2X((" + num + "X" + STI3 + ")+(" + STI2 + "X" + STI4 + "))";
  CHKANSN();
}

void QL2() {
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(10);
  IQ2 = 2 + Random(8);  // the width, not shown
  STK = "ןבלמה חטש תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ1 - IQ2);
  shortfall_rows(num);
  write_row(8, ". ןבלמה חטש תא בשח"_t);
  MALBENF();
  ANS = IQ1 * IQ2;
  STANS = num + "X(" + num + "-" + STI2 + ")";
  CHKANSN();
}

void QL3() {
  ClearDevice();
  Randomize();
  draw_multiplied_sides();
  STK = "ןבלמה חטש תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  STI3 = IntToStr(IQ3);
  STI4 = IntToStr(IQ4);
  multiplied_sides_rows(num);
  write_row(9, ".שדחה ןבלמה חטש תא בשח"_t);
  MALBENF();
  ANS = (IQ2 * IQ4) * (IQ1 * IQ3);
  STANS = "(" + num + "X" + STI3 + ")X(" + STI2 + "X" + STI4 + ")";
  CHKANSN();
}

void QL4() {
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(10);
  IQ2 = 2 + Random(8);
  STK = "ןבלמה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ1 - IQ2);
  shortfall_rows(num);
  write_row(8, ". ןבלמה ףקיה תא בשח"_t);
  MALBEN();
  ANS = 2 * (IQ1 + IQ2);
  STANS = "2X(" + num + "+" + num + "-" + STI2 + ")";
  CHKANSN();
}

void QL5() {
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(10);
  IQ2 = 2 + Random(8);
  IQ3 = 2 + Random(4);  // added to the length
  STK = "ןבלמה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ1 - IQ2);
  STI3 = IntToStr(IQ3);
  shortfall_rows(num);
  write_row(8, STI3 + " -ב ןבלמה ךרוא תא ולידגה"_t);
  write_row(9, ". ןבלמה ףקיה תא בשח"_t);
  MALBEN();
  ANS = 2 * (IQ1 + IQ2 + IQ3);
  STANS = "2X((" + num + "+" + STI3 + ")+(" + num + "-" + STI2 + "))";
  CHKANSN();
}

void QL6() {
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(10);
  IQ2 = 2 + Random(8);
  IQ3 = 2 + Random(4);  // added to the width
  STK = "ןבלמה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ1 - IQ2);
  STI3 = IntToStr(IQ3);
  shortfall_rows(num);
  write_row(8, STI3 + " -ב ןבלמה בחור תא ולידגה"_t);
  write_row(9, ". ןבלמה ףקיה תא בשח"_t);
  MALBEN();
  ANS = 2 * (IQ1 + IQ2 + IQ3);
  STANS = "2X(" + num + "+" + num + "-" + STI2 + "+" + STI3 + ")";
  CHKANSN();
}

void QL7() {
  ClearDevice();
  Randomize();
  IQ1 = (11 + Random(20)) / 2;  // the strip's width; the square's side is twice it
  STK = "ןבלמה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr((2 * IQ1) * (2 * IQ1));
  write_row(6, num + ":עוביר חטש"_t);
  write_row(7, " םינבלמ 2-ל קלוח עובירה"_t);
  write_row(8, "?ןבלמ לכ ףקיה והמ.םיווש"_t);
  square_in_two_strips();
  ANS = 6 * IQ1;
  STANS = "";
  CHKANSN();
}

void QL8() {
  ClearDevice();
  Randomize();
  IQ1 = (11 + Random(20)) / 2;  // the strip's width; the square's side is three times it
  STK = "ןבלמה חטש תא בשח"_t;
  WKT1();
  ShortString<4> num = IntToStr((3 * IQ1) * (3 * IQ1));
  write_row(6, num + ":עוביר חטש"_t);
  write_row(7, " םינבלמ 3-ל קלוח עובירה"_t);
  write_row(8, "?ןבלמ לכ חטש והמ.םיווש"_t);
  square_in_three_strips();
  ANS = IQ1 * IQ1 * 3;
  STANS = "";
  CHKANSN();
}

void QL9() {
  ClearDevice();
  Randomize();
  IQ1 = (11 + Random(20)) / 2;
  STK = "ןבלמה ףקיה תא בשח"_t;
  WKT1();
  ShortString<4> num = IntToStr((3 * IQ1) * (3 * IQ1));
  write_row(6, num + ":עוביר חטש"_t);
  write_row(7, " םינבלמ 3-ל קלוח עובירה"_t);
  write_row(8, "?ןבלמ לכ ףקיה והמ.םיווש"_t);
  square_in_three_strips();
  ANS = 8 * IQ1;
  STANS = "";
  CHKANSN();
}
