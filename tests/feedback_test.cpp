// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/feedback.h"

#include <gtest/gtest.h>

#include "dos/runtime.h"
#include "quiz/question.h"
#include "support/harness.h"

using testing_support::Harness;
using testing_support::json_field;

namespace {

// Plays the sound effects in a harness and judges them by the trace of tone, delay and voice
// events they leave. tones() lists the frequencies in playing order, with 0 for silence. The
// switches SWZL and SWRM are set before each run and decide whether tones and voice are heard, and
// RandSeed shows whether a random number was drawn.
std::vector<int> tones(const Harness& h) {
  std::vector<int> hz;
  for (const auto& l : h.events("tone")) hz.push_back(std::stoi(json_field(l, "hz")));
  return hz;
}

TEST(Feedback, BirdSongIsTwentyFiveRisingChirps) {
  Harness h;
  SWZL = '1';
  ASSERT_FALSE(h.run(BIRDSOUND));
  EXPECT_EQ(I, 25);
  auto hz = tones(h);
  int chirps = 0;
  std::size_t start = 0;
  for (std::size_t k = 0; k < hz.size(); ++k) {
    // A zero closes a chirp, which then spans start to k - 1.
    if (hz[k] != 0) continue;
    // One glide of n - 1 steps, n in [300, 2300), from b + 1 upwards.
    std::size_t steps = k - start;
    EXPECT_GE(steps, 299u);
    EXPECT_LE(steps, 2298u);
    EXPECT_GE(hz[start], 201);
    EXPECT_LE(hz[start], 4199 + 1);
    for (std::size_t j = start + 1; j < k; ++j) EXPECT_EQ(hz[j], hz[j - 1] + 1);
    start = k + 1;
    ++chirps;
  }
  EXPECT_EQ(chirps, 25);
  // start moves past each zero, so it reaches the end only if the last tone is a zero.
  EXPECT_EQ(start, hz.size());  // the speaker ends silent
  auto delays = h.events("delay");
  ASSERT_EQ(delays.size(), 25u);
  EXPECT_EQ(json_field(delays[0], "ms"), "100");
}

TEST(Feedback, BombIsAFallingWarbleThenACrash) {
  Harness h;
  SWZL = '1';
  ASSERT_FALSE(h.run(BOMBSOUND));
  auto hz = tones(h);
  // 400 groups of three warble tones, 200 crash tones and the closing silence. Group g plays 700 -
  // g, 500 - g and 700 - g, so the last, g = 399, is 301, 101, 301.
  ASSERT_EQ(hz.size(), 1200u + 200u + 1u);
  EXPECT_EQ(hz[0], 700);
  EXPECT_EQ(hz[1], 500);
  EXPECT_EQ(hz[2], 700);
  EXPECT_EQ(hz[3], 699);
  EXPECT_EQ(hz[1197], 301);
  EXPECT_EQ(hz[1198], 101);
  EXPECT_EQ(hz[1199], 301);
  for (std::size_t k = 1200; k < 1400; ++k) {
    EXPECT_GE(hz[k], 40);
    EXPECT_LE(hz[k], 739);
  }
  EXPECT_EQ(hz.back(), 0);
  EXPECT_EQ(h.events("delay").size(), 1200u);
}

TEST(Feedback, SwitchesSilenceTheEffects) {
  Harness h;
  SWZL = '2';
  SWRM = '3';
  RandSeed = 77;
  ASSERT_FALSE(h.run([] {
    VCGD();
    BIRDSOUND();
    VCBD();
    BOMBSOUND();
  }));
  EXPECT_TRUE(h.events("tone").empty());
  EXPECT_TRUE(h.events("voice").empty());
  EXPECT_EQ(RandSeed, 77u);  // no praise index drawn without the voice
}

TEST(Feedback, PraiseIndexIsDrawnOnlyInVoiceMode) {
  Harness h;
  SWRM = '2';
  RandSeed = 77;
  ASSERT_FALSE(h.run(VCGD));
  EXPECT_NE(RandSeed, 77u);
  EXPECT_GE(I, 0);
  EXPECT_LE(I, 2);
  const char* names[] = {"tov.voc", "gnehedar.voc", "gmezuyan.voc"};
  EXPECT_EQ(VF1.view(), names[I]);
}

}  // namespace
