// SPDX-License-Identifier: GPL-2.0-or-later
// The four triangle outlines that both triangle chapters draw. Each sets
// colour 12, draws three lines on the grid and leaves colour 12 in force for
// the answer field.
#pragma once

void MSLS1();  // wide isosceles, base 12 cells
void MSLS2();  // scalene, base sloping down to the right
void MSLS3();  // narrow isosceles, base 8 cells
void MSLS4();  // right angle at the bottom left
