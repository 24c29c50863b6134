// SPDX-License-Identifier: GPL-2.0-or-later
// The audio timeline shared by the speaker and the sound card.
//
// Tone changes are stamped with the sample time at which they take effect;
// a voice source is pulled sample by sample. render() produces the mixed
// signal, mono 16-bit, and is called by the SDL audio callback (real time)
// or by the headless backend as its virtual clock advances.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace plat {

// Something that produces mono samples at the mixer's rate: a voice.
class VoiceSource {
 public:
  virtual ~VoiceSource() = default;
  // Writes up to n samples; returns how many were written. Fewer than n
  // means the source has ended (it is then dropped by the mixer).
  virtual std::size_t pull(std::int16_t* out, std::size_t n) = 0;
};

class AudioMixer {
 public:
  explicit AudioMixer(int rate);
  int rate() const { return rate_; }

  // Tone of hz (0 = off) from sample time `at` on. Changes stamped in the
  // past take effect at once. Stamps must not go backwards.
  void set_tone(std::uint64_t at, int hz);
  // Replaces the playing voice (nullptr stops it).
  void set_voice(std::shared_ptr<VoiceSource> v);
  bool voice_active();

  // Mixes the next n samples and advances the render position. With out ==
  // nullptr nothing is mixed: tone changes still take effect and a voice is
  // still used up, as if the samples had been played.
  void render(std::int16_t* out, std::size_t n);
  std::uint64_t position();
  // Number of tone changes still waiting to be rendered.
  std::size_t pending_tones();
  // Nothing to play: no tone sounding or waiting to start, no voice.
  bool silent();

  // Speaker loudness (square wave amplitude); voices are mixed at full scale.
  static constexpr int kSpeakerAmplitude = 6000;

 private:
  struct ToneChange {
    std::uint64_t at;
    int hz;
  };
  int rate_;
  std::mutex mu_;
  std::deque<ToneChange> tones_;
  int hz_ = 0;
  double phase_ = 0;  // in cycles, [0, 1)
  std::uint64_t pos_ = 0;
  std::shared_ptr<VoiceSource> voice_;
};

}  // namespace plat
