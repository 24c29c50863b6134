// SPDX-License-Identifier: GPL-2.0-or-later
// The window's audio device. Probing the sound drivers takes longer than the
// first frame, so the device is opened on a thread of its own ("geodrill
// audio") once that frame is shown, and the program joins that thread the
// first time it needs sound. From then on SDL's audio thread renders the
// mixer through the program clock, which marks each request. No device: no
// mixer, one line on stderr, a silent run.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio.h"
#include "platform/program_clock.h"

namespace backends::sdl {

class AudioDevice {
 public:
  // The device asks for this many samples at a time, if it can.
  static constexpr int kBufferSamples = 256;

  AudioDevice(plat::ProgramClock& clock, bool wanted, int idle_pause_ms)
      : clock_(clock), wanted_(wanted), idle_pause_us_(std::int64_t{idle_pause_ms} * 1000) {}
  ~AudioDevice() { close(); }
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  AudioDevice(AudioDevice&&) = delete;
  AudioDevice& operator=(AudioDevice&&) = delete;

  // Starts opening the device beside the program; once only.
  void start();
  // Waits for the opening; nullptr when there is no audio output.
  plat::AudioMixer* mixer();
  void close();

  // The idle device. An open device asks for a buffer every few
  // milliseconds even when nothing plays, and keeps the sound server
  // mixing its stream; after idle_pause_ms with nothing to play, a key wait
  // closes it (pause_if_idle), and the next sound opens it again (resume),
  // at once, as it was. A key wait's sleep is cut to when that may be.
  int idle_sleep_ms(int timeout_ms) const;
  void pause_if_idle();
  // Whether it was closed for that: its first request then comes at once
  // (or, not opened again, none: the program goes on silent).
  bool resume();

 private:
  void open();
  // Opens the device, as it was opened first when `again`; false: none.
  bool open_device(bool again);
  void join_closer();
  static void SDLCALL callback(void* self, Uint8* stream, int len);

  plat::ProgramClock& clock_;
  bool wanted_;
  bool started_ = false;
  SDL_Thread* thread_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  SDL_AudioSpec have_{};                     // as the device was first opened
  std::unique_ptr<plat::AudioMixer> mixer_;  // set on the opening thread, read once it is joined
  std::atomic<bool> ready_{false};           // mixer_ and audio_ are set
  std::int64_t idle_pause_us_;
  std::atomic<std::int64_t> sounded_us_{0};  // the last request with something to play
  // Closed for idleness; the program's thread only. A sound server can take
  // a second and more to close a device (PulseAudio), so a thread of its own
  // closes it, and the next sound opens another beside it meanwhile.
  bool rested_ = false;
  SDL_Thread* closer_ = nullptr;
  SDL_AudioDeviceID closing_ = 0;  // the device closer_ closes
};

}  // namespace backends::sdl
