// Program time (microseconds) to the audio device's sample clock.
#pragma once

#include <algorithm>
#include <cstdint>

namespace plat::sdl {

class AudioClock {
 public:
  // The device plays at `rate` and asks for `buffer_samples` at a time; its
  // clock starts at sample 0 at real time now_us.
  void start(int rate, int buffer_samples, std::int64_t now_us) {
    rate_ = std::max(1, rate);
    buffer_ = std::max(64, buffer_samples);
    // The device renders a buffer or two ahead of what is heard; a tone
    // stamped "now" has to land beyond what has been rendered already.
    latency_ = 3 * buffer_ + rate_ / 100;
    anchor_us_ = now_us;
    anchor_sample_ = 0;
  }

  std::int64_t latency_samples() const { return latency_; }

  // The sample at which a change stamped at program time us takes effect.
  std::uint64_t sample_at(std::int64_t us) const {
    const std::int64_t s = real_sample(us) + latency_;
    return s < 0 ? 0 : static_cast<std::uint64_t>(s);
  }

  // The device's clock drifts against the system clock. At a key wait, when
  // the two have moved apart by more than the latency allows, they are tied
  // together again; only while no tone change waits, so stamps stay in order.
  void resync(std::int64_t now_us, std::uint64_t rendered, bool tones_pending) {
    if (tones_pending) return;
    const std::int64_t ahead = static_cast<std::int64_t>(rendered) - real_sample(now_us);
    if (ahead > latency_ - buffer_ || ahead < -latency_) {
      anchor_us_ = now_us;
      anchor_sample_ = static_cast<std::int64_t>(rendered);
    }
  }

 private:
  std::int64_t real_sample(std::int64_t us) const {
    return anchor_sample_ + (us - anchor_us_) * rate_ / 1'000'000;
  }

  std::int64_t rate_ = 44100;
  std::int64_t buffer_ = 512;
  std::int64_t latency_ = 0;
  std::int64_t anchor_us_ = 0;  // real time at which the device was at anchor_sample_
  std::int64_t anchor_sample_ = 0;
};

}  // namespace plat::sdl
