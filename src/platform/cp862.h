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

}  // namespace cp862
