// SPDX-License-Identifier: GPL-2.0-or-later
// The chapter dispatch table: which generator each drawn index runs.
#pragma once

namespace app {

using Generator = void (*)();

struct Exercise {
  const char* name;
  Generator run;
};

struct Chapter {
  int count;  // IR = Random(count) + base
  int base;
  Exercise exercises[11];  // for IR = base, base + 1, ...
};

// Chapters 1 to 9; index 0 unused. A chapter whose generators are not in
// place yet has count 0: its key only redraws the menu.
extern const Chapter kChapters[10];

}  // namespace app
