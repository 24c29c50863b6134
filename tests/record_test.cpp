// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "dos/text.h"
#include "platform/cp862.h"

namespace {

TEST(Record, VisualToLogicalKeepsNumbersAndLatinWordsInTheirOrder) {
  struct Case {
    std::string stored, logical;
  } cases[] = {
      {"97 תרודהמ"_t, "מהדורת 97"},
      {"ESC-האיציל ENTER-ךשמהל שקה"_t, "הקש להמשך-ENTER ליציאה-ESC"},
      {" <8>.......זפרט"_t, "טרפז.......<8> "},  // brackets turn round with the line
      {".תולעמ 12.5 הדימ"_t, "מידה 12.5 מעלות."},
      {"12 + 7"_t, "7 + 12"},  // two numbers apart are two runs
      {"KEY ONE"_t, "KEY ONE"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cp862::to_logical_utf8(c.stored), c.logical) << c.logical;
}

}  // namespace
