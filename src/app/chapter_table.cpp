// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/chapter_table.h"

#include "chapters/chapters.h"
#include "dos/text.h"
#include "platform/cp862.h"

namespace app {

namespace {

#define GEODRILL_EXERCISE(generator, kind) {#generator, generator},

const std::array<Chapter, kChapterCount + 1>& table() {
  static const std::array<Chapter, kChapterCount + 1> kTable = {{
      {},
      {"תויוז"_t, "תויוז"_t, 1, {GEODRILL_ANGLES(GEODRILL_EXERCISE)}},
      {"(I).םישלושמ"_t, "(1)םישלושמ"_t, 1, {GEODRILL_TRIANGLES1(GEODRILL_EXERCISE)}},
      // IR runs from 10 to 18
      {"(II).םישלושמ"_t, "(2)םישלושמ"_t, 10, {GEODRILL_TRIANGLES2(GEODRILL_EXERCISE)}},
      {"םיעוביר"_t, "םיעוביר"_t, 1, {GEODRILL_SQUARES(GEODRILL_EXERCISE)}},
      {"םינבלמ"_t, "םינבלמ"_t, 1, {GEODRILL_RECTANGLES(GEODRILL_EXERCISE)}},
      {"תיליבקמ"_t, "תיליבקמ"_t, 1, {GEODRILL_PARALLELOGRAM(GEODRILL_EXERCISE)}},
      {"ןיועמ"_t, "ןיועמ"_t, 1, {GEODRILL_RHOMBUS(GEODRILL_EXERCISE)}},
      {"זפרט"_t, "זפרט"_t, 1, {GEODRILL_TRAPEZOID(GEODRILL_EXERCISE)}},
      {"לגעמ"_t, "לגעמ"_t, 1, {GEODRILL_CIRCLE(GEODRILL_EXERCISE)}},
  }};
  return kTable;
}

#undef GEODRILL_EXERCISE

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
