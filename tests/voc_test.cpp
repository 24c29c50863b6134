// SPDX-License-Identifier: GPL-2.0-or-later
#include "soundcard/private/voc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/voc_builder.h"

using testing_support::VocBuilder;
using Bytes = VocBuilder::Bytes;

namespace {

// What one run of decode() yields. samples and rates grow together, so they have equal length.
// When open() fails, open_error is set and the rest stays empty or 0.
struct Decoded {
  int open_error = 0;
  std::vector<int> samples;
  std::vector<int> rates;  // one per sample
  int error = 0;
  int reads = 0;
};

// Decodes to the end; after_read may break out of repeats as it goes.
Decoded decode(const Bytes& file, std::size_t chunk = 64,
               const std::function<void(voc::Decoder&, const Decoded&)>& after_read = {}) {
  voc::MemorySource src(file);
  voc::Decoder dec(src);
  Decoded d;
  d.open_error = dec.open();
  if (d.open_error != 0) return d;
  std::vector<std::int16_t> buf(chunk);
  // The cap is for a repeat that is never left: the loop stops at a million samples and the
  // finished() check below fails the test instead of hanging it. It is looked at between reads, so
  // it cannot help if a single read() never returns.
  while (d.samples.size() < 1000000) {
    int rate = 0;
    std::size_t k = dec.read(buf.data(), chunk, rate);
    if (k == 0) break;
    ++d.reads;
    for (std::size_t i = 0; i < k; ++i) {
      d.samples.push_back(buf[i]);
      d.rates.push_back(rate);
    }
    if (after_read) after_read(dec, d);
  }
  EXPECT_TRUE(dec.finished());
  d.error = dec.error();
  return d;
}

// Samples below zero are passed in their unsigned 16-bit form, such as 0xFFFE for -2 and 0xFC18
// for -1000.
Bytes le16s(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) VocBuilder::u16_into(b, x);
  return b;
}

// A 16-bit file as sox writes it: the block's length leaves out 8 bytes of
// the sound before the terminator.
Bytes sox_style() {
  Bytes data = le16s({1, 2, 3, 4, 5, 6});
  // The type 9 header takes 12 bytes: 0x5622 is 22050 Hz, then 16 bits, 1 channel, codec 4 and
  // four zero bytes. With 12 bytes of sound the payload is 24 bytes, but the length says 16. Taken
  // literally it would cover only two samples, and the other four would be read as blocks.
  Bytes payload{0x22, 0x56, 0, 0, 16, 1, 4, 0, 0, 0, 0, 0};
  payload.insert(payload.end(), data.begin(), data.end());
  return VocBuilder()
      .raw_block(9, static_cast<std::uint32_t>(payload.size() - 8), payload)
      .terminator()
      .bytes();
}

