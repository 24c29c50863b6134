// SPDX-License-Identifier: GPL-2.0-or-later
// Chapter 1, angles: adjacent angles on a straight line, angles around a
// point, and the angle between the hands of a clock.
#include <cmath>
#include <numbers>

#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

// Two adjacent angles on a straight line, in the thick style WKT1 leaves.
void adjacent_angles() {
  SetColor(12);
  Line(12 * TVX, 15 * TVY, 24 * TVX, 15 * TVY);
  Arc(18 * TVX, 15 * TVY, 0, 180, TVX);
  SetLineStyle(SolidLn, 0, ThickWidth);
  Line(18 * TVX, 15 * TVY, 20 * TVX, 11 * TVY);
}

// Four rays from one point.
void four_rays() {
  SetColor(12);
  Line(12 * TVX, 13 * TVY, 18 * TVX, 14 * TVY);
  Line(12 * TVX, 13 * TVY, 14 * TVX, 16 * TVY);
  Line(12 * TVX, 13 * TVY, 9 * TVX, 16 * TVY);
  Line(12 * TVX, 13 * TVY, 6 * TVX, 11 * TVY);
}

// The clock face: centre (11, 13) in grid units, radius 4 columns in pixels
// both ways, so the marks lie on a round circle.
int clock_cx() {
  return 11 * TVX;
}
int clock_cy() {
  return 13 * TVY;
}
double clock_r() {
  return 4.0 * TVX;
}

// The point at fraction f of the radius, theta clockwise from 12 o'clock.
int clock_x(double theta, double f) {
  return clock_cx() + RoundHalfAway(f * clock_r() * std::sin(theta));
}
int clock_y(double theta, double f) {
  return clock_cy() + RoundHalfAway(-f * clock_r() * std::cos(theta));
}

void clock_mark(double theta) {
  Line(clock_x(theta, 0.85), clock_y(theta, 0.85), clock_x(theta, 0.95), clock_y(theta, 0.95));
}

// Minute marks. The lines stay thin to the end of the exercise.
void WA_DRAW_SCALE_LINES() {
  SetLineStyle(SolidLn, 0, NormWidth);
  double theta = 0;
  for (int k = 0; k <= 59; ++k) {
    SetColor(CgaLayout() ? 2 : 14);
    clock_mark(theta);
    // Grown by addition, not k * step: the rounding of the marks follows it.
    theta += 2 * std::numbers::pi / 60;
  }
}

// Hour marks and the two hands at IQ1 and IQ2. No numerals on the face.
void WA_DRAW_SCALE_NUMBERS() {
  SetTextJustify(CenterText, CenterText);
  SetLineStyle(SolidLn, 0, NormWidth);
  double theta = std::numbers::pi / 6;
  for (int h = 1; h <= 12; ++h) {
    if (h == IQ1 || h == IQ2) {
      SetColor(CgaLayout() ? 3 : 15);
      Line(clock_cx(), clock_cy(), clock_x(theta, 0.85), clock_y(theta, 0.85));
    }
    SetColor(CgaLayout() ? 2 : 14);
    clock_mark(theta);
    // Left for the answer field.
    SetColor(3);
    theta += std::numbers::pi / 6;
  }
  SetTextJustify(LeftText, TopText);
}

}  // namespace

void QZ1() {
  ClearDevice();
  Randomize();
  IQ1 = 1 + Random(170);
  STK = "הדומצה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  write_row(6, ".תולעמ "_t + STI1 + " :תב איה תודומצה תויוזה תחא"_t);
  write_row(7, ".הינשה הדומצה תיוזה לדוג תא בשח"_t);
  adjacent_angles();
  ANS = 180 - IQ1;
  STANS = "180-" + STI1;
  CHKANSN();
}

void QZ2() {
  ClearDevice();
  Randomize();
  IQ1 = 2 * (11 + Random(20));
  STK = "הדומצה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  write_row(6, "תולעמ "_t + STI1 + " :ב הלודג תודומצה תויוזה תחא"_t);
  write_row(7, ".הינשה הדומצה תיוזהמ"_t);
  write_row(8, ".הינשה הדומצה תיוזה לדוג תא בשח"_t);
  adjacent_angles();
  ANS = (180 - IQ1) / 2;
  STANS = "(180-" + STI1 + "):2  ";
  CHKANSN();
}

void QZ3() {
  ClearDevice();
  Randomize();
  IQ1 = 3 + Random(4);
  IQ2 = 180 / IQ1;
  IQ1 = (180 / IQ2) - 1;
  STK = "הדומצה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  write_row(6, STI1 + " : יפ הלודג תודומצה תויוזה תחא"_t);
  write_row(7, ".הינשה הדומצה תיוזהמ"_t);
  write_row(8, ".הינשה הדומצה תיוזה לדוג תא בשח"_t);
  adjacent_angles();
  ANS = 180 / (IQ1 + 1);
  STANS = "180 : (" + STI1 + "+1)  ";
  CHKANSN();
}

void QZ4() {
  ClearDevice();
  Randomize();
  IQ1 = 1 + Random(120);
  IQ2 = 1 + Random(110);
  IQ3 = 1 + Random(100);
  STK = "הרסחה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  STI3 = IntToStr(IQ3);
  write_row(6, "תב תחאה :תויוז 4 הדוקנל ביבסמ"_t);
  write_row(7, ",תולעמ "_t + STI2 + ":תב הינשה ,תולעמ "_t + STI1);
  write_row(8, ".תולעמ "_t + STI3 + " :תב תישילשהו"_t);
  write_row(9, ".תיעיברה תיוזה לדוג תא בשח"_t);
  four_rays();
  ANS = 360 - (IQ1 + IQ2 + IQ3);
  STANS = "360-(" + STI1 + "+" + STI2 + "+" + STI3 + ") ";
  CHKANSN();
}

void QZ5() {
  ClearDevice();
  Randomize();
  IQ1 = 1 + Random(5);
  IQ2 = IQ1 + 2 + Random(5);
  STK = "הרסחה תיוזה תא בשח"_t;
  WKT1();
  STI1 = IntToStr(IQ1);
  STI2 = IntToStr(IQ2);
  write_row(6, "לע  הארמ ןועשה לש לודגה גוחמה"_t);
  write_row(7, "."_t + STI2 + " :לע הארמ ןטקה גוחמה ,"_t + STI1);
  write_row(8, "ןיב (תולעמב) תיוזה לדוג המ"_t);
  write_row(9, ".ןטקה גוחמל לודגה גוחמה"_t);
  // No visible effect: both routines set their own colours.
  SetColor(12);
  WA_DRAW_SCALE_LINES();
  WA_DRAW_SCALE_NUMBERS();
  ANS = (IQ2 - IQ1) * 30;
  STANS = "(" + STI2 + "-" + STI1 + ") X 30 ";
  CHKANSN();
}
