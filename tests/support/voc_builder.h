// SPDX-License-Identifier: GPL-2.0-or-later
// Builds Creative Voice Files in memory for the voice tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testing_support {

// Assembles a voice file byte by byte: the constructor writes the header and the block methods
// append to the same buffer in call order. Most calls return the builder so that they can be
// chained. Nothing checks the sequence or adds a terminator, which lets a test build malformed
// files as well as valid ones.
class VocBuilder {
 public:
  using Bytes = std::vector<std::uint8_t>;

  explicit VocBuilder(std::uint16_t version = 0x010A) {
    const char ident[] = "Creative Voice File\x1A";
    // The text is 19 characters plus 0x1A; the count of 20 leaves out the literal's closing NUL.
    bytes_.assign(ident, ident + 20);
    // Offset of the first block: 20 identifier bytes plus three 16-bit words.
    u16(26);
    u16(version);
    // Check word over the version: for 0x010A it comes to 0x1129 once cut to 16 bits.
    u16(static_cast<std::uint16_t>(~version + 0x1234));
  }

  // Time constant of a rate for block types 1 and 3.
  static std::uint8_t tc(int rate) { return static_cast<std::uint8_t>(256 - 1000000 / rate); }

  VocBuilder& block(std::uint8_t type, const Bytes& payload) {
    return raw_block(type, static_cast<std::uint32_t>(payload.size()), payload);
  }
  // A block whose length field says len, whatever follows.
  VocBuilder& raw_block(std::uint8_t type, std::uint32_t len, const Bytes& payload) {
    bytes_.push_back(type);
    // The length takes three bytes, low byte first: 300 is written as 2C 01 00.
    bytes_.push_back(len & 0xFF);
    bytes_.push_back((len >> 8) & 0xFF);
    bytes_.push_back((len >> 16) & 0xFF);
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
  }
  VocBuilder& sound(int rate, const Bytes& pcm8, std::uint8_t pack = 0) {
    // The two leading bytes count towards the block length. A rate of 8000 gives the time constant
    // 256 - 125 = 131.
    Bytes p{tc(rate), pack};
    p.insert(p.end(), pcm8.begin(), pcm8.end());
    return block(1, p);
  }
  VocBuilder& silence(int rate, std::uint16_t samples) {
    // The length is stored less one, so 256 samples are written as FF 00.
    return block(3, {static_cast<std::uint8_t>((samples - 1) & 0xFF),
                     static_cast<std::uint8_t>((samples - 1) >> 8), tc(rate)});
  }
  VocBuilder& repeat(std::uint16_t count) {
    return block(6,
                 {static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)});
  }
  VocBuilder& end_repeat() { return block(7, {}); }
  // Block type 9: rate, bits, channels, codec, then the data.
  VocBuilder& sound9(std::uint32_t rate, int bits, int channels, int codec, const Bytes& data) {
    Bytes p;
    for (int i = 0; i < 4; ++i) p.push_back((rate >> (8 * i)) & 0xFF);
    p.push_back(static_cast<std::uint8_t>(bits));
    p.push_back(static_cast<std::uint8_t>(channels));
    p.push_back(codec & 0xFF);
    p.push_back((codec >> 8) & 0xFF);
    // Four zero bytes fill the block's fixed part up to 12 bytes before the data.
    p.insert(p.end(), 4, 0);
    p.insert(p.end(), data.begin(), data.end());
    return block(9, p);
  }
  // A lone zero type byte, with no length after it.
  VocBuilder& terminator() {
    bytes_.push_back(0);
    return *this;
  }
  VocBuilder& append(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }

  Bytes& bytes() { return bytes_; }
  std::string str() const { return std::string(bytes_.begin(), bytes_.end()); }

  static void u16_into(Bytes& b, int v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  }

 private:
  void u16(std::uint16_t v) { u16_into(bytes_, v); }
  Bytes bytes_;
};

}  // namespace testing_support
