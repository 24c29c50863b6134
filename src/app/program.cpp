// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/program.h"

#include "app/chapter_table.h"
#include "app/score_table.h"
#include "dos/crt.h"
#include "dos/dosfile.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/text.h"
#include "platform/reset.h"
#include "quiz/question.h"
#include "screen/screen.h"
#include "sound/feedback.h"
#include "sound/voice.h"
#include "soundcard/sbkit.h"

// Runs the drill from entering graphics mode to restoring the text screen. PROGRAM calls the
// screens in a fixed order, and they pass their results on through globals: the option screens set
// SWRM and SWZL, the menu sets IZN, and RUN_CHAPTER draws exercises for it. Both loops end on
// Escape in CH. The functions at the end put the variables back for another run.
std::int16_t I1 = 0, I2 = 0;
char CH1 = 0;
std::int16_t IR = 0;

void GRMODE() {
  int gd = 0, gm = 0;
  DetectGraph(gd, gm);
  // BGI numbers CGA 1, MCGA 2 and EGA 3, so adapters below EGA all run as CGA in mode 1.
  if (gd < 3) {
    gd = 1;
    gm = 1;
  }
  InitGraph(gd, gm, "");
  GD = static_cast<std::int16_t>(gd);
  GM = static_cast<std::int16_t>(gm);
  SetLineStyle(SolidLn, 0, ThickWidth);
}

void TITLE_SCREEN() {
  // Each bar lies inside the one before, so they must be drawn from the outside in. I1, I2 and the
  // cell sizes have to be set by now.
  for (int k = 0; k <= GetMaxColor() - 1; ++k) {
    SetColor(k);
    SetFillStyle(SolidFill, k);
    Bar(k * I1, k * I2, GetMaxX() - k * I1, GetMaxY() - k * I2);
    Delay(30);
  }
  // With 16 colours the innermost bar was just filled with colour 14, the colour of the text to
  // come; it is refilled with 1 so the text shows.
  if (!CgaLayout()) {
    const int k = GetMaxColor() - 1;
    SetFillStyle(SolidFill, 1);
    Bar(k * I1, k * I2, GetMaxX() - k * I1, GetMaxY() - k * I2);
  }
  KOT();
  OutTextXY(GetMaxX() / 2, 2 * TVY + 4, "תירמלק"_t);
  SetColor(14);
  OutTextXY(GetMaxX() / 2, GetMaxY() / 2 - 35, "  ןוטמואג "_t);
  OutTextXY(GetMaxX() / 2 + 10, GetMaxY() / 2, " תותיכל  "_t);
  OutTextXY(GetMaxX() / 2 + 10, GetMaxY() / 2 + 35, " ה  -  ג "_t);
  OutTextXY(GetMaxX() / 2 + 10, GetMaxY() / 2 + 70, "97 תרודהמ"_t);
  XKOT();
  ENT();
  AnyKeyNext();
  CH = ReadKey();
}

void SOUND_CHOICE() {
  CH1 = '4';
  ClearDevice();
  SetFillStyle(SolidFill, 1);
  Bar(5, 5, GetMaxX() - 5, 100);
  SetTextStyle(DefaultFont, HorizDir, 3);
  SetColor(12);
  SetFillStyle(SolidFill, 9);
  Bar(5, 105, GetMaxX() - 5, GetMaxY());
  OutTextXY(18 * TVX, 3 * TVY, "לוק תריחב"_t);
  SetTextStyle(DefaultFont, HorizDir, 2);
  SetColor(14);
  OutTextXY(18 * TVX, 8 * TVY, "1 -     לוק סיטרכב העמשה"_t);
  OutTextXY(18 * TVX, 10 * TVY, "2 -              לוק אלל"_t);
  SetColor(15);
  CH1 = ReadKey();
  // What is stored is not the key: '2' becomes '3' for no voice, and any other key becomes '2',
  // the value PROGRAM tests before shutting the voice down.
  if (CH1 == '2') {
    CH1 = '3';
  } else {
    CH1 = '2';
    INIT_VOC();
  }
  SWRM = CH1;
}

namespace {

// The head shared by the tone choice and the menu.
void title_word_screen() {
  ClearDevice();
  KOT();
  OutTextXY(GetMaxX() / 2, 2 * TVY + 4, "  ןוטמואג"_t);
  SetColor(3);
  OutTextXY(GetMaxX() / 2, 20 * TVY, "תירמלק"_t);
  XKOT1();
}

}  // namespace

