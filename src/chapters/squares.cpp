// SPDX-License-Identifier: GPL-2.0-or-later
// Chapter 4: squares. Perimeter and area of a square, tiling a square room,
// and a square built on the side of an equilateral triangle.
#include <string>

#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

// Horizontal extents are in TVY so that the squares are square in pixels.

void RIBUA() {
  SetColor(12);
  // Only the left edge is placed by column; the width is added in TVY, the same unit as the
  // height, so both stay 6*TVY when the cell size changes.
  const int x = 13 * TVX;
  Line(x, 10 * TVY, x + 6 * TVY, 10 * TVY);
  Line(x, 16 * TVY, x + 6 * TVY, 16 * TVY);
  Line(x, 10 * TVY, x, 16 * TVY);
  Line(x + 6 * TVY, 10 * TVY, x + 6 * TVY, 16 * TVY);
}

// A square of 5*TVY that keeps the bottom on row 16 but starts one row lower than RIBUA. QR9 uses
// it, and its text takes four rows where the exercises with RIBUA take at most three.
void RIBUA1() {
  SetColor(12);
  const int x = 13 * TVX;
  Line(x, 11 * TVY, x + 5 * TVY, 11 * TVY);
  Line(x, 16 * TVY, x + 5 * TVY, 16 * TVY);
  Line(x, 11 * TVY, x, 16 * TVY);
  Line(x + 5 * TVY, 11 * TVY, x + 5 * TVY, 16 * TVY);
}

// A filled square whose right side is the base of a triangle; leaves colour 13.
void square_with_triangle() {
  // The triangle's tip is on row 14, halfway between the square's top and bottom, so its two drawn
  // sides are equal. The third side is the right edge of the filled bar and gets no line of its
  // own.
  const int x = 13 * TVX;
  SetColor(12);
  SetFillStyle(SolidFill, 12);
  Bar(x, 11 * TVY, x + 6 * TVY, 17 * TVY);
  SetColor(13);
  Line(x + 6 * TVY, 17 * TVY, x + 10 * TVY, 14 * TVY);
  Line(x + 6 * TVY, 11 * TVY, x + 10 * TVY, 14 * TVY);
}

// The side's row that most generators open with.
void side_row(const ShortString<3>& side) {
  // Takes the side as text, so the caller can put the same string into STANS.
  write_row(6, side + " : עובירה עלצ ךרוא"_t);
}

}  // namespace

void QR1() {
  ClearDevice();
  Randomize();
  IQ1 = 12 + Random(40);
  STK = "עובירה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  side_row(num);
  write_row(7, ".עובירה ףקיה  תא בשח"_t);
  RIBUA();
  ANS = 4 * IQ1;
  STANS = "4X" + num;
  CHKANSN();
}

void QR2() {
  ClearDevice();
  Randomize();
  IQ1 = 2 + Random(20);
  IQ2 = 3 + Random(16);
  STK = "עובירה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  side_row(num);
  write_row(7, STI2 + " -ב עלצה תא ולידגה"_t);
  write_row(8, ".עובירה ףקיה  תא בשח"_t);
  RIBUA();
  // The change is made to the side before multiplying: 10 lengthened by 5 gives 4X(10+5), which is
  // 60.
  ANS = 4 * (IQ1 + IQ2);
  STANS = "4X(" + num + "+" + STI2 + ")";
  CHKANSN();
}

void QR3() {
  ClearDevice();
  Randomize();
  // The side starts at 30 while the cut is at most 18, so the shortened side is never less than
  // 12. Keep the ranges apart when changing either.
  IQ1 = 30 + Random(20);
  IQ2 = 3 + Random(16);
  STK = "עובירה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  side_row(num);
  write_row(7, STI2 + " -ב עלצה תא וניטקה"_t);
  write_row(8, ".עובירה ףקיה  תא בשח"_t);
  RIBUA();
  ANS = 4 * (IQ1 - IQ2);
  STANS = "4X(" + num + "-" + STI2 + ")";
  CHKANSN();
}

void QR4() {
  ClearDevice();
  Randomize();
  IQ1 = 9 + Random(10);
  STK = "עובירה חטש תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  side_row(num);
  write_row(7, ".עובירה חטש תא בשח"_t);
  RIBUA();
  // The side is at most 18, so the area stays at or below 324.
  ANS = IQ1 * IQ1;
  STANS = num + "X" + num;
  CHKANSN();
}

void QR5() {
  ClearDevice();
  Randomize();
  IQ1 = 2 + Random(10);
  IQ2 = 2 + Random(8);
  STK = "עובירה חטש תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  side_row(num);
  write_row(7, STI2 + " -ב עלצה תא ולידגה"_t);
  write_row(8, ".עובירה חטש תא בשח"_t);
  RIBUA();
  // The sum is squared as a whole: 6 and 4 give 100, not 36 + 16.
  ANS = (IQ1 + IQ2) * (IQ1 + IQ2);
  STANS = "(" + num + "+" + STI2 + ")X(" + num + "+" + STI2 + ")";
  CHKANSN();
}

