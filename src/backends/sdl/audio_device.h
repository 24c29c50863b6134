// SPDX-License-Identifier: GPL-2.0-or-later
// The window's audio device. Probing the sound drivers takes longer than the
// first frame, so the device is opened on a thread of its own ("geodrill
// audio") once that frame is shown, and the program joins that thread the
// first time it needs sound. From then on SDL's audio thread renders the
// mixer through the program clock, which marks each request. No device: no
// mixer, one line on stderr, a silent run.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/audio.h"
#include "platform/program_clock.h"

namespace plat::sdl {

class AudioDevice {
 public:
  // The device asks for this many samples at a time, if it can.
  static constexpr int kBufferSamples = 256;

  AudioDevice(ProgramClock& clock, bool wanted) : clock_(clock), wanted_(wanted) {}
  ~AudioDevice() { close(); }
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  AudioDevice(AudioDevice&&) = delete;
  AudioDevice& operator=(AudioDevice&&) = delete;

  // Starts opening the device beside the program; once only.
  void start();
  // Waits for the opening; nullptr when there is no audio output.
  AudioMixer* mixer();
  void close();

 private:
  void open();
  static void SDLCALL callback(void* self, Uint8* stream, int len);

  ProgramClock& clock_;
  bool wanted_;
  bool started_ = false;
  SDL_Thread* thread_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  std::unique_ptr<AudioMixer> mixer_;  // set on the opening thread, read once it is joined
};

}  // namespace plat::sdl
