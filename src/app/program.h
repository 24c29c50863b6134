// SPDX-License-Identifier: GPL-2.0-or-later
// The whole run: start-up, title and option screens, the chapter menu and
// its chapter loop, and the end of the run.
#pragma once

#include <cstdint>

extern std::int16_t I1, I2;  // inset steps of the title bands
extern char CH1;             // key read on the option screens
extern std::int16_t IR;      // index of the exercise drawn

void GRMODE();
void TITLE_SCREEN();
void SOUND_CHOICE();
void TONE_CHOICE();
void CHAPTER_MENU();  // the menu loop, until Escape
void RUN_CHAPTER();   // exercises of chapter IZN until Escape
void PROGRAM();       // the main procedure

namespace app {
// Every program variable back to its start value: a fresh run.
void reset_all();
// The drill's variables back to their start values for another run in the
// same window and with the same outputs (the platform, the graphics kernel
// and the DOS files stay as they are); the random generator starts as at
// program start. The record is closed before and opened after by the caller.
void reset_drill();
}  // namespace app
