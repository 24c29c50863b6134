// Program time (microseconds) to the audio device's sample clock.
//
// The device asks for a buffer at a time and plays it at once, so a change
// can take effect no sooner than the next buffer it asks for. The first tone
// change after a key wait goes there, at the start of that buffer: as on the
// PC speaker, the pupil hears it the moment it was asked for. From then on
// the program's time is tied to the device's: a change that comes later on
// the program's clock lands exactly that much later on the device's, so a
// glide steps at its pace and a tone lasts its delay. To keep every such
// change ahead of what the device has already rendered, the program is let
// run ahead of real time (lead_us()): its delays end that much sooner.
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
    buffer_us_ = std::int64_t{std::max(1, buffer_samples)} * 1'000'000 / rate_;
    tied_ = false;
    lead_us_ = 0;
    last_ = 0;
  }

  // The sample at which a change made at program time prog_us takes effect,
  // given the device's last request. Never before an earlier stamp.
  std::uint64_t stamp(std::int64_t prog_us, DeviceMark dev) {
    // A program that fell behind the device (it computed for longer than
    // the lead allows) is tied again, or its changes would all fall on the
    // buffer being played and a glide would collapse into one step.
    if (!tied_ || sample_of(prog_us) < static_cast<std::int64_t>(dev.rendered)) tie(prog_us, dev);
    const auto s = static_cast<std::uint64_t>(std::max<std::int64_t>(0, sample_of(prog_us)));
    last_ = std::max(last_, s);
    return last_;
  }

  // A key wait: what comes next is not timed against what came before, so
  // its first change goes to the next buffer again, and the program's time is
  // real time again.
  void release() {
    tied_ = false;
    lead_us_ = 0;
  }

  // How far the program's time runs ahead of real time: a delay that ends at
  // program time t waits until real time t - lead_us().
  std::int64_t lead_us() const { return lead_us_; }

 private:
  void tie(std::int64_t prog_us, DeviceMark dev) {
    tied_ = true;
    tie_prog_us_ = prog_us;
    // Changes still waiting keep their order: nothing goes before them.
    tie_sample_ = static_cast<std::int64_t>(std::max(dev.rendered, last_));
    // The device has rendered up to `rendered` by at_us and then a buffer a
    // buffer's time: a program whose time runs as far ahead of real time as
    // it is past at_us, and a buffer more against a request that comes early,
    // stamps each change before the device renders it.
    lead_us_ = prog_us - dev.at_us + buffer_us_;
  }

  std::int64_t sample_of(std::int64_t prog_us) const {
    return tie_sample_ + (prog_us - tie_prog_us_) * rate_ / 1'000'000;
  }

  std::int64_t rate_ = 44100;
  std::int64_t buffer_us_ = 11'610;
  bool tied_ = false;
  std::int64_t tie_prog_us_ = 0;  // program time tied to tie_sample_
  std::int64_t tie_sample_ = 0;
  std::int64_t lead_us_ = 0;
  std::uint64_t last_ = 0;  // the latest stamp given
};

}  // namespace plat
