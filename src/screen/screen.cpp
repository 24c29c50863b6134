// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/screen.h"

#include "dos/graph.h"
#include "dos/text.h"
#include "platform/reset.h"

// Draws title boxes and centred text rows on a grid whose cell is TVX by TVY pixels, with its own
// colours, text sizes and row spacing for CGA. The routines pass their data through the globals:
// the text goes into ST and the row into YMK, then a row writer works out the y, keeps it in IWRT
// and draws. GD, TVX and TVY must be set first, since layout and positions follow from them.
std::int16_t GD = 0, GM = 0;
std::int16_t TVX = 0, TVY = 0;
ShortString<40> ST;
ShortString<40> STK;
std::int16_t YMK = 0;
std::int16_t IWRT = 0;
std::int16_t TVGDL = 0;

bool CgaLayout() {
  return GD == 1;
}

namespace {

void title_box(int half_width_cells) {
  if (CgaLayout()) {
    SetColor(1);
    SetFillStyle(SolidFill, 1);
  } else {
    // The outline keeps whatever colour the last drawing left.
    SetFillStyle(SolidFill, 14);
  }
  Bar3D(GetMaxX() / 2 - half_width_cells * TVX, TVY / 2, GetMaxX() / 2 + half_width_cells * TVX,
        3 * TVY, TVY / 3, TopOn);
  if (CgaLayout()) SetColor(2);
}

void title_style() {
  SetTextJustify(CenterText, BottomText);
  TVGDL = CgaLayout() ? 1 : 3;
  SetTextStyle(DefaultFont, HorizDir, TVGDL);
  SetColor(4);
  if (CgaLayout()) SetColor(2);
}

void body_style(int cga_color) {
  SetTextJustify(CenterText, BottomText);
  TVGDL = CgaLayout() ? 1 : 2;
  SetTextStyle(DefaultFont, HorizDir, TVGDL);
  SetColor(14);
  if (CgaLayout()) SetColor(cga_color);
  SetLineStyle(SolidLn, 0, ThickWidth);
}

}  // namespace

void MISG() {
  title_box(10);
}
void MISG1() {
  title_box(18);
}

void KOT() {
  MISG();
  title_style();
}

void KOT1() {
  MISG1();
  title_style();
}

void XKOT() {
  body_style(3);
}
void XKOT1() {
  body_style(1);
}

// The box comes first because its fill would cover the title; the text's bottom edge sits 4 pixels
// below the second cell.
void WKT1() {
  KOT1();
  OutTextXY(GetMaxX() / 2, 2 * TVY + 4, STK);
  XKOT();
}

void WR1() {
  IWRT = static_cast<std::int16_t>(screen::wr1_y(YMK));
  OutTextXY(GetMaxX() / 2, IWRT, ST);
}

void WR2() {
  IWRT = static_cast<std::int16_t>(screen::wr2_y(YMK));
  OutTextXY(GetMaxX() / 2, IWRT, ST);
}

void ENT() {
  ST = screen::prompt_text();
  YMK = 18;
  WR1();
}

void write_row(int row, std::string_view text) {
  ST = text;
  YMK = static_cast<std::int16_t>(row);
  WR1();
}

namespace screen {

// On CGA the wider spacing counts from row 0, so the rows jump after 15: with TVY at 9, row 15 is
// at 135 and row 16 at 176.
int wr1_y(int r) {
  if (CgaLayout()) return r <= 15 ? r * TVY : r * (TVY + 2);
  return r * (TVY + 3);
}

int wr2_y(int r) {
  return CgaLayout() ? r * (TVY + 2) : r * (TVY + 4);
}

const char* prompt_text() {
  // "press any key to continue"
  static const std::string kPrompt = "ךישמהל ידכ והשלכ שקמ לע ץחל"_t;
  return kPrompt.c_str();
}

void reset() {
  GD = GM = 0;
  TVX = TVY = 0;
  ST = "";
  STK = "";
  YMK = IWRT = TVGDL = 0;
}

}  // namespace screen

namespace {
const plat::ResetHook reset_hook(plat::Layer::Screen, &screen::reset);
}  // namespace
