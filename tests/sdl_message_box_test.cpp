// SPDX-License-Identifier: GPL-2.0-or-later
// The start-up message box's text as X11's box draws it: characters laid out
// as they come, so a Hebrew line goes in the order it stands on the screen.
#include <gtest/gtest.h>

#include <string>

#include "backends/sdl/message_box.h"

namespace {

TEST(MessageBox, HebrewLinesInVisualOrderWithPathsAndNumbersAsTheyAre) {
  const struct {
    const char* logical;
    const char* shown;
  } cases[] = {
      {"שלום", "םולש"},
      {"שורה 12", "12 הרוש"},
      {"/home/dana/.config/geodrill/geodrill.conf", "/home/dana/.config/geodrill/geodrill.conf"},
      {"אי אפשר לכתוב:", ":בותכל רשפא יא"},
      {"קובץ ~/geodrill/r.csv חסר.", ".רסח ~/geodrill/r.csv ץבוק"},
      {"(א)", "(א)"},  // brackets mirrored as the order turns
      {"dana levi", "dana levi"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(backends::sdl::visual_order(c.logical), c.shown) << c.logical;
}

}  // namespace
