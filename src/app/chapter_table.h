// SPDX-License-Identifier: GPL-2.0-or-later
// The nine chapters: the names the menu and the score table give each one,
// and which generator each drawn index runs. The menu, the chapter loop, the
// score table and the teacher's record all read them here.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace app {

using Generator = void (*)();

struct Exercise {
  const char* name;  // the generator's name, as the drill's events report it
  Generator run;
};

struct Chapter {
  // Stored texts in visual order. The menu writes its name after "<k>" and a
  // leader of dots; the score table right-aligns its own in the last column.
  std::string menu_name;
  std::string score_name;
  int base;                         // IR = Random(exercises.size()) + base
  std::vector<Exercise> exercises;  // for IR = base, base + 1, ...
};

constexpr int kChapterCount = 9;

// Chapter 1..kChapterCount.
const Chapter& chapter(int k);

// The menu's name of chapter k as a reader meets it, UTF-8 in logical order
// ("משולשים (I)"); empty outside 1..kChapterCount.
std::string chapter_name(int k);

// The seven rows of the chapter menu, stored text: chapters 1 to 7 down the
// right column, 8 and 9 and the way out in the left one.
const std::array<std::string, 7>& menu_rows();

}  // namespace app
