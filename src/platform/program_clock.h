// SPDX-License-Identifier: GPL-2.0-or-later
// The program's time against real time, for a backend that runs in real
// time (the window, the page). One clock for both, with the real clock and
// the backend's sleep handed in, so its rules hold the same everywhere:
//
// - a delay adds its length to the program's time and then sleeps until
//   real time reaches it (delays do not drift), or, once a tone change has
//   tied the program to the audio device (AudioClock), until the device's
//   progress says so, looked at again at each of the device's requests;
// - a program that fell more than kMaxLagUs behind (a long computation) is
//   moved up to real time at its next delay, and the tie is let go, so the
//   tones it stamps are not already past;
// - a key wait starts and ends with the program's time set to real time
//   (never backwards, but for a stretch timed by the device) and the tie let
//   go: the pupil's thinking time is real, and the next tone goes to the
//   device's next buffer;
// - a tone change is stamped against the device's last request, under the
//   same lock as the device's render, so it is queued before the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/audio.h"
#include "platform/audio_clock.h"

namespace plat {

class ProgramClock {
 public:
  // A program this far behind real time catches up at its next delay.
  static constexpr std::int64_t kMaxLagUs = 20'000;

  using RealUs = std::function<std::int64_t()>;  // real time in µs, from any start
  // Sleeps up to timeout_ms (< 0: until woken); may end sooner (a key, an
  // event), and may throw (the window closed).
  using Sleep = std::function<void(int timeout_ms)>;

  ProgramClock(RealUs real_us, Sleep sleep);

  std::int64_t real_us() const { return real_us_(); }
  std::int64_t program_us() const { return prog_us_; }

  // A delay in two steps, so the backend can present between them: the
  // catch-up and the advance, then the sleep until the delay's end.
  void begin_delay(int ms);
  void sleep_out_delay();
  // A step's cost: the time moves on, the next delay waits for it.
  void elapse_us(int us);

  // At the start and at the end of every key wait.
  void resync();
  // Sleeps until ready() or timeout_ms has passed (< 0: no timeout); what
  // ready() says last.
  bool sleep_until(const std::function<bool()>& ready, int timeout_ms);

  // The audio device: opened at `rate`, asking for `buffer_samples` at a
  // time. Until then nothing is tied and a delay ends by real time.
  void start_audio(int rate, int buffer_samples);
  // The device's request for the next n samples, from any thread.
  void render(AudioMixer& mixer, std::int16_t* out, std::size_t n);
  // A tone change at the program's time; returns the sample it was stamped at.
  std::uint64_t tone(AudioMixer& mixer, int hz);
  // A device that was paused (the window's when idle, the page's when quiet)
  // asks for its next buffer now; nothing is tied, so the next tone change
  // goes to that buffer instead of after the time the pause took.
  void device_resumed();

 private:
  std::int64_t wake_us();
  bool tied();
  bool release();  // whether it was tied

  RealUs real_us_;
  Sleep sleep_;
  std::int64_t prog_us_ = 0;
  // Held by the device's render and by a tone's stamp; guards what follows.
  std::mutex device_mu_;
  AudioClock audio_clock_;
  DeviceMark device_mark_;                // the device's last request
  std::int64_t audio_period_us_ = 5'000;  // a buffer's time
};

}  // namespace plat
