// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/program_clock.h"

#include <algorithm>
#include <utility>

namespace plat {

ProgramClock::ProgramClock(RealUs real_us, Sleep sleep)
    : real_us_(std::move(real_us)), sleep_(std::move(sleep)), prog_us_(real_us_()) {}

void ProgramClock::begin_delay(int ms) {
  const std::int64_t now = real_us_();
  if (now - wake_us() > kMaxLagUs) {
    // Far behind: the tones go on from the device's next buffer.
    prog_us_ = now;
    release();
  }
  if (ms > 0) prog_us_ += ms * std::int64_t{1000};
}

void ProgramClock::sleep_out_delay() {
  for (;;) {
    const std::int64_t left = wake_us() - real_us_();
    if (left <= 0) break;
    // Timed by the device, the end is looked at again at its every request.
    const std::int64_t slice = tied() ? std::min(left, audio_period_us_) : left;
    sleep_(static_cast<int>((slice + 999) / 1000));
  }
}

void ProgramClock::elapse_us(int us) {
  if (us > 0) prog_us_ += us;
}

void ProgramClock::resync() {
  const std::int64_t now = real_us_();
  prog_us_ = release() ? now : std::max(prog_us_, now);
}

bool ProgramClock::sleep_until(const std::function<bool()>& ready, int timeout_ms) {
  if (timeout_ms < 0) {
    while (!ready()) sleep_(-1);
    return true;
  }
  const std::int64_t deadline = real_us_() + timeout_ms * std::int64_t{1000};
  while (!ready()) {
    const std::int64_t left = deadline - real_us_();
    if (left <= 0) break;
    sleep_(static_cast<int>((left + 999) / 1000));
  }
  return ready();
}

void ProgramClock::start_audio(int rate, int buffer_samples) {
  const std::int64_t now = real_us_();
  std::lock_guard<std::mutex> lock(device_mu_);
  audio_clock_.start(rate, buffer_samples);
  device_mark_ = {0, now};
  audio_period_us_ =
      std::max<std::int64_t>(1000, std::int64_t{buffer_samples} * 1'000'000 / std::max(1, rate));
}

void ProgramClock::render(AudioMixer& mixer, std::int16_t* out, std::size_t n) {
  const std::int64_t at = real_us_();
  std::lock_guard<std::mutex> lock(device_mu_);
  mixer.render(out, n);
  device_mark_ = {mixer.position(), at};
}

std::uint64_t ProgramClock::tone(AudioMixer& mixer, int hz) {
  std::lock_guard<std::mutex> lock(device_mu_);
  const std::uint64_t at = audio_clock_.stamp(prog_us_, device_mark_);
  mixer.set_tone(at, hz);
  return at;
}

void ProgramClock::device_resumed() {
  const std::int64_t now = real_us_();
  std::lock_guard<std::mutex> lock(device_mu_);
  device_mark_.at_us = now;
  audio_clock_.release();
}

std::int64_t ProgramClock::wake_us() {
  std::lock_guard<std::mutex> lock(device_mu_);
  return audio_clock_.wake_us(prog_us_, device_mark_);
}

bool ProgramClock::tied() {
  std::lock_guard<std::mutex> lock(device_mu_);
  return audio_clock_.tied();
}

bool ProgramClock::release() {
  std::lock_guard<std::mutex> lock(device_mu_);
  const bool was = audio_clock_.tied();
  audio_clock_.release();
  return was;
}

}  // namespace plat
