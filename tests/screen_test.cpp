// SPDX-License-Identifier: GPL-2.0-or-later
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "dos/graph.h"
#include "dos/text.h"
#include "support/harness.h"

using testing_support::Harness;

namespace {

// Checks where the screen routines put text and pixels, and which sizes and colours they choose on
// VGA, EGA and CGA. Each test makes a Harness, sets the globals a routine takes its input from,
// calls it, and reads back globals, pixels or the recorded texts. Input has to be set before the
// call, and a result read before the next routine overwrites it.
struct RowCase {
  graph::Display display;
  int row;
  int wr1_y;
  int wr2_y;
};

TEST(ScreenRows, RowWritersPlaceTextAtTheLayoutsPitch) {
  // The position is the row times a pitch. On VGA WR1 uses 26 and WR2 27, so row 18 gives 468 and
  // 486. On CGA WR1 uses 9 in row 15 but 11 in row 16, where both writers meet at 176.
  const RowCase cases[] = {
      {graph::Display::VGA, 1, 26, 27},    {graph::Display::VGA, 18, 468, 486},
      {graph::Display::EGA, 5, 100, 105},  {graph::Display::EGA, 18, 360, 378},
      {graph::Display::CGA, 15, 135, 165}, {graph::Display::CGA, 16, 176, 176},
      {graph::Display::CGA, 7, 63, 77},
  };
  for (const auto& c : cases) {
    Harness h("", 0, c.display);
    XKOT();
    ST = "abc";
    YMK = static_cast<std::int16_t>(c.row);
    WR1();
    // Both writers leave their position in IWRT, so this one is read before WR2 replaces it.
    EXPECT_EQ(IWRT, c.wr1_y) << "row " << c.row;
    WR2();
    EXPECT_EQ(IWRT, c.wr2_y) << "row " << c.row;
    auto t = h.texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].x, GetMaxX() / 2);
    EXPECT_EQ(t[0].y, c.wr1_y);
    EXPECT_EQ(t[1].y, c.wr2_y);
    EXPECT_EQ(t[0].hjust, "center");
    EXPECT_EQ(t[0].vjust, "bottom");
  }
}

TEST(ScreenRows, LongLinesAreCutToTheirLeftmostFortyCharacters) {
  Harness h;
  // Of the 48 characters only the first 40 are kept; the cut comes at the assignment, before
  // anything is drawn.
  ST = std::string(45, 'a') + "XYZ";
  EXPECT_EQ(ST.length(), 40u);
  EXPECT_EQ(ST.view(), std::string(40, 'a'));
}

TEST(ScreenStyles, LayoutDecidesSizesAndColours) {
  struct Case {
    graph::Display d;
    int title_size, title_color, body_size, xkot_color, xkot1_color;
  } cases[] = {{graph::Display::VGA, 3, 4, 2, 14, 14},
               {graph::Display::EGA, 3, 4, 2, 14, 14},
               {graph::Display::CGA, 1, 2, 1, 3, 1}};
  for (const auto& c : cases) {
    Harness h("", 0, c.d);
    KOT();
    EXPECT_EQ(TVGDL, c.title_size);
    EXPECT_EQ(GetColor(), c.title_color);
    XKOT();
    EXPECT_EQ(TVGDL, c.body_size);
    EXPECT_EQ(GetColor(), c.xkot_color);
    XKOT1();
    EXPECT_EQ(GetColor(), c.xkot1_color);
  }
}

TEST(ScreenTitle, WideTitleBoxAt640x480) {
  Harness h;
  // WKT1 draws the outline in the current colour, so the colour is set before the call.
  SetColor(4);
  STK = "abc";
  WKT1();
  // Box x 49..589, y 11..69, filled yellow; the depth edges go up-right by 7.
  EXPECT_EQ(GetPixel(100, 40), 14);
  EXPECT_EQ(GetPixel(49, 40), 4);  // outline in the colour left before
  EXPECT_EQ(GetPixel(589 + 7, 40), 4);
  EXPECT_EQ(GetPixel(300, 11 - 7), 4);
  EXPECT_EQ(GetPixel(300, 75), 0);
  auto t = h.texts();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].y, 50);
  EXPECT_EQ(t[0].size, 3);
  EXPECT_EQ(TVGDL, 2);  // the body style follows
}

}  // namespace