TEST(VocDecoder, EveryBlockTypeAndCodec) {
  struct Case {
    const char* what;
    Bytes file;
    std::vector<int> samples;
    int rate;
  };
  // Block type 8: 11025 Hz stereo, for the type 1 block after it.
  Bytes ext = le16s({65536 - (256000000 + 11025) / (2 * 11025)});
  // The word before is a time constant, 65536 - 256000000 / (channels * rate). Adding 11025, half
  // the divisor, rounds it: 256011025 / 22050 is 11610, stored as 53926. These last two bytes are
  // pack 0 and mode 1, stereo.
  ext.push_back(0);
  ext.push_back(1);
  // An unsigned byte b plays as (b - 128) * 256, so 0xFF is 32512. A stereo pair is averaged: 0x80
  // and 0xFF give (0 + 32512) / 2 = 16256. The type 8 block replaces the rate and pack of the next
  // type 1 block only, so the 0x81 after that is mono again. In the ADPCM cases 0x6D splits into
  // codes 011, 011 and 01, and 0x55 into four 01 codes whose steps double: 1024, 2048, 4096, 8192.
  const Case cases[] = {
      {"type 1, 8-bit unsigned",
       VocBuilder().sound(8000, {0x80, 0xFF, 0x00}).terminator().bytes(),
       {0, 32512, -32768},
       8000},
      {"type 2 continues type 1's format",
       VocBuilder().sound(8000, {0x90}).block(2, {0x70}).terminator().bytes(),
       {4096, -4096},
       8000},
      {"type 3 silence is length + 1 samples",
       VocBuilder().silence(10000, 5).terminator().bytes(),
       {0, 0, 0, 0, 0},
       10000},
      {"types 4, 5 and unknown ones are passed over",
       VocBuilder()
           .block(4, le16s({7}))
           .block(5, {'h', 'i', 0})
           .block(0x42, {1, 2, 3})
           .sound(8000, {0xA0})
           .terminator()
           .bytes(),
       {8192},
       8000},
      {"type 8 makes the next type 1 stereo, mixed down",
       VocBuilder()
           .block(8, ext)
           .block(1, {0, 0, 0x80, 0xFF, 0x00, 0x00})
           .sound(8000, {0x81})
           .terminator()
           .bytes(),
       {16256, -32768, 256},
       11025},
      {"type 9, 8-bit",
       VocBuilder(0x0114).sound9(22050, 8, 1, 0, {0xC0}).terminator().bytes(),
       {16384},
       22050},
      {"type 9, 16-bit signed mono",
       VocBuilder(0x0114).sound9(44100, 16, 1, 4, le16s({0x1234, 0xFFFE})).terminator().bytes(),
       {0x1234, -2},
       44100},
      {"type 9, 16-bit stereo mixed down",
       VocBuilder(0x0114)
           .sound9(44100, 16, 2, 4, le16s({1000, 3000, 0xFC18, 0xFC18}))
           .terminator()
           .bytes(),
       {2000, -1000},
       44100},
      {"type 9, a-law",
       VocBuilder(0x0114).sound9(8000, 8, 1, 6, {0xD5, 0x55, 0xAA}).terminator().bytes(),
       {8, -8, 32256},
       8000},
      {"type 9, mu-law",
       VocBuilder(0x0114).sound9(8000, 8, 1, 7, {0xFF, 0x00, 0x80}).terminator().bytes(),
       {0, -32124, 32124},
       8000},
      {"type 9 with the length sox writes, 8 bytes short", sox_style(), {1, 2, 3, 4, 5, 6}, 22050},
      {"type 9 then a real 8-byte block before the terminator",
       VocBuilder(0x0114)
           .sound9(22050, 16, 1, 4, le16s({1, 2}))
           .block(5, {'a', 'b', 'c', 0})
           .terminator()
           .bytes(),
       {1, 2},
       22050},
      // ADPCM: a reference byte, then codes high bits first.
      {"4-bit ADPCM",
       VocBuilder().sound(8000, {0x80, 0x70}, 1).terminator().bytes(),
       {0, 1792, 1792},
       8000},
      {"2.6-bit ADPCM",
       VocBuilder().sound(8000, {0x80, 0x6D}, 2).terminator().bytes(),
       {0, 1536, 4608, 8704},
       8000},
      {"2-bit ADPCM",
       VocBuilder().sound(8000, {0x80, 0x55}, 3).terminator().bytes(),
       {0, 1024, 3072, 7168, 15360},
       8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = decode(c.file);
    EXPECT_EQ(d.open_error, 0);
    EXPECT_EQ(d.error, 0);
    EXPECT_EQ(d.samples, c.samples);
    ASSERT_FALSE(d.rates.empty());
    // Only the first rate is compared, because the type 8 case goes on from 11025 Hz to a block at
    // 8000 Hz.
    EXPECT_EQ(d.rates.front(), c.rate);
  }
}

TEST(VocDecoder, RepeatCountTwoPlaysTheBodyThreeTimes) {
  Bytes file = VocBuilder()
                   .sound(8000, {0x81})
                   .repeat(2)
                   .sound(8000, {0x82, 0x83})
                   .end_repeat()
                   .sound(8000, {0x84})
                   .terminator()
                   .bytes();
  Decoded d = decode(file);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(d.samples, (std::vector<int>{256, 512, 768, 512, 768, 512, 768, 1024}));
}

TEST(VocDecoder, EndlessRepeatIsLeftByABreak) {
  // A pass of 100 samples, read 10 at a time: the break comes in pass 3.
  Bytes body(100, 0x90);
  Bytes file = VocBuilder()
                   .repeat(0xFFFF)
                   .sound(8000, body)
                   .end_repeat()
                   .sound(8000, {0xA0})
                   .terminator()
                   .bytes();
  for (bool at_once : {true, false}) {
    SCOPED_TRACE(at_once ? "at once" : "after the pass");
    Decoded d = decode(file, 10, [&](voc::Decoder& dec, const Decoded& so_far) {
      if (so_far.reads == 25) dec.break_loop(at_once);
    });
    EXPECT_EQ(d.error, 0);
    ASSERT_FALSE(d.samples.empty());
    EXPECT_EQ(d.samples.back(), 8192);  // what follows the repeat plays
    // Read 25 ends at sample 250, halfway through pass 3. Leaving at once adds the one sample
    // after the repeat, 251; finishing the pass first gives 300 + 1.
    EXPECT_EQ(d.samples.size(), at_once ? 251u : 301u);
  }
}

TEST(VocDecoder, ARepeatOfNothingDoesNotSpin) {
  // Neither repeat yields a sample: one holds only a marker, the other a sound block with no data.
  // The decoder has to leave an endless repeat whose pass gave nothing, or read() would go round
  // inside it and never return.
  Bytes file = VocBuilder()
                   .repeat(0xFFFF)
                   .block(4, le16s({1}))
                   .end_repeat()
                   .repeat(0xFFFF)
                   .sound(8000, {})
                   .end_repeat()
                   .sound(8000, {0x81})
                   .terminator()
                   .bytes();
  Decoded d = decode(file);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(d.samples, std::vector<int>{256});
}

TEST(VocDecoder, MalformedFilesPlayTheirValidPartOrAreRefused) {
  // Has no terminator, so that each case can append its own faulty block after two good samples.
  auto voc = [] { return VocBuilder().sound(8000, {0x81, 0x82}); };
  // Edits a complete file. In the 26-byte header, bytes 20-21 are the data offset, 22-23 the
  // version and 24-25 the check word, low byte first. Setting byte 21 to 0x10 thus moves the data
  // to 4096 or beyond.
  auto with_header = [](const std::function<void(Bytes&)>& f) {
    Bytes b = VocBuilder().sound(8000, {0x81}).terminator().bytes();
    f(b);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    int open_error;
    std::size_t samples;  // played before the fault
    int error;
  };
  // A sound block that overruns the file still plays what is there: 1000 bytes are declared, but
  // only 0x85 and 0x86 follow, so 2 + 2 samples come before kTruncated. Time constant 255 asks for
  // 1000000 / (256 - 255), or 1 MHz. A file that stops between two blocks ends without an error,
  // while one that stops inside a block header does not.
  const Case cases[] = {
      {"not a voice file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, voc::kNotVoiceFile, 0, 0},
      {"header cut short", with_header([](Bytes& b) { b.resize(22); }), voc::kNotVoiceFile, 0, 0},
      {"wrong check word", with_header([](Bytes& b) { b[24] ^= 1; }), voc::kNotVoiceFile, 0, 0},
      {"version 2.0", with_header([](Bytes& b) {
         // The check word is made to fit version 0x0200: ~0x0200 + 0x1234 is 0x1033 in 16 bits,
         // stored as 0x33, 0x10. Otherwise the file could be refused for its check word and the
         // version would go untested.
         b[22] = 0;
         b[23] = 2;
         b[24] = static_cast<std::uint8_t>((~0x0200 + 0x1234) & 0xFF);
         b[25] = static_cast<std::uint8_t>(((~0x0200 + 0x1234) >> 8) & 0xFF);
       }),
       voc::kNotVoiceFile, 0, 0},
      {"data offset past the end", with_header([](Bytes& b) { b[21] = 0x10; }), voc::kNotVoiceFile,
       0, 0},
      {"sound block running past the end",
       voc().raw_block(1, 1000, {VocBuilder::tc(8000), 0, 0x85, 0x86}).bytes(), 0, 4,
       voc::kTruncated},
      {"huge length on a text block", voc().raw_block(5, 0xFFFFFF, {'a'}).terminator().bytes(), 0,
       2, voc::kTruncated},
      {"block header cut short", voc().append({1, 0x10}).bytes(), 0, 2, voc::kTruncated},
      {"zero rate", voc().sound9(0, 8, 1, 0, {0x80}).terminator().bytes(), 0, 2,
       voc::kBadVoiceData},
      {"absurd rate (type 1)", voc().block(1, {255, 0, 0x80}).terminator().bytes(), 0, 2,
       voc::kBadVoiceData},
      {"absurd rate (type 8)",
       voc().block(8, {0xFF, 0xFF, 0, 0}).block(1, {0, 0, 0x80}).terminator().bytes(), 0, 2,
       voc::kBadVoiceData},
      {"unknown codec", voc().sound9(8000, 4, 1, 0x200, {0x80}).terminator().bytes(), 0, 2,
       voc::kBadVoiceData},
      {"unknown pack", voc().sound(8000, {0x80}, 5).terminator().bytes(), 0, 2, voc::kBadVoiceData},
      {"bits that do not fit the codec", voc().sound9(8000, 16, 1, 0, {0x80}).terminator().bytes(),
       0, 2, voc::kBadVoiceData},
      {"three channels", voc().sound9(8000, 8, 3, 0, {0x80, 0x80, 0x80}).terminator().bytes(), 0, 2,
       voc::kBadVoiceData},
      {"repeat end without a start", voc().end_repeat().sound(8000, {0x80}).terminator().bytes(), 0,
       2, voc::kBadVoiceData},
      {"continuation before any sound", VocBuilder().block(2, {0x80}).terminator().bytes(), 0, 0,
       voc::kBadVoiceData},
      {"repeats nested too deep",
       [&] {
         VocBuilder b = voc();
         // The <= opens one repeat more than the limit, so the last one is the fault.
         for (int i = 0; i <= voc::kMaxRepeatDepth; ++i) b.repeat(1);
         return b.sound(8000, {0x80}).bytes();
       }(),
       0, 2, voc::kBadVoiceData},
      {"missing terminator", voc().bytes(), 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = decode(c.file);
    EXPECT_EQ(d.open_error, c.open_error);
    EXPECT_EQ(d.samples.size(), c.samples);
    EXPECT_EQ(d.error, c.error);
  }
}

// Serves the first read and fails the later ones, so that the fault comes after open() has
// succeeded. That needs open() to get by with a single read.
class ReadFailsAfter : public voc::Source {
 public:
  explicit ReadFailsAfter(Bytes b) : bytes_(std::move(b)) {}
  // Claims 1000 bytes more than it holds, so the decoder still has sound to ask for and meets the
  // failing read instead of the end of the file.
  std::uint64_t size() override { return bytes_.size() + 1000; }
  long read_at(std::uint64_t off, std::uint8_t* buf, std::size_t n, int& dos_error) override {
    if (calls_++ > 0) {
      dos_error = 6;
      return -1;
    }
    voc::MemorySource m(bytes_);
    return m.read_at(off, buf, n, dos_error);
  }

 private:
  Bytes bytes_;
  int calls_ = 0;
};

TEST(VocDecoder, AFailingReadEndsTheVoiceWithTheDosError) {
  ReadFailsAfter src(VocBuilder().raw_block(1, 5000, {VocBuilder::tc(8000), 0}).bytes());
  voc::Decoder dec(src);
  ASSERT_EQ(dec.open(), 0);
  std::int16_t buf[64];
  int rate = 0;
  // read() returns 0 at the end and on a failure alike; error() tells them apart afterwards.
  while (dec.read(buf, 64, rate) > 0) {
  }
  EXPECT_EQ(dec.error(), voc::kReadFailed);
  EXPECT_EQ(dec.dos_error(), 6);
}

std::unique_ptr<voc::Player> player_for(const Bytes& file, int device_rate,
                                        std::atomic<std::uint16_t>& status) {
  // The player writes to status through this pointer, so the caller's variable has to outlive it.
  // The tests start status at 1, so a 0 seen later must have been written by the player.
  auto p = std::make_unique<voc::Player>(std::make_unique<voc::MemorySource>(file), device_rate,
                                         &status);
  EXPECT_EQ(p->start(), 0);
  return p;
}

TEST(VocPlayer, ResamplesToTheDeviceRateAndClearsTheStatusAtTheEnd) {
  Bytes pcm(800, 0xC0);  // 100 ms at 8000 Hz
  Bytes file = VocBuilder().sound(8000, pcm).terminator().bytes();
  for (int device : {8000, 22050, 44100}) {
    SCOPED_TRACE(device);
    std::atomic<std::uint16_t> status{1};
    auto p = player_for(file, device, status);
    // Ten times the length of the voice, so that one pull() reaches the end and returns short,
    // with about 800, 2205 or 4410 samples.
    std::vector<std::int16_t> out(device);  // a second's room
    std::size_t got = p->pull(out.data(), out.size());
    EXPECT_NEAR(static_cast<double>(got), device / 10.0, 2.0);
    EXPECT_EQ(out[got / 2], 16384);
    EXPECT_TRUE(p->ended());
    EXPECT_EQ(status.load(), 0);
  }
}

TEST(VocPlayer, PauseHoldsStopEndsMuteSilences) {
  Bytes pcm(8000, 0xC0);
  Bytes file = VocBuilder().sound(8000, pcm).terminator().bytes();
  std::atomic<std::uint16_t> status{1};
  auto p = player_for(file, 8000, status);
  std::int16_t out[100];
  ASSERT_EQ(p->pull(out, 100), 100u);

  p->pause();
  // These pulls take 20000 samples while the voice has 7900 left. A paused player must go on
  // filling buffers with silence, and the 16384 after resume() shows that the voice did not run on
  // meanwhile.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(p->pull(out, 100), 100u);  // longer than the voice
  EXPECT_EQ(out[50], 0);
  p->resume();
  ASSERT_EQ(p->pull(out, 100), 100u);
  EXPECT_EQ(out[50], 16384);

  p->set_muted(true);
  ASSERT_EQ(p->pull(out, 100), 100u);
  EXPECT_EQ(out[50], 0);
  p->set_muted(false);

  // Checked right before stop(), with most of the 8000 samples still unplayed, so the 0 after it
  // is the work of stop().
  EXPECT_EQ(status.load(), 1);
  p->stop();
  EXPECT_EQ(status.load(), 0);
  EXPECT_EQ(p->pull(out, 100), 0u);
  EXPECT_EQ(p->error(), 0);
}

TEST(VocPlayer, BreakOutOfAnEndlessRepeatWhilePlaying) {
  Bytes body(400, 0xC0);
  Bytes file = VocBuilder()
                   .repeat(0xFFFF)
                   .sound(8000, body)
                   .end_repeat()
                   .sound(8000, Bytes(80, 0x40))
                   .terminator()
                   .bytes();
  std::atomic<std::uint16_t> status{1};
  auto p = player_for(file, 8000, status);
  std::int16_t out[100];
  for (int i = 0; i < 50; ++i) ASSERT_EQ(p->pull(out, 100), 100u);  // 12.5 passes: still going
  p->break_loop(true);
  std::vector<std::int16_t> rest(1000);
  std::size_t got = p->pull(rest.data(), rest.size());
  // The 5000 samples pulled end 200 into a pass of 400. Breaking at once leaves just the 80 after
  // the repeat; finishing the pass would give 280.
  EXPECT_NEAR(static_cast<double>(got), 80.0, 2.0);
  EXPECT_EQ(rest[got / 2], -16384);
  EXPECT_EQ(status.load(), 0);
}

}  // namespace
