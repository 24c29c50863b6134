// SPDX-License-Identifier: GPL-2.0-or-later
// The headless backend: a key script instead of a keyboard, a virtual clock
// instead of real time, PNG shots and a WAV file instead of a window and a
// sound device. A run is repeatable to the pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/key_script.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/drill_events.h"
#include "platform/output_file.h"

namespace backends::headless {

struct Options {
  std::uint32_t seed = 0;  // where the clock starts
  std::string keys;        // the key script
  std::string shots_dir;   // empty: no shots
  double max_virtual_s = 3600;
};

class HeadlessBackend : public plat::Backend {
 public:
  // Virtual time that one key read takes.
  static constexpr std::int64_t kKeyStepUs = 200'000;
  static constexpr int kRate = 44100;

  // nullptr and a message for a bad key script.
  static std::unique_ptr<HeadlessBackend> create(Options opt, std::string& error);
  // Everything played goes into this WAV file (opened, not owned); call
  // before the run.
  void write_audio_to(plat::OutputFile* wav);
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  int read_key() override;
  bool key_waiting() override;
  bool wait_key(int timeout_ms) override;
  void delay(int ms) override;
  void elapse_us(int us) override;
  std::uint32_t clock_ms() override;
  std::int64_t program_us() override { return now_us_; }
  void tone(int hz) override;
  plat::AudioMixer* mixer() override { return &mixer_; }

  // Fills in the WAV header; called once at the end, before the file closes.
  void finish();
  std::int64_t now_us() const { return now_us_; }

 private:
  explicit HeadlessBackend(const Options& opt);
  void end_if_signalled();
  void advance_to(std::int64_t t_us);
  std::int64_t due_us(const ScriptKey& k) const;
  void take_shot();
  std::uint64_t sample_at(std::int64_t t_us) const;

  // The running exercise's answer, which <ans> and <wrong> type.
  struct PosedAnswer : drill::Listener {
    std::int32_t answer = 0;
    void exercise_posed(const drill::ExercisePosed& e) override { answer = e.answer; }
  };

  Options opt_;
  PosedAnswer posed_;
  KeyScript script_;
  // Digits of an <ans> or <wrong> still to be pressed, from typed_next_ on.
  std::string typed_;
  std::size_t typed_next_ = 0;
  std::int64_t now_us_ = 0;
  std::int64_t last_read_us_ = 0;
  plat::AudioMixer mixer_{kRate};
  plat::OutputFile* wav_ = nullptr;
  std::uint64_t wav_samples_ = 0;
  int shots_ = 0;
  bool shots_failed_ = false;  // a shot could not be written: no more are taken
  bool finished_ = false;
};

}  // namespace backends::headless
