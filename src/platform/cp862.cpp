#include "platform/cp862.h"

namespace cp862 {

std::string to_utf8(std::string_view stored) {
  std::string out;
  auto put = [&](unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (char ch : stored) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0x9A)
      put(0x05D0 + (b - 0x80));
    else if (ch == kPi)
      put(0x03C0);
    else if (ch == kSquareRoot)
      put(0x221A);
    else if (b < 0x80)
      put(b);
    else
      put(0xFFFD);
  }
  return out;
}

}  // namespace cp862
