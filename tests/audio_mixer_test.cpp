// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "platform/audio.h"
#include "platform/output_file.h"

namespace {

// Checks the mixer's output sample by sample, against known levels and against a reference mixer
// rendered one sample at a time. fill_timeline queues the same changes on a fresh mixer and
// render_in cuts the rendering into chosen block sizes, so two outputs can be compared whole. Ramp
// stands in for a voice: a constant 1000 that runs out after a set number of samples, which makes
// its share easy to tell from a tone. The last test sends the same tones to a headless backend and
// to a reference mixer, then compares the WAV's samples with the reference.
class Ramp : public plat::VoiceSource {
 public:
  explicit Ramp(std::size_t n) : left_(n) {}
  // The end shows as a short count: with 300 samples left and 512 asked for, it writes 300 and
  // returns 300, then 0 on later calls. The rest of out is left untouched.
  std::size_t pull(std::int16_t* out, std::size_t n) override {
    std::size_t k = std::min(n, left_);
    for (std::size_t i = 0; i < k; ++i) out[i] = 1000;
    left_ -= k;
    return k;
  }

 private:
  std::size_t left_;
};

TEST(AudioMixer, ToneChangesTakeEffectAtTheirStamp) {
  plat::AudioMixer m(44100);
  m.set_tone(100, 441);  // 100 samples a period
  m.set_tone(1100, 0);
  std::vector<std::int16_t> out(2000);
  m.render(out.data(), out.size());
  for (int i = 0; i < 100; ++i) EXPECT_EQ(out[i], 0);
  // A square wave: half a period high, half low, softened only at its edges.
  EXPECT_GT(out[125], 5000);
  // The first period starts at 100, so it is high up to 150 and low up to 200. Samples 125 and 175
  // sit in the middle of each half, away from the softened edges.
  EXPECT_LT(out[175], -5000);
  for (int i = 1101; i < 2000; ++i) EXPECT_EQ(out[i], 0);
  EXPECT_EQ(m.position(), 2000u);
  EXPECT_EQ(m.pending_tones(), 0u);
}

TEST(AudioMixer, VoiceIsMixedAndDroppedWhenItEnds) {
  plat::AudioMixer m(8000);
  m.set_voice(std::make_shared<Ramp>(300));
  EXPECT_TRUE(m.voice_active());
  // 512 samples outlast the voice's 300, so its end falls inside a single render, which must go on
  // with silence and drop the voice in the same call.
  std::vector<std::int16_t> out(512);
  m.render(out.data(), out.size());
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[299], 1000);
  EXPECT_EQ(out[300], 0);
  EXPECT_FALSE(m.voice_active());
}

TEST(AudioMixer, TonesAboveWhatTheRateCarriesStaySilent) {
  plat::AudioMixer m(8000);
  // At 8000 samples a second the highest tone that can be carried is 4000 Hz.
  m.set_tone(0, 5000);
  std::vector<std::int16_t> out(100);
  m.render(out.data(), out.size());
  for (auto s : out) EXPECT_EQ(s, 0);
}

