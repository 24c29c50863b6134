// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/audio_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 44100;

// A device that asks for `buffer` samples every period_us from first_us on.
// A sound card's period is the buffer's time; SDL's disk driver asks sooner
// (whole milliseconds), a busy machine's device later.
struct FakeDevice {
  int buffer = 256;
  std::int64_t period_us = 0;  // 0: the buffer's time
  std::int64_t first_us = 1'000'000;

  std::int64_t request_us(std::int64_t k) const {
    return first_us + (period_us ? k * period_us : k * buffer * 1'000'000 / kRate);
  }
  // The requests made by real time t.
  plat::DeviceMark at(std::int64_t t) const {
    if (t < first_us) return {0, 0};
    std::int64_t k = 0;
    while (request_us(k + 1) <= t) ++k;
    return {static_cast<std::uint64_t>((k + 1) * buffer), request_us(k)};
  }
  // Real time at which sample s is asked for (and played).
  std::int64_t plays_us(std::uint64_t s) const {
    return request_us(static_cast<std::int64_t>(s) / buffer);
  }
};

// The program's side as the window backend runs it: program time, delays
// that end when the clock says (looked at again every buffer while tied),
// key waits that release.
struct Program {
  plat::AudioClock clock;
  FakeDevice dev;
  std::int64_t prog_us = 0;
  std::int64_t real_us = 0;

  struct Stamp {
    std::uint64_t at;
    std::uint64_t rendered;  // what the device had rendered when it was made
    std::int64_t prog_us;
    std::int64_t real_us;
  };
  std::vector<Stamp> stamps;

  void key_wait(std::int64_t key_real_us) {
    real_us = std::max(real_us, key_real_us);
    prog_us = clock.tied() ? real_us : std::max(prog_us, real_us);
    clock.release();
  }
  void compute(std::int64_t us) { real_us += us; }
  void tone() {
    const plat::DeviceMark m = dev.at(real_us);
    stamps.push_back({clock.stamp(prog_us, m), m.rendered, prog_us, real_us});
  }
  void elapse(std::int64_t us) { prog_us += us; }
  void delay(std::int64_t ms, std::int64_t wake_late_us) {
    prog_us += ms * 1000;
    for (;;) {
      const std::int64_t wake = clock.wake_us(prog_us, dev.at(real_us));
      if (wake <= real_us) break;
      real_us = clock.tied() ? std::min(wake, real_us + 5'000) : wake;
    }
    real_us += wake_late_us;
  }
};

// After a key the first change goes to the next buffer the device asks for;
// every later one keeps its distance on the program's clock, a stretch of
// Sound/Delay(3) as much as a glide stamped in one go, and none falls on what
// the device has rendered already. For keys anywhere in a buffer's time, at
// 256 and 512 samples, and for two answers in a row.
TEST(AudioClock, FirstChangeAtTheNextBufferThenExactDistances) {
  struct Case {
    int buffer;
    std::int64_t device_period_us;  // 0: the buffer's time
  };
  for (const Case c :
       {Case{256, 0}, Case{512, 0}, Case{256, 5'000}, Case{512, 11'000}, Case{256, 6'500}}) {
    const std::int64_t period_us =
        c.device_period_us ? c.device_period_us : std::int64_t{c.buffer} * 1'000'000 / kRate;
    for (std::int64_t phase_us : {0, 1, 2'000, 4'000, 5'700, 9'000}) {
      SCOPED_TRACE(testing::Message() << "buffer " << c.buffer << " every " << period_us
                                      << " us, key at +" << phase_us);
      const int buffer = c.buffer;
      Program p;
      p.dev.buffer = buffer;
      p.dev.period_us = c.device_period_us;
      p.clock.start(kRate, buffer);
      std::int64_t key_us = p.dev.request_us(40) + phase_us;
      for (int answer = 0; answer < 2; ++answer) {
        p.key_wait(key_us);
        p.compute(300);  // judging and drawing the verdict
        // A wrong answer's siren: a tone every 3 ms of delay...
        const std::size_t first = p.stamps.size();
        for (int i = 0; i < 300; ++i) {
          p.tone();
          p.delay(3, (i * 37) % 250);
        }
        // ...then a glide of 50 us steps.
        const std::size_t glide = p.stamps.size();
        for (int i = 0; i < 2000; ++i) {
          p.tone();
          p.elapse(50);
        }
        p.tone();
        p.delay(100, 0);

        const auto& s0 = p.stamps[first];
        EXPECT_EQ(s0.at, s0.rendered) << "at the start of the next buffer";
        const std::int64_t heard_us = p.dev.plays_us(s0.at) - s0.real_us;
        EXPECT_GE(heard_us, 0);
        EXPECT_LE(heard_us, period_us + 1);
        for (std::size_t i = first; i < p.stamps.size(); ++i) {
          const auto& s = p.stamps[i];
          ASSERT_GE(s.at, s.rendered) << "change " << i - first << " fell on a rendered buffer";
          const auto want =
              s0.at + static_cast<std::uint64_t>((s.prog_us - s0.prog_us) * kRate / 1'000'000);
          ASSERT_EQ(s.at, want) << "change " << i - first;
        }
        EXPECT_EQ(p.stamps[glide + 1000].at - p.stamps[glide].at, 2205u);  // 50 ms
        // The program keeps pace with the device: every change of the siren
        // is heard within two buffers (and its wake-up) of the moment the
        // program made it, on a fast or a slow device alike.
        for (std::size_t i = first; i < glide; ++i) {
          const std::int64_t lag_us = p.dev.plays_us(p.stamps[i].at) - p.stamps[i].real_us;
          ASSERT_LE(lag_us, 2 * period_us + 1'000) << "change " << i - first;
        }
        key_us = p.real_us + 700'000;
      }
    }
  }
}

// A program that computed for longer than the lead allows gets its next
// change at the device's next buffer again, not on a rendered one; changes
// still waiting at a key keep their order.
TEST(AudioClock, LateProgramAndWaitingChangesKeepOrder) {
  Program p;
  p.clock.start(kRate, 256);
  p.key_wait(p.dev.request_us(10) + 1'000);
  p.tone();
  p.compute(80'000);  // no delay in between
  p.tone();
  ASSERT_EQ(p.stamps.size(), 2u);
  EXPECT_EQ(p.stamps[1].at, p.stamps[1].rendered);
  EXPECT_GT(p.stamps[1].at, p.stamps[0].at);

  // A glide stamped 200 ms ahead, and a key already waiting.
  for (int i = 0; i < 4000; ++i) {
    p.tone();
    p.elapse(50);
  }
  const std::uint64_t last = p.stamps.back().at;
  p.key_wait(p.real_us + 10);
  p.tone();
  EXPECT_GE(p.stamps.back().at, last);
  EXPECT_GT(last, p.stamps.back().rendered + 4000);
}

}  // namespace
