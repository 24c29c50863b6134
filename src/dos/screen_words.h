// SPDX-License-Identifier: GPL-2.0-or-later
// What the screen says in words, for a reader who cannot see the picture:
// the texts drawn since the last clear, put together as a Hebrew reader
// meets them, for the page's screen reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace screen_words {

// One line a row of text, top to bottom. The texts of one row are put
// together as they stand, left to right (the digits of the answer field are
// one number, a verdict and the right answer beside it one line), and the
// row is then read as read_line says. Lines that say nothing are left out.
std::vector<std::string> lines();

// One stored line as a reader hears it: in logical order, a sum written on
// it ("(360-44):2") whole and left to right, a leader of dots a space,
// spaces run together, the answer field's lone prompt sign left out; empty
// for a line of signs alone.
std::string read_line(std::string_view stored);

// The lines as one text, a line break between two.
std::string text();

}  // namespace screen_words
