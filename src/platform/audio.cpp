// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Correction of a square wave's jump at phase t (in cycles) for a step of dt
// cycles a sample: it takes out the harmonics the sample rate cannot carry,
// which would otherwise fold back as a whine under every tone.
double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

AudioMixer::AudioMixer(int rate) : rate_(rate > 0 ? rate : 44100) {}

void AudioMixer::set_tone(std::uint64_t at, int hz) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!tones_.empty() && at < tones_.back().at) at = tones_.back().at;
  tones_.push_back({at, hz});
}

void AudioMixer::set_voice(std::shared_ptr<VoiceSource> v) {
  std::lock_guard<std::mutex> lock(mu_);
  voice_ = std::move(v);
}

bool AudioMixer::voice_active() {
  std::lock_guard<std::mutex> lock(mu_);
  return voice_ != nullptr;
}

std::uint64_t AudioMixer::position() {
  std::lock_guard<std::mutex> lock(mu_);
  return pos_;
}

std::size_t AudioMixer::pending_tones() {
  std::lock_guard<std::mutex> lock(mu_);
  return tones_.size();
}

bool AudioMixer::silent() {
  std::lock_guard<std::mutex> lock(mu_);
  return tones_.empty() && (hz_ <= 0 || hz_ * 2 >= rate_) && !voice_;
}

void AudioMixer::render(std::int16_t* out, std::size_t n) {
  std::lock_guard<std::mutex> lock(mu_);
  // Stretch by stretch between tone changes: a silent one costs nothing but
  // its zeros (or nothing at all when the samples are not wanted).
  for (std::size_t i = 0; i < n;) {
    while (!tones_.empty() && tones_.front().at <= pos_) {
      hz_ = tones_.front().hz;
      tones_.pop_front();
    }
    std::size_t run = n - i;
    if (!tones_.empty())
      run = static_cast<std::size_t>(std::min<std::uint64_t>(run, tones_.front().at - pos_));
    // The speaker is a square wave; tones above what the rate can carry are
    // kept silent.
    if (hz_ > 0 && hz_ * 2 < rate_) {
      const double dt = static_cast<double>(hz_) / rate_;
      for (std::size_t k = 0; k < run; ++k) {
        if (out) {
          double v = phase_ < 0.5 ? 1.0 : -1.0;
          v += poly_blep(phase_, dt);
          double half = phase_ + 0.5;
          if (half >= 1.0) half -= 1.0;
          v -= poly_blep(half, dt);
          out[i + k] = static_cast<std::int16_t>(std::lround(v * kSpeakerAmplitude));
        }
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= std::floor(phase_);
      }
    } else if (out) {
      std::fill_n(out + i, run, std::int16_t{0});
    }
    pos_ += run;
    i += run;
  }
  if (voice_) {
    // Voices are mixed on top of the speaker, pulled in one go; without an
    // output they are still pulled, so that a voice ends when its time is up.
    std::int16_t buf[512];
    std::size_t done = 0;
    while (done < n && voice_) {
      std::size_t want = std::min<std::size_t>(n - done, 512);
      std::size_t got = voice_->pull(buf, want);
      if (out) {
        for (std::size_t k = 0; k < got; ++k) {
          int m = out[done + k] + buf[k];
          out[done + k] = static_cast<std::int16_t>(std::clamp(m, -32768, 32767));
        }
      }
      done += got;
      if (got < want) voice_.reset();
    }
  }
}

}  // namespace plat
