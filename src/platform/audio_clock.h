// SPDX-License-Identifier: GPL-2.0-or-later
// Program time (microseconds) to the audio device's sample clock.
//
// The device asks for a buffer at a time and plays it at once, so a change
// can take effect no sooner than the next buffer it asks for. The first tone
// change after a key wait goes there, at the start of that buffer: as on the
// PC speaker, the pupil hears it the moment it was asked for. From then on
// the program's time is tied to the device's: a change that comes later on
// the program's clock lands exactly that much later on the device's, so a
// glide steps at its pace and a tone lasts its delay. While tied, a delay
// ends by the device's progress, not by the system clock (the two drift),
// a buffer before the device would render the change that follows it.
#pragma once

#include <algorithm>
#include <cstdint>

namespace plat {

// What the device had asked for by its last request: every sample before
// `rendered`, at real time at_us (when the request came).
struct DeviceMark {
  std::uint64_t rendered = 0;
  std::int64_t at_us = 0;
};

class AudioClock {
 public:
  // The device plays at `rate` and asks for `buffer_samples` at a time.
  void start(int rate, int buffer_samples) {
    rate_ = std::max(1, rate);
    buffer_ = std::max(1, buffer_samples);
    tied_ = false;
    last_ = 0;
  }

  // The sample at which a change made at program time prog_us takes effect,
  // given the device's last request. Never before an earlier stamp.
  std::uint64_t stamp(std::int64_t prog_us, DeviceMark dev) {
    // A program that fell behind the device (it computed for longer than a
    // buffer's time between two changes) is tied again, or its changes
    // would all fall on the buffer being played and a glide would collapse.
    if (!tied_ || sample_of(prog_us) < static_cast<std::int64_t>(dev.rendered)) {
      tied_ = true;
      tie_prog_us_ = prog_us;
      // Changes still waiting keep their order: nothing goes before them.
      tie_sample_ = static_cast<std::int64_t>(std::max(dev.rendered, last_));
    }
    last_ =
        std::max(last_, static_cast<std::uint64_t>(std::max<std::int64_t>(0, sample_of(prog_us))));
    return last_;
  }

  // The real time at which a program whose clock reads prog_us goes on (its
  // delay ends). Untied, that is prog_us itself; tied, the time at which the
  // device, going on from its last request, is a buffer short of the sample
  // prog_us maps to. Earlier than now means at once.
  std::int64_t wake_us(std::int64_t prog_us, DeviceMark dev) const {
    if (!tied_) return prog_us;
    const std::int64_t ahead =
        sample_of(prog_us) - buffer_ - static_cast<std::int64_t>(dev.rendered);
    return dev.at_us + ahead * 1'000'000 / rate_;
  }

  // A key wait (or a program far behind): what comes next is not timed
  // against what came before; its first change goes to the next buffer.
  void release() { tied_ = false; }
  bool tied() const { return tied_; }

 private:
  std::int64_t sample_of(std::int64_t prog_us) const {
    return tie_sample_ + (prog_us - tie_prog_us_) * rate_ / 1'000'000;
  }

  std::int64_t rate_ = 44100;
  std::int64_t buffer_ = 256;
  bool tied_ = false;
  std::int64_t tie_prog_us_ = 0;  // program time tied to tie_sample_
  std::int64_t tie_sample_ = 0;
  std::uint64_t last_ = 0;  // the latest stamp given
};

}  // namespace plat
