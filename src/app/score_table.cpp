// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/score_table.h"

#include "app/chapter_table.h"
#include "dos/crt.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "dos/text.h"
#include "platform/grade.h"
#include "quiz/question.h"
#include "screen/screen.h"

namespace {

// Draws the score table from the tallies in VZN. score_rows() gathers the rows; TZN() writes a
// title, three heading rows and one line for each row gathered, setting the globals ST and YMK
// before each WR1(), then passes the same rows to the listeners.
std::string pad3(std::int32_t v) {
  std::string s = IntToStr(v);
  while (s.size() < 3) s += ' ';
  return s;
}

// A chapter's name right-aligned in the table's last column, 12 wide.
std::string score_name(int k) {
  if (k < 1 || k > app::kChapterCount) return "";
  const std::string& name = app::chapter(k).score_name;
  // The size test keeps the unsigned subtraction from wrapping: 5 bytes get 7 spaces, 12 or more
  // get none.
  return std::string(name.size() < 12 ? 12 - name.size() : 0, ' ') + name;
}

}  // namespace

namespace app {
std::vector<ScoreRow> score_rows() {
  std::vector<ScoreRow> rows;
  for (int k = 1; k <= 14; ++k) {
    // Nothing asked means no row, so grade::of() gets a positive count here.
    if (VZN[k][1] <= 0) continue;
    rows.push_back({k, VZN[k][1], VZN[k][2], grade::of(VZN[k][1], VZN[k][2]), chapter_name(k)});
  }
  return rows;
}
}  // namespace app

void TZN() {
  ClearDevice();
  STK = "םינויצ"_t;
  WKT1();
  Delay(800);
  ClearDevice();
  YMK = 1;
  ST = "        כ״הס    תובושת               "_t;
  WR1();
  YMK = 2;
  ST = "ןויצ   תולאש    תונוכנ       קרפ     "_t;
  WR1();
  YMK = 3;
  ST = "====  ======== ======== ============="_t;
  WR1();
  const auto rows = app::score_rows();
  // First row below the headings; 14 chapters would end at row 17.
  int row = 4;
  for (const auto& r : rows) {
    ST = " " + pad3(r.grade) + "      " + pad3(r.asked) + "      " + pad3(r.right) + " " +
         score_name(r.chapter);
    YMK = static_cast<std::int16_t>(row);
    WR1();
    ++row;
  }
  drill::scores_shown(rows);
}
