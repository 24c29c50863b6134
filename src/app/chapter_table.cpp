// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/chapter_table.h"

#include "chapters/chapters.h"
#include "dos/text.h"
#include "platform/cp862.h"

namespace app {

namespace {

// clang-format off
const std::array<Chapter, kChapterCount + 1>& table() {
  static const std::array<Chapter, kChapterCount + 1> kTable = {{
      {},
      {"תויוז"_t, "תויוז"_t, 1,
       {{"QZ1", QZ1}, {"QZ2", QZ2}, {"QZ3", QZ3}, {"QZ4", QZ4}, {"QZ5", QZ5}}},
      {"(I).םישלושמ"_t, "(1)םישלושמ"_t, 1,
       {{"QS1", QS1}, {"QS2", QS2}, {"QS3", QS3}, {"QS4", QS4}, {"QS5", QS5}, {"QS6", QS6}, {"QS7", QS7}, {"QS8", QS8}, {"QS9", QS9}}},
      // IR runs from 10 to 18
      {"(II).םישלושמ"_t, "(2)םישלושמ"_t, 10,
       {{"QS10", QS10}, {"QS11", QS11}, {"QS12", QS12}, {"QS13", QS13}, {"QS14", QS14}, {"QS15", QS15}, {"QS16", QS16}, {"QS17", QS17}, {"QS18", QS18}}},
      {"םיעוביר"_t, "םיעוביר"_t, 1,
       {{"QR1", QR1}, {"QR2", QR2}, {"QR3", QR3}, {"QR4", QR4}, {"QR5", QR5}, {"QR6", QR6}, {"QR7", QR7}, {"QR8", QR8}, {"QR9", QR9}, {"QR10", QR10}, {"QR11", QR11}}},
      {"םינבלמ"_t, "םינבלמ"_t, 1,
       {{"QL1", QL1}, {"QL2", QL2}, {"QL3", QL3}, {"QL4", QL4}, {"QL5", QL5}, {"QL6", QL6}, {"QL7", QL7}, {"QL8", QL8}, {"QL9", QL9}}},
      {"תיליבקמ"_t, "תיליבקמ"_t, 1,
       {{"QMK1", QMK1}, {"QMK2", QMK2}, {"QMK3", QMK3}, {"QMK4", QMK4}, {"QMK5", QMK5}, {"QMK6", QMK6}, {"QMK7", QMK7}, {"QMK8", QMK8}}},
      {"ןיועמ"_t, "ןיועמ"_t, 1,
       {{"QMU1", QMU1}, {"QMU2", QMU2}, {"QMU3", QMU3}, {"QMU4", QMU4}, {"QMU5", QMU5}, {"QMU6", QMU6}}},
      {"זפרט"_t, "זפרט"_t, 1,
       {{"QTR1", QTR1}, {"QTR2", QTR2}, {"QTR3", QTR3}, {"QTR4", QTR4}, {"QTR5", QTR5}, {"QTR6", QTR6}}},
      // its second exercise is the clock of the angles chapter
      {"לגעמ"_t, "לגעמ"_t, 1,
       {{"QMG1", QMG1}, {"QZ5", QZ5}, {"QMG3", QMG3}, {"QMG4", QMG4}, {"QMG5", QMG5}, {"QMG6", QMG6}}},
  }};
  return kTable;
}
// clang-format on

// A menu entry: the key, then the name behind a leader of dots filling
// `width` characters (the name stands at the right, in visual order).
std::string entry(const std::string& key, const std::string& name, std::size_t width) {
  return key + std::string(width > name.size() ? width - name.size() : 0, '.') + name;
}

}  // namespace

const Chapter& chapter(int k) {
  return table().at(static_cast<std::size_t>(k));
}

std::string chapter_name(int k) {
  if (k < 1 || k > kChapterCount) return "";
  // The leader's dots go; what they separated ("(I)" and the word) stays one
  // space apart.
  std::string words;
  for (char c : chapter(k).menu_name) words += c == '.' ? ' ' : c;
  return cp862::to_logical_utf8(words);
}

namespace {
// Chapters 1 to 7 down the right column; 8, 9 and the way out in the left
// one, 18 characters wide.
std::array<std::string, 7> lay_out_menu() {
  std::array<std::string, 7> rows;
  const std::string way_out = "האיצי"_t;
  for (int r = 0; r < 7; ++r) {
    std::string left;
    if (r == 0 || r == 1) {
      left = " " + entry("<" + std::to_string(8 + r) + ">", chapter(8 + r).menu_name, 11);
    } else if (r == 6) {
      left = " " + entry("<Esc>", way_out, 11);
    }
    left.resize(18, ' ');
    rows[static_cast<std::size_t>(r)] =
        left + entry("<" + std::to_string(r + 1) + ">", chapter(r + 1).menu_name, 13) + " ";
  }
  return rows;
}
}  // namespace

const std::array<std::string, 7>& menu_rows() {
  static const std::array<std::string, 7> kRows = lay_out_menu();
  return kRows;
}

}  // namespace app
