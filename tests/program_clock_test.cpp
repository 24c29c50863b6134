// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/program_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kStartUs = 1'000'000;

// Real time that moves only when the program sleeps or the test says so; a
// sleep without a timeout ends with a key pressed after `key_after_us`.
struct FakeTime {
  std::int64_t now = kStartUs;
  std::vector<int> sleeps;  // every sleep's timeout, in ms
  std::int64_t key_after_us = 3'000'000;
  bool key = false;

  plat::ProgramClock clock() {
    return plat::ProgramClock([this] { return now; },
                              [this](int ms) {
                                sleeps.push_back(ms);
                                if (ms < 0) {
                                  now += key_after_us;
                                  key = true;
                                } else {
                                  now += std::int64_t{ms} * 1000;
                                }
                              });
  }
  std::int64_t slept_ms() const {
    std::int64_t sum = 0;
    for (int ms : sleeps) sum += ms;
    return sum;
  }
};

void delay(plat::ProgramClock& c, int ms) {
  c.begin_delay(ms);
  c.sleep_out_delay();
}

TEST(ProgramClock, DelaysKeepTheirLengthAndDoNotDrift) {
  FakeTime t;
  auto c = t.clock();
  delay(c, 100);
  EXPECT_EQ(t.slept_ms(), 100);
  EXPECT_EQ(c.program_us(), kStartUs + 100'000);
  // A screen that takes 15 ms to draw between two delays does not lengthen
  // the second: it sleeps the rest.
  t.now += 15'000;
  t.sleeps.clear();
  delay(c, 100);
  EXPECT_EQ(t.slept_ms(), 85);
  EXPECT_EQ(c.program_us(), kStartUs + 200'000);
  EXPECT_EQ(t.now, c.program_us());
  // A step's cost is waited for by the next delay.
  c.elapse_us(3'000);
  t.sleeps.clear();
  delay(c, 10);
  EXPECT_EQ(t.slept_ms(), 13);
}

TEST(ProgramClock, AProgramFarBehindCatchesUpAtItsNextDelay) {
  struct Case {
    std::int64_t behind_us;
    std::int64_t program_after_us;  // from the start
    std::int64_t slept_ms;
  } cases[] = {
      {15'000, 10'000, 0},   // within the lag allowed: the delay is used up by it
      {20'000, 10'000, 0},   // at the edge still
      {25'000, 35'000, 10},  // beyond: moved up to real time, then the whole delay
      {500'000, 510'000, 10},
  };
  for (const auto& k : cases) {
    FakeTime t;
    auto c = t.clock();
    t.now += k.behind_us;
    delay(c, 10);
    EXPECT_EQ(c.program_us(), kStartUs + k.program_after_us) << k.behind_us;
    EXPECT_EQ(t.slept_ms(), k.slept_ms) << k.behind_us;
  }
}

TEST(ProgramClock, AKeyWaitSetsTheProgramToRealTime) {
  FakeTime t;
  auto c = t.clock();
  // Ahead of real time (a step's cost not yet waited for): kept, never backwards.
  c.elapse_us(5'000);
  c.resync();
  EXPECT_EQ(c.program_us(), kStartUs + 5'000);
  // The pupil thinks for three seconds: the program's time is real time after.
  EXPECT_TRUE(c.sleep_until([&] { return t.key; }, -1));
  c.resync();
  EXPECT_EQ(c.program_us(), kStartUs + 3'000'000);
  // A wait with a timeout sleeps it out when no key comes.
  t.key = false;
  t.sleeps.clear();
  t.key_after_us = 0;
  EXPECT_FALSE(c.sleep_until([&] { return t.key; }, 40));
  EXPECT_EQ(t.slept_ms(), 40);
}

// A device at 1000 Hz that asks for 10 samples (10 ms) at a time.
constexpr int kRate = 1000;
constexpr int kBuffer = 10;

TEST(ProgramClock, TonesAreStampedAgainstTheDeviceAndTieTheProgramToIt) {
  FakeTime t;
  auto c = t.clock();
  plat::AudioMixer mixer(kRate);
  std::int16_t buf[kBuffer];
  c.start_audio(kRate, kBuffer);
  c.render(mixer, buf, kBuffer);  // the device has asked for samples 0..9
  // The first tone goes to the start of the next buffer, the next ones as far
  // after it as they come on the program's clock.
  EXPECT_EQ(c.tone(mixer, 440), 10u);
  c.elapse_us(5'000);
  EXPECT_EQ(c.tone(mixer, 880), 15u);
  // Tied, a delay ends a buffer before the device plays what follows it:
  // program time +25 ms is sample 35, asked for 15 ms after the last request.
  t.sleeps.clear();
  delay(c, 20);
  EXPECT_EQ(t.slept_ms(), 15);
  for (int ms : t.sleeps) EXPECT_LE(ms, kBuffer);  // looked at again every buffer
  // A key wait lets the tie go, and sets the program's time to real time even
  // where the device had run it ahead; the next tone goes to the next buffer.
  c.resync();
  EXPECT_EQ(c.program_us(), t.now);
  c.render(mixer, buf, kBuffer);
  EXPECT_EQ(c.tone(mixer, 0), 20u);
  // Stamps never go backwards, whatever the program's time says.
  c.resync();
  EXPECT_GE(c.tone(mixer, 440), 20u);
}

}  // namespace
