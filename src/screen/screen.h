// SPDX-License-Identifier: GPL-2.0-or-later
// The screen grid, the title boxes, the text styles, the row writers and the
// prompt line that every screen is written with.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/shortstring.h"

// Graphics driver and mode after start-up; GD = 1 is the CGA layout.
extern std::int16_t GD, GM;
// One grid cell in pixels: the screen is 40 cells wide and 20 high.
extern std::int16_t TVX, TVY;

extern ShortString<40> ST;   // the line being written
extern ShortString<40> STK;  // the exercise title
extern std::int16_t YMK;     // its row
extern std::int16_t IWRT;    // y of the last row written
extern std::int16_t TVGDL;   // text size last set by a style routine

bool CgaLayout();

void MISG();   // title box, 20 cells wide
void MISG1();  // wide title box, 36 cells wide
void KOT();    // MISG and the title style
void KOT1();   // MISG1 and the title style
void XKOT();   // body style
void XKOT1();  // body style, menu colour
void WKT1();   // the exercise title STK in the wide box, then the body style
void WR1();    // ST centred on question row YMK
void WR2();    // ST centred on menu row YMK
void ENT();    // the prompt line on row 18

// ST := text; YMK := row; WR1: one statement row of an exercise.
void write_row(int row, std::string_view text);

namespace screen {
// y of question row r and of menu row r in the running layout.
int wr1_y(int r);
int wr2_y(int r);
// The prompt line's text.
const char* prompt_text();
void reset();
}  // namespace screen
