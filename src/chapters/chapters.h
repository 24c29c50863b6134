// SPDX-License-Identifier: GPL-2.0-or-later
// The question generators of the nine chapters: one list a chapter, in
// dispatch order. Each chapter's source draws its figures first, then its
// generators.
//
// An entry is X(generator, kind): the generator's procedure, whose name is
// also the name the drill's events, the trace and the record give, and the
// kind of exercise it poses (chapters/kinds.h). A kind's first word is what
// the title asks for; the rest tells the generators of a chapter apart by
// what their statement gives. Unlike the screens' texts the kinds are in
// logical order: they are read as HTML and in a sheet.
//
// The lists declare the procedures (below), give the chapter table its
// exercises (app/chapter_table.cpp) and the kinds their names
// (chapters/kinds.cpp). The chapter loop runs entry Random(count), so an
// entry's place and a list's length are the drill's: a new generator goes
// at the end of its chapter's list.
#pragma once

// clang-format off
// Angles
#define GEODRILL_ANGLES(X) \
  X(QZ1, "זוית צמודה") \
  X(QZ2, "זוית צמודה (גדולה ב־)") \
  X(QZ3, "זוית צמודה (גדולה פי)") \
  X(QZ4, "זוית רביעית מסביב לנקודה") \
  X(QZ5, "זוית בין מחוגי השעון")
// Triangles I
#define GEODRILL_TRIANGLES1(X) \
  X(QS1, "זוית חדה במשולש ישר זוית") \
  X(QS2, "זוית בסיס במשולש שווה שוקיים") \
  X(QS3, "זוית שלישית במשולש") \
  X(QS4, "היקף משולש משלוש צלעות") \
  X(QS5, "היקף משולש (צלעות קטנות ב־)") \
  X(QS6, "צלע שלישית מהיקף המשולש") \
  X(QS7, "היקף משולש שווה צלעות") \
  X(QS8, "היקף משולש שווה שוקיים") \
  X(QS9, "זוית ראש במשולש שווה שוקיים")
// Triangles II
#define GEODRILL_TRIANGLES2(X) \
  X(QS10, "שטח משולש מבסיס וגובה") \
  X(QS11, "שטח משולש (גובה גדול ב־)") \
  X(QS12, "שטח משולש ישר זוית, ניצבים שווים") \
  X(QS13, "שטח משולש (גובה גדול פי)") \
  X(QS14, "בסיס משולש משטח וגובה") \
  X(QS15, "שטח משולש ישר זוית (ניצב גדול ב־)") \
  X(QS16, "גובה משולש משטח ובסיס") \
  X(QS17, "גובה משולש שווה צלעות") \
  X(QS18, "שטח משולש שהאריכו את גובהו")
// Squares
#define GEODRILL_SQUARES(X) \
  X(QR1, "היקף ריבוע") \
  X(QR2, "היקף ריבוע שהגדילו את צלעו") \
  X(QR3, "היקף ריבוע שהקטינו את צלעו") \
  X(QR4, "שטח ריבוע") \
  X(QR5, "שטח ריבוע שהגדילו את צלעו") \
  X(QR6, "שטח ריבוע שהקטינו את צלעו") \
  X(QR7, "שטח ריבוע מהיקפו") \
  X(QR8, "היקף ריבוע משטחו") \
  X(QR9, "מספר האריחים לריצוף חדר") \
  X(QR10, "שטח ריבוע על צלע משולש") \
  X(QR11, "היקף ריבוע על צלע משולש")
// Rectangles
#define GEODRILL_RECTANGLES(X) \
  X(QL1, "היקף מלבן שהכפילו את צלעותיו") \
  X(QL2, "שטח מלבן") \
  X(QL3, "שטח מלבן שהכפילו את צלעותיו") \
  X(QL4, "היקף מלבן") \
  X(QL5, "היקף מלבן שהגדילו את אורכו") \
  X(QL6, "היקף מלבן שהגדילו את רוחבו") \
  X(QL7, "היקף מלבן מריבוע שחולק ל־2") \
  X(QL8, "שטח מלבן מריבוע שחולק ל־3") \
  X(QL9, "היקף מלבן מריבוע שחולק ל־3")
// Parallelogram
#define GEODRILL_PARALLELOGRAM(X) \
  X(QMK1, "צלע צדדית של מקבילית") \
  X(QMK2, "צלע צדדית של מקבילית (בסיס גדול ב־)") \
  X(QMK3, "שטח מקבילית") \
  X(QMK4, "גובה מקבילית") \
  X(QMK5, "בסיס מקבילית") \
  X(QMK6, "זוית סמוכה במקבילית") \
  X(QMK7, "זוית כהה במקבילית") \
  X(QMK8, "היקף מקבילית")
// Rhombus
#define GEODRILL_RHOMBUS(X) \
  X(QMU1, "זוית כהה במעוין") \
  X(QMU2, "שטח מעוין מאלכסוניו") \
  X(QMU3, "שטח מעוין מהיקף וגובה") \
  X(QMU4, "זוית חדה במעוין") \
  X(QMU5, "אלכסון מעוין") \
  X(QMU6, "גובה מעוין")
// Trapezoid
#define GEODRILL_TRAPEZOID(X) \
  X(QTR1, "היקף טרפז שווה שוקיים") \
  X(QTR2, "היקף טרפז") \
  X(QTR3, "שוק טרפז שווה שוקיים") \
  X(QTR4, "שטח טרפז") \
  X(QTR5, "בסיס תחתון של טרפז") \
  X(QTR6, "בסיס עליון של טרפז")
// Circle (its second exercise is the clock of the angles chapter)
#define GEODRILL_CIRCLE(X) \
  X(QMG1, "היקף מעגל") \
  X(QZ5, "זוית בין מחוגי השעון") \
  X(QMG3, "קוטר מעגל") \
  X(QMG4, "מחיר גדר סביב מעגל") \
  X(QMG5, "מרחק סביב מעגל") \
  X(QMG6, "מספר סיבובים של אופן")
// clang-format on

// Every list, chapter by chapter.
#define GEODRILL_CHAPTERS(LIST) \
  LIST(GEODRILL_ANGLES)         \
  LIST(GEODRILL_TRIANGLES1)     \
  LIST(GEODRILL_TRIANGLES2)     \
  LIST(GEODRILL_SQUARES)        \
  LIST(GEODRILL_RECTANGLES)     \
  LIST(GEODRILL_PARALLELOGRAM)  \
  LIST(GEODRILL_RHOMBUS)        \
  LIST(GEODRILL_TRAPEZOID)      \
  LIST(GEODRILL_CIRCLE)

#define GEODRILL_DECLARE_GENERATOR(generator, kind) void generator();
#define GEODRILL_DECLARE_CHAPTER(list) list(GEODRILL_DECLARE_GENERATOR)
GEODRILL_CHAPTERS(GEODRILL_DECLARE_CHAPTER)
#undef GEODRILL_DECLARE_CHAPTER
#undef GEODRILL_DECLARE_GENERATOR
