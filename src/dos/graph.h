// SPDX-License-Identifier: GPL-2.0-or-later
// Graphics kernel: an 8-bit framebuffer with the drawing operations and the
// drawing state (colour, fill, line style, text style, justification) that
// the program relies on. Nothing is ever written outside the framebuffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Driver and mode numbers.
constexpr int Detect = 0;
constexpr int CGA = 1;
constexpr int MCGA = 2;
constexpr int EGA = 3;
constexpr int VGA = 9;
constexpr int CGAC1 = 1;
constexpr int EGAHi = 1;
constexpr int VGAHi = 2;
constexpr int grNotDetected = -2;

// Styles.
constexpr int SolidLn = 0;
constexpr int NormWidth = 1;
constexpr int ThickWidth = 3;
constexpr int EmptyFill = 0;
constexpr int SolidFill = 1;
constexpr int DefaultFont = 0;
constexpr int HorizDir = 0;
constexpr int LeftText = 0;
constexpr int CenterText = 1;
constexpr int RightText = 2;
constexpr int BottomText = 0;
constexpr int TopText = 2;
constexpr bool TopOn = true;
constexpr bool TopOff = false;

void DetectGraph(int& driver, int& mode);
void InitGraph(int& driver, int& mode, std::string_view driver_path);
void RestoreCrtMode();
int GetMaxX();
int GetMaxY();
int GetMaxColor();
void ClearDevice();
void SetBkColor(int color);
void SetColor(int color);
int GetColor();
void SetFillStyle(int pattern, int color);
void SetLineStyle(int style, unsigned pattern, int thickness);
void SetTextStyle(int font, int direction, int size);
void SetTextJustify(int horiz, int vert);
void Line(int x1, int y1, int x2, int y2);
void Arc(int x, int y, int start_angle, int end_angle, int radius);
void Circle(int x, int y, int radius);
void Bar(int x1, int y1, int x2, int y2);
void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top);
void OutTextXY(int x, int y, std::string_view stored);
int GetPixel(int x, int y);
void PutPixel(int x, int y, int color);

namespace graph {

enum class Display { VGA, EGA, CGA };
// What DetectGraph reports (the --display option).
void set_detected_display(Display d);

struct Framebuffer {
  int width = 640;
  int height = 480;
  bool cga = false;
  int bk_color = 0;  // palette colour that colour 0 shows
  std::vector<std::uint8_t> pixels;
  std::uint64_t generation = 0;  // moves on with every region drawn on (take_changed)
};
const Framebuffer& framebuffer();

// The rectangle [x0, x1) x [y0, y1) that drawing may have changed since the
// last call (empty when x0 >= x1); the window sends no more than that.
struct Rect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Rect take_changed();

// A text on the screen: the stored bytes of one OutTextXY, less its leading
// and trailing spaces, and the box [x0, x1) x [y0, y1) those characters
// cover, at `size` (8 x 8 pixels a character at 1).
struct ShownText {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int size = 1;
  std::string stored;
};
// The texts drawn since the screen was last cleared, in drawing order; a
// text that a later bar painted over whole is gone from it. What the screen
// says in words (dos/screen_words) is read from here.
const std::vector<ShownText>& shown_texts();
// How often the screen has been cleared: a new count is a new screen.
std::uint64_t clears();

// Displayed colours of the framebuffer as 0xRRGGBB, row by row: the one path
// that both the window and the shots use.
void to_rgb(std::vector<std::uint32_t>& out);
// The same mapping as a table: displayed colour of each framebuffer value.
void display_lut(std::uint32_t lut[256]);
std::uint32_t palette_rgb(int color);

// The colour number a value shows as in the four-colour CGA mode; colours
// above 3 fold onto 1..3 so that nothing drawn in them disappears into the
// background.
int cga_color(int color);

// Back to the state at program start (a fresh run, for tests).
void reset();

}  // namespace graph