// A timeline with long silences, an inaudible tone, changes on one sample
// and a voice across a change: what any way of cutting it into renders gives.
void fill_timeline(plat::AudioMixer& m) {
  m.set_tone(300, 440);
  m.set_tone(2'000, 0);
  m.set_tone(30'000, 1000);
  m.set_tone(30'000, 1200);
  m.set_tone(31'234, 30'000);  // above what the rate carries
  m.set_tone(32'000, 523);
  m.set_tone(60'001, 0);
  // The voice ends at sample 45,000, while the 523 Hz tone set at 32,000 still sounds.
  m.set_voice(std::make_shared<Ramp>(45'000));
}

// Goes round sizes until total samples are done and trims the last block. For {512, 1, 777} a
// round is 1290 samples; 54 rounds make 69,660 of 70,000, so the next block is cut from 512 to
// 340. The list must not be empty, and zeros alone would loop forever.
std::vector<std::int16_t> render_in(plat::AudioMixer& m, std::size_t total,
                                    const std::vector<std::size_t>& sizes) {
  std::vector<std::int16_t> out(total);
  for (std::size_t done = 0, k = 0; done < total; ++k) {
    const std::size_t n = std::min(sizes[k % sizes.size()], total - done);
    m.render(out.data() + done, n);
    done += n;
  }
  return out;
}

TEST(AudioMixer, StretchesAndSkippedSamplesGiveTheSamplesOfOneAtATime) {
  constexpr std::size_t kTotal = 70'000;
  plat::AudioMixer one(44100);
  fill_timeline(one);
  const std::vector<std::int16_t> want = render_in(one, kTotal, {1});
  EXPECT_NE(want[1000], 0);
  EXPECT_EQ(want[5000], 1000);  // the voice alone

  for (const std::vector<std::size_t>& sizes :
       std::vector<std::vector<std::size_t>>{{kTotal}, {4096}, {512, 1, 777}}) {
    plat::AudioMixer m(44100);
    fill_timeline(m);
    EXPECT_EQ(render_in(m, kTotal, sizes), want) << "renders of " << sizes.front();
  }

  // Unheard samples: the tones' phase and the voice move on all the same.
  for (std::size_t skip : {1'000u, 30'500u, 44'999u, 45'001u, 50'000u}) {
    plat::AudioMixer m(44100);
    fill_timeline(m);
    m.render(nullptr, skip);
    EXPECT_EQ(m.position(), skip);
    // 44,999 and 45,001 lie on either side of the voice's end: after the first, one sample of it
    // is left; after the second, none.
    EXPECT_EQ(m.voice_active(), skip < 45'000) << skip;
    std::vector<std::int16_t> rest(kTotal - skip);
    m.render(rest.data(), rest.size());
    EXPECT_TRUE(
        std::equal(rest.begin(), rest.end(), want.begin() + static_cast<std::ptrdiff_t>(skip)))
        << "after skipping " << skip;
  }
}

// The headless WAV holds the timeline mixed one sample at a time, stamped on
// the virtual clock, silences and all.
TEST(HeadlessAudio, WavIsTheTimelineSampleBySample) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("geodrill-mixer-test-" + std::to_string(getpid()) + ".wav"))
                               .string();
  std::string error;
  auto b = backends::headless::HeadlessBackend::create({}, error);
  ASSERT_TRUE(b) << error;
  plat::OutputFile wav("audio file", path, plat::OutputFile::Mode::Truncate, true);
  ASSERT_TRUE(wav.open(error)) << error;
  b->write_audio_to(&wav);
  plat::AudioMixer ref(44100);
  // Gives both sides the same change. The stamp is the virtual time in whole samples, rounded
  // down: 250 ms gives 250,000 x 44,100 / 1,000,000 = 11,025.
  auto tone = [&](int hz) {
    b->tone(hz);
    ref.set_tone(static_cast<std::uint64_t>(b->now_us()) * 44100 / 1'000'000, hz);
  };
  b->delay(250);
  tone(440);
  b->delay(30);
  tone(0);
  b->delay(1'500);
  // 50 us is 2.205 samples, so neighbouring stamps in this glide lie two or three samples apart.
  for (int i = 0; i < 400; ++i) {
    tone(700 + i);
    b->elapse_us(50);
  }
  tone(0);
  b->delay(2);
  b->finish();
  ASSERT_TRUE(wav.close());
  const auto total = static_cast<std::size_t>(b->now_us() * 44100 / 1'000'000);
  const std::vector<std::int16_t> want = render_in(ref, total, {1});

  std::ifstream f(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  // A 44-byte header, then two bytes for each mono sample.
  ASSERT_EQ(bytes.size(), 44 + 2 * total);
  std::vector<std::int16_t> got(total);
  std::memcpy(got.data(), bytes.data() + 44, 2 * total);
  EXPECT_EQ(got, want);
}

}  // namespace
