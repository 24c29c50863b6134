// SPDX-License-Identifier: GPL-2.0-or-later
// Triangles II: the area of a triangle, and the base or the height from it.
// Every exercise's first draw is an even base, so each halving is exact.
#include "chapters/chapters.h"
#include "chapters/triangle_figures.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

std::int32_t EvenBase() {
  return 2 * (11 + Random(25));
}

}  // namespace

// Area from base and height.
void QS10() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  IQ2 = 11 + Random(15);
  STK = "שלושמה חטש תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, ",מ״ס "_t + STI1 + " אוה שלושמה סיסב"_t);
  write_row(7, ".מ״ס "_t + STI2 + " והבוגו"_t);
  write_row(8, ".שלושמה חטש תא בשח"_t);
  MSLS3();
  ANS = (IQ1 * IQ2) / 2;
  STANS = "(" + STI1 + "X" + STI2 + "):2  ";
  CHKANSN();
}

// Area, the height exceeding the base.
void QS11() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  IQ2 = 6 + Random(15);
  STK = "שלושמה חטש תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, ",מ״ס "_t + STI1 + " אוה שלושמה סיסב"_t);
  write_row(7, ".מ״ס "_t + STI2 + "-ב סיסבהמ לודג והבוגו"_t);
  write_row(8, ".שלושמה חטש תא בשח"_t);
  MSLS3();
  ANS = ((IQ1 + IQ2) * IQ1) / 2;
  STANS = "(" + STI1 + "X(" + STI1 + "+" + STI2 + ")):2  ";
  CHKANSN();
}

// Area of a right triangle with equal legs.
void QS12() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  STK = "שלושמה חטש תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  write_row(6, ".מ״ס "_t + STI1 + " תיוז רשי שלושמ יבצינ ךרוא"_t);
  write_row(7, "(הווש םהינש ךרוא)"_t);
  SetColor(13);
  write_row(8, ".שלושמה חטש תא בשח"_t);
  MSLS4();
  ANS = (IQ1 * IQ1) / 2;
  STANS = "(" + STI1 + "X" + STI1 + "):2  ";
  CHKANSN();
}

// Area, the height a multiple of the base.
void QS13() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  IQ2 = 3 + Random(5);
  STK = "שלושמה חטש תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, ",מ״ס "_t + STI1 + " אוה שלושמה סיסב"_t);
  write_row(7, "."_t + STI2 + " יפ סיסבהמ לודג והבוגו"_t);
  write_row(8, ".שלושמה חטש תא בשח"_t);
  MSLS3();
  ANS = ((IQ1 * IQ2) * IQ1) / 2;
  STANS = "(" + STI1 + "X(" + STI1 + "X" + STI2 + ")):2  ";
  CHKANSN();
}

// The base from area and height.
void QS14() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  IQ2 = 11 + Random(15);
  IQ3 = (IQ1 * IQ2) / 2;
  STK = "שלושמה סיסב תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ3);
  STI2 = IntToStr(IQ2);
  write_row(6, ",ר״מס "_t + STI1 + " אוה שלושמה חטש"_t);
  write_row(7, ".מ״ס "_t + STI2 + " והבוגו"_t);
  write_row(8, ".שלושמה סיסב ךרוא תא בשח"_t);
  MSLS3();
  ANS = IQ1;
  STANS = "(" + STI1 + "X2):" + STI2 + "   ";
  CHKANSN();
}

// Area of a right triangle, the second leg longer.
void QS15() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  IQ2 = 6 + Random(15);
  STK = "שלושמה חטש תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, ",מ״ס "_t + STI1 + " אוה תיוז רשי שלושמ בצינ ךרוא"_t);
  write_row(7, ".מ״ס "_t + STI2 + "-ב ןושארהמ לודג ינשה בצינה"_t);
  write_row(8, ".שלושמה חטש תא בשח"_t);
  MSLS4();
  ANS = ((IQ1 + IQ2) * IQ1) / 2;
  STANS = "(" + STI1 + "X(" + STI1 + "+" + STI2 + ")):2  ";
  CHKANSN();
}

// The height from area and base.
void QS16() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  IQ2 = 11 + Random(15);
  IQ3 = (IQ1 * IQ2) / 2;
  STK = "שלושמה הבוג תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ3);
  STI2 = IntToStr(IQ1);
  write_row(6, ",ר״מס "_t + STI1 + " אוה שלושמה חטש"_t);
  write_row(7, ".מ״ס "_t + STI2 + " וסיסבו"_t);
  write_row(8, ".שלושמה הבוג ךרוא תא בשח"_t);
  MSLS3();
  ANS = IQ2;
  STANS = "(" + STI1 + "X2):" + STI2 + "   ";
  CHKANSN();
}

// The height of an "equilateral" triangle from its area and perimeter. The
// height is drawn apart from the side, so only area = side x height / 2
// holds, and that is what the computation shows.
void QS17() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  IQ2 = 11 + Random(15);
  IQ3 = (IQ1 * IQ2) / 2;
  STK = "שלושמה הבוג תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ3);
  STI2 = IntToStr(3 * IQ1);
  write_row(6, ",ר״מס "_t + STI1 + " אוה תועלצ הווש שלושמ חטש"_t);
  write_row(7, ".מ״ס "_t + STI2 + " ופיקהו"_t);
  write_row(8, ".שלושמה הבוג ךרוא תא בשח"_t);
  MSLS3();
  ANS = IQ2;
  STANS = "(" + STI1 + "X2):(" + STI2 + ":3)  ";
  CHKANSN();
}

// The area after the height was lengthened; the old height is not shown.
void QS18() {
  ClearDevice();
  Randomize();
  IQ1 = EvenBase();
  IQ2 = 11 + Random(15);
  IQ3 = (IQ1 * IQ2) / 2;
  IQ4 = 2 + Random(4);
  STK = "שלושמה חטש תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ3);
  STI2 = IntToStr(IQ1);
  STI4 = IntToStr(IQ4);
  write_row(6, ",ר״מס "_t + STI1 + " אוה שלושמה חטש"_t);
  write_row(7, ".מ״ס "_t + STI2 + " וסיסבו"_t);
  write_row(8, ".מ״ס "_t + STI4 + "-ב שלושמה הבוג תא וכיראה"_t);
  SetColor(13);
  write_row(9, ".שדחה שלושמה חטש תא בשח"_t);
  MSLS3();
  ANS = ((IQ2 + IQ4) * IQ1) / 2;
  // The inner bracket (area x 2 : base) is the old height.
  STANS = "(" + STI2 + "X((" + STI1 + "X2:" + STI2 + ")+" + STI4 + ")):2  ";
  CHKANSN();
}
