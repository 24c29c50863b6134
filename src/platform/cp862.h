// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 862 as the program stores its texts: Hebrew letters at 0x80..0x9A,
// two signs of its own, ASCII as itself. The runtime's texts and the trace
// both read it, so it lives at the ground.
#pragma once

#include <string>
#include <string_view>

namespace cp862 {

constexpr char kPi = '\x14';          // the pi sign
constexpr char kSquareRoot = '\xFB';  // the square-root sign

// Stored bytes to UTF-8, for the trace and for messages; a byte outside the
// font becomes U+FFFD.
std::string to_utf8(std::string_view stored);

// Stored bytes, read as a right-to-left line, to UTF-8 in logical order: the
// order in which a Hebrew reader meets the characters, as a spreadsheet or a
// text editor expects them. Hebrew and the signs between runs read from the
// right; numbers and Latin words keep their own left-to-right order; brackets
// turn round. Leading and trailing spaces are kept, reversed.
std::string to_logical_utf8(std::string_view stored);

// The other way: UTF-8 text in logical order (a name typed by a teacher) to
// stored bytes in the order they stand on a right-to-left line, by the same
// runs. A character the font has not got becomes '?'. The text must be
// valid UTF-8 (app::check_pupil).
std::string from_logical_utf8(std::string_view utf8);

}  // namespace cp862
