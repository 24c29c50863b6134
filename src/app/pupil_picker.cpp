// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/pupil_picker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/options.h"
#include "app/program.h"
#include "dos/crt.h"
#include "dos/graph.h"
#include "dos/text.h"
#include "platform/backend.h"
#include "platform/cp862.h"
#include "platform/read_all.h"
#include "platform/shown.h"

namespace app {

namespace {

// A class list is a few hundred bytes; this is far beyond any school's.
constexpr std::size_t kMaxNamesFileBytes = std::size_t{64} * 1024;

constexpr int kScanHome = 71;
constexpr int kScanUp = 72;
constexpr int kScanPageUp = 73;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanEnd = 79;
constexpr int kScanDown = 80;
constexpr int kScanPageDown = 81;

// The first `chars` code points of valid UTF-8.
std::string first_chars(const std::string& s, std::size_t chars) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < s.size() && n < chars; ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

std::size_t char_count(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool read_names_file(const std::string& path, std::string& out, std::string& error) {
  return plat::read_input(path, "the names file " + plat::shown(path), kMaxNamesFileBytes, "64 KiB",
                          out, error);
}

// The screen: a title box as the drill's, then the names in a grid of
// buttons, the first at the top right, seven rows a page; more names than a
// page fit go on further pages, with two buttons to turn them.
struct Look {
  bool cga = false;
  int w = 0, h = 0;    // the framebuffer
  int cx = 0, cy = 0;  // a cell of the drill's 40 x 20 grid
  int size = 1;        // the names' text size, where a name fits
  int cols = 2;
  int per_page = 14;
};

struct Box {
  int x0, y0, x1, y1;
  bool holds(plat::Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

constexpr int kRows = 7;

int column_width(const Look& l, int cols) {
  return (l.w - 2 * l.cx - (cols - 1) * l.cx) / cols;
}

// Characters of text size `size` that a button of width `width` holds.
std::size_t fits_chars(const Look& l, int width, int size) {
  return static_cast<std::size_t>(std::max(0, width - l.cx) / (8 * size));
}

Look look_for(const std::vector<std::string>& names) {
  Look l;
  l.cga = GetMaxColor() == 3;
  l.w = GetMaxX() + 1;
  l.h = GetMaxY() + 1;
  l.cx = GetMaxX() / 40;
  l.cy = GetMaxY() / 20;
  l.size = l.cga ? 1 : 2;
  std::size_t longest = 0;
  for (const auto& n : names) longest = std::max(longest, char_count(n));
  l.cols = longest <= fits_chars(l, column_width(l, 3), l.size) ? 3 : 2;
  l.per_page = l.cols * kRows;
  return l;
}

Box name_box(const Look& l, int slot) {
  const int row = slot / l.cols;
  const int col = slot % l.cols;
  const int width = column_width(l, l.cols);
  const int x1 = l.w - 1 - l.cx - col * (width + l.cx);
  const int y0 = 4 * l.cy + row * 2 * l.cy;
  return {x1 - width + 1, y0, x1, y0 + 2 * l.cy - l.cy / 3 - 1};
}

// The page buttons, below the names: the earlier names to the right, the
// later ones to the left, as a Hebrew book turns.
Box earlier_box(const Look& l) {
  return {l.w - 1 - l.cx - 9 * l.cx, 18 * l.cy + l.cy / 3, l.w - 1 - l.cx, 20 * l.cy - l.cy / 3};
}
Box later_box(const Look& l) {
  return {l.cx, 18 * l.cy + l.cy / 3, l.cx + 9 * l.cx, 20 * l.cy - l.cy / 3};
}

void frame(const Box& b, int color, bool thick) {
  SetColor(color);
  SetLineStyle(SolidLn, 0, thick ? ThickWidth : NormWidth);
  Line(b.x0, b.y0, b.x1, b.y0);
  Line(b.x1, b.y0, b.x1, b.y1);
  Line(b.x1, b.y1, b.x0, b.y1);
  Line(b.x0, b.y1, b.x0, b.y0);
}

void button(const Look& l, const Box& b, const std::string& stored, bool chosen, int size) {
  const int fill = l.cga ? (chosen ? 2 : 1) : (chosen ? 14 : 9);
  const int ink = l.cga ? (chosen ? 3 : 0) : (chosen ? 1 : 15);
  SetFillStyle(SolidFill, fill);
  Bar(b.x0, b.y0, b.x1, b.y1);
  frame(b, l.cga ? 3 : 15, chosen);
  SetTextJustify(CenterText, CenterText);
  SetTextStyle(DefaultFont, HorizDir, size);
  SetColor(ink);
  OutTextXY((b.x0 + b.x1 + 1) / 2, (b.y0 + b.y1 + 1) / 2, stored);
}

// A name as its button shows it: at the page's size, or smaller, or cut.
void name_button(const Look& l, const Box& b, const std::string& name, bool chosen) {
  const std::size_t chars = char_count(name);
  const int width = b.x1 - b.x0 + 1;
  int size = l.size;
  if (chars > fits_chars(l, width, size)) size = 1;
  std::string shown = name;
  if (const std::size_t most = fits_chars(l, width, size); chars > most)
    shown = first_chars(name, most > 2 ? most - 2 : 0) + "..";
  button(l, b, cp862::from_logical_utf8(shown), chosen, size);
}

void draw(const Look& l, const std::vector<std::string>& names, int at) {
  ClearDevice();
  SetBkColor(1);
  // The title as the drill's exercises have theirs.
  if (l.cga) {
    SetColor(1);
    SetFillStyle(SolidFill, 1);
  } else {
    SetColor(15);
    SetFillStyle(SolidFill, 14);
  }
  SetLineStyle(SolidLn, 0, NormWidth);
  Bar3D(l.w / 2 - 18 * l.cx, l.cy / 2, l.w / 2 + 18 * l.cx, 3 * l.cy, l.cy / 3, TopOn);
  SetTextJustify(CenterText, BottomText);
  SetTextStyle(DefaultFont, HorizDir, l.cga ? 1 : 3);
  SetColor(l.cga ? 2 : 4);
  OutTextXY(l.w / 2, 2 * l.cy + 4, "?וישכע לגרתמ ימ"_t);

  const int count = static_cast<int>(names.size());
  const int page = at / l.per_page;
  const int first = page * l.per_page;
  for (int i = first; i < std::min(count, first + l.per_page); ++i)
    name_button(l, name_box(l, i - first), names[static_cast<std::size_t>(i)], i == at);
  const int pages = (count + l.per_page - 1) / l.per_page;
  if (pages <= 1) return;
  if (page > 0) button(l, earlier_box(l), "םימדוקה"_t, false, 1);
  if (page + 1 < pages) button(l, later_box(l), "םיאבה"_t, false, 1);
  SetTextJustify(CenterText, CenterText);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(l.cga ? 3 : 15);
  const Box e = earlier_box(l);
  OutTextXY(l.w / 2, (e.y0 + e.y1 + 1) / 2,
            cp862::from_logical_utf8("עמוד " + std::to_string(page + 1) + " מתוך " +
                                     std::to_string(pages)));
}

// Clicks are taken while the picker is up, however it ends.
struct Clicks {
  Clicks() { plat::backend().want_clicks(true); }
  ~Clicks() { plat::backend().want_clicks(false); }
  Clicks(const Clicks&) = delete;
  Clicks& operator=(const Clicks&) = delete;
  Clicks(Clicks&&) = delete;
  Clicks& operator=(Clicks&&) = delete;
};

}  // namespace

bool load_pupils(const std::string& value, std::vector<std::string>& names, std::string& error) {
  if (value.empty() || value[0] != '@') {
    std::string why;
    if (parse_pupil_list(value, names, why)) return true;
    error = "bad value for --pupils: " + why;
    return false;
  }
  std::string path = value.substr(1);
  // The shell expands no `~` after the `@` (a settings file's value was
  // expanded already).
  if (const char* home = std::getenv("HOME"); path.rfind("~/", 0) == 0 && home && *home)
    path = home + path.substr(1);
  std::string text;
  if (!read_names_file(path, text, error)) return false;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::string why;
  if (parse_pupil_list(text, names, why)) return true;
  error = "the names file " + plat::shown(path) + ": " + why;
  return false;
}

std::string choose_pupil(const std::vector<std::string>& names) {
  GRMODE();
  const Look l = look_for(names);
  const Clicks clicks;
  const int count = static_cast<int>(names.size());
  int at = 0;
  for (;;) {
    draw(l, names, at);
    const char c = ReadKey();
    if (c == '\r' || c == ' ') return names[static_cast<std::size_t>(at)];
    if (c != 0) continue;
    const int page_first = at / l.per_page * l.per_page;
    switch (static_cast<unsigned char>(ReadKey())) {
      case plat::kClickScan: {
        const plat::Point p = plat::backend().take_click();
        for (int i = page_first; i < std::min(count, page_first + l.per_page); ++i)
          if (name_box(l, i - page_first).holds(p)) return names[static_cast<std::size_t>(i)];
        if (page_first > 0 && earlier_box(l).holds(p)) at = page_first - l.per_page;
        if (page_first + l.per_page < count && later_box(l).holds(p)) at = page_first + l.per_page;
        break;
      }
      case kScanLeft:  // the next name: the names run from right to left
        at = std::min(count - 1, at + 1);
        break;
      case kScanRight:
        at = std::max(0, at - 1);
        break;
      case kScanDown:
        at = std::min(count - 1, at + l.cols);
        break;
      case kScanUp:
        at = std::max(0, at - l.cols);
        break;
      case kScanPageDown:
        at = std::min(count - 1, page_first + l.per_page);
        break;
      case kScanPageUp:
        at = std::max(0, page_first - l.per_page);
        break;
      case kScanHome:
        at = 0;
        break;
      case kScanEnd:
        at = count - 1;
        break;
      default:
        break;
    }
  }
}

}  // namespace app