void TONE_CHOICE() {
  CH1 = '4';
  do {
    title_word_screen();
    OutTextXY(GetMaxX() / 2, 7 * TVY, "לילצב שומיש תריחב"_t);
    OutTextXY(GetMaxX() / 2, 11 * TVY, "1 -     םילילצ תעמשה"_t);
    OutTextXY(GetMaxX() / 2, 13 * TVY, "2 - םילילצ תעמשה אלל"_t);
    CH1 = ReadKey();
    SWZL = CH1;
  } while (CH1 != '1' && CH1 != '2');
}

void RUN_CHAPTER() {
  const app::Chapter& c = app::chapter(IZN);
  while (CH != 27) {
    // IR counts from the chapter's base, so the base comes off again for the index: in chapter 3 a
    // draw of 4 gives IR 14, index 4, QS14.
    IR = static_cast<std::int16_t>(Random(static_cast<int>(c.exercises.size())) + c.base);
    const app::Exercise& e = c.exercises[static_cast<std::size_t>(IR - c.base)];
    // Set before the run, so that whatever the generator reports carries its own name.
    quiz::current_generator = e.name;
    e.run();
  }
  // Without this the Escape that left the chapter would end the menu loop too.
  CH = ' ';
}

void CHAPTER_MENU() {
  const auto& menu = app::menu_rows();
  while (CH != 27) {
    title_word_screen();
    SetColor(11);
    YMK = 5;
    ST = "ךשמהל קרפה רפסמ תא שקה"_t;
    WR2();
    if (!CgaLayout()) {
      // Each block takes five random numbers, 950 for each drawing of the menu, from the same
      // generator that picks the exercises. Changing the count or the calls changes what a given
      // seed draws later.
      for (int n = 0; n < 190; ++n) {
        SetColor(1 + Random(15));
        const int side = Random(2);
        const int top = Random(GetMaxY() - 2 * TVY);
        SetFillStyle(SolidFill, Random(15));
        const int column = Random(3);
        if (side == 0)
          Bar(GetMaxX() - TVX * (column + 1), top, GetMaxX() - TVX * column, top + TVY);
        else
          Bar(TVX * column, top, TVX * (column + 1), top + TVY);
      }
    }
    SetColor(CgaLayout() ? 2 : 14);
    for (int r = 0; r < 7; ++r) {
      YMK = static_cast<std::int16_t>(7 + r);
      ST = menu[r];
      WR2();
    }
    SetTextJustify(LeftText, BottomText);
    CH = ReadKey();
    if (CH >= '1' && CH <= '9') {
      IZN = static_cast<std::int16_t>(CH - '0');
      RUN_CHAPTER();
    }
  }
}

void PROGRAM() {
  GRMODE();
  for (auto& row : VZN) row[1] = row[2] = 0;
  SetBkColor(1);
  // A grid of 40 by 20 cells, 15 by 23 pixels at 640x480. It needs the graphics mode set, and the
  // screens below need it.
  TVX = static_cast<std::int16_t>(GetMaxX() / 40);
  TVY = static_cast<std::int16_t>(GetMaxY() / 20);
  // At 640x480 with 16 colours the steps are 14 and 10, so the last title bar is inset by 196 and
  // 140, leaving the middle free for text.
  I1 = static_cast<std::int16_t>((GetMaxX() / GetMaxColor()) / 3);
  I2 = static_cast<std::int16_t>((GetMaxY() / GetMaxColor()) / 3);
  TITLE_SCREEN();
  SOUND_CHOICE();
  TONE_CHOICE();
  CHAPTER_MENU();
  TZN();
  ENT();
  AnyKeyNext();
  CH = ReadKey();
  if (SWRM == '2' && SW_VOC) VOC_SHUTDOWN();
  RestoreCrtMode();
}

namespace {
void reset_program() {
  I1 = I2 = 0;
  CH1 = 0;
  IR = 0;
}
const plat::ResetHook reset_hook(plat::Layer::App, &reset_program);
}  // namespace

namespace app {
void reset_all() {
  plat::reset_modules();
}
void reset_drill() {
  // Only hooks above the Dos layer run here, so the runtime is reset by a call of its own.
  plat::reset_modules_above(plat::Layer::Dos);
  runtime::reset();
}
}  // namespace app