void QR6() {
  ClearDevice();
  Randomize();
  // From 11 to 20 against a cut of at most 9, so the side left is 2 or more. Squaring would hide a
  // negative difference, which makes this range the only guard.
  IQ1 = 11 + Random(10);
  IQ2 = 2 + Random(8);
  STK = "עובירה חטש תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  side_row(num);
  write_row(7, STI2 + " -ב עלצה תא וניטקה"_t);
  write_row(8, ".עובירה חטש תא בשח"_t);
  RIBUA();
  ANS = (IQ1 - IQ2) * (IQ1 - IQ2);
  STANS = "(" + num + "-" + STI2 + ")X(" + num + "-" + STI2 + ")";
  CHKANSN();
}

void QR7() {
  ClearDevice();
  Randomize();
  IQ1 = 11 + Random(20);  // the side, not shown
  STK = "עובירה חטש תא בשח"_t;
  WKT1();
  // Built as four times the side, so both divisions by 4 in STANS are exact: side 12 shows 48, and
  // the answer is 144.
  ShortString<3> num = IntToStr(4 * IQ1);
  write_row(6, num + " : עוביר לש ופקיה"_t);
  write_row(7, ".עובירה חטש תא בשח"_t);
  RIBUA();
  ANS = IQ1 * IQ1;
  STANS = "(" + num + ":4)X(" + num + ":4)";
  CHKANSN();
}

void QR8() {
  ClearDevice();
  Randomize();
  IQ1 = 10 + Random(20);  // the side, not shown
  STK = "עובירה ףקיה תא בשח"_t;
  WKT1();
  // A perfect square, so the root is whole. The largest, 29 x 29 = 841, still has three digits and
  // fits num.
  ShortString<3> num = IntToStr(IQ1 * IQ1);
  write_row(6, num + " : עובירה חטש"_t);
  write_row(7, ".עובירה ףקיה  תא בשח"_t);
  RIBUA();
  ANS = 4 * IQ1;
  // The root sign is a single character and has to become a string first; added directly to the
  // literal it would move the pointer instead of joining text.
  STANS = "4X(" + std::string(1, text::kSquareRoot) + num + ")";
  CHKANSN();
}

void QR9() {
  ClearDevice();
  Randomize();
  // The tile is drawn before the room because the room's side is a multiple of it.
  IQ2 = 1 + Random(20);  // the tile's side
  const std::int32_t k = 9 + Random(10);
  IQ1 = k * IQ2;  // the room's side, a whole number of tiles
  STK = "םיחיראה רפסמ תא בשח"_t;
  WKT1();
  ShortString<4> num = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, ".מ״ס "_t + num + " : יעוביר רדח ךרוא"_t);
  write_row(7, "םיחיראב רדחה תא ופציר"_t);
  write_row(8, ".מ״ס "_t + STI2 + " :ךרואב םייעוביר"_t);
  write_row(9, ".שרדנה םיחיראה רפסמ תא בשח"_t);
  RIBUA1();
  // Equal to k * k, with no tile cut: tile 5 and k 10 make a room of 50, and 2500 / 25 is 100. The
  // room can reach 360, whose square, 129600, needs more than 16 bits.
  ANS = (IQ1 * IQ1) / (IQ2 * IQ2);
  STANS = "(" + num + "X" + num + "):(" + STI2 + "X" + STI2 + ")";
  CHKANSN();
}

void QR10() {
  ClearDevice();
  Randomize();
  // Integer division gives 5 to 15. The two ends come up half as often as the rest, since only 11
  // yields 5 and only 30 yields 15.
  IQ1 = (11 + Random(20)) / 2;
  STK = "עובירה חטש תא בשח"_t;
  WKT1();
  // The square shares its side with the triangle, so a third of this perimeter is the square's
  // side: 24 gives 8 and the area 64.
  ShortString<3> num = IntToStr(3 * IQ1);
  write_row(6, num + ":תועלצ הווש שלושמ ףקיה"_t);
  write_row(7, "ונב ויתועלצמ תחא לע"_t);
  write_row(8, "? עובירה חטש והמ .עוביר"_t);
  square_with_triangle();
  ANS = IQ1 * IQ1;
  STANS = "(" + num + ":3)X(" + num + ":3)  ";
  CHKANSN();
}

// Same draws and figure as QR10, asking for the perimeter: a triangle of 24 gives (24:3)X4, which
// is 32.
void QR11() {
  ClearDevice();
  Randomize();
  IQ1 = (11 + Random(20)) / 2;
  STK = "עובירה ףקיה תא בשח"_t;
  WKT1();
  ShortString<3> num = IntToStr(3 * IQ1);
  write_row(6, num + ":תועלצ הווש שלושמ ףקיה"_t);
  write_row(7, "ונב ויתועלצמ תחא לע"_t);
  write_row(8, "? עובירה ףקיה והמ .עוביר"_t);
  square_with_triangle();
  ANS = 4 * IQ1;
  STANS = "(" + num + ":3)X4  ";
  CHKANSN();
}
