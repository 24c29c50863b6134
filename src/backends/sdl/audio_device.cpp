// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/audio_device.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/error_line.h"

namespace backends::sdl {

namespace {

// ALSA on a machine without a sound card fills stderr with complaints of
// its own before it fails, so there the other drivers are tried alone.
bool alsa_has_no_card() {
#ifndef __linux__
  return false;
#endif
  // No /proc/asound at all: no ALSA driver is loaded.
  std::FILE* f = std::fopen("/proc/asound/cards", "r");
  if (!f) return true;
  char line[128] = {};
  const bool none = !std::fgets(line, sizeof line, f) || std::strstr(line, "no soundcards");
  std::fclose(f);
  return none;
}

bool init_audio_subsystem() {
  if (std::getenv("SDL_AUDIODRIVER") || !alsa_has_no_card())
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // Without a card only a sound server can play: a desktop's own.
  for (const char* d : {"pipewire", "pulseaudio"}) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, d);
    const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
    if (ok) return true;
  }
  SDL_SetError("no sound card found");
  return false;
}

void report_silent() {
  plat::say_error(std::string("no audio output (") + SDL_GetError() + "); running silent");
}

}  // namespace

void AudioDevice::open() {
  if (!init_audio_subsystem()) {
    report_silent();
    return;
  }
  if (!open_device(false)) {
    report_silent();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mixer_ = std::make_unique<plat::AudioMixer>(have_.freq);
  clock_.start_audio(mixer_->rate(), have_.samples);
  sounded_us_.store(clock_.real_us());
  SDL_PauseAudioDevice(audio_, 0);
  ready_.store(true, std::memory_order_release);
}

bool AudioDevice::open_device(bool again) {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  // 256 samples (5.8 ms) a request: a tone starts within that of being
  // asked for; drivers that cannot keep up at that size pick their own.
  want.samples = kBufferSamples;
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  // Format and channels are left to SDL to convert; rate and buffer size
  // are taken as the device likes them, the first time: opened again, it
  // keeps those of the mixer and the clock, SDL converting if it must.
  int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE;
  if (again) {
    want.freq = have_.freq;
    want.samples = have_.samples;
    changes = 0;
  }
  SDL_AudioSpec have{};
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, changes);
  if (audio_ && !again) have_ = have;
  return audio_ != 0;
}

// Probing the sound drivers takes longer than the first frame (ALSA
// without a card: about 100 ms), so it starts once that frame is shown and
// runs beside the program until the program first needs sound.
void AudioDevice::start() {
  if (started_ || !wanted_) return;
  started_ = true;
  // An SDL thread, so that SDL frees what it keeps per thread.
  thread_ = SDL_CreateThread(
      [](void* self) {
        static_cast<AudioDevice*>(self)->open();
        return 0;
      },
      "geodrill audio", this);
  if (!thread_) open();
}

plat::AudioMixer* AudioDevice::mixer() {
  start();
  if (thread_) SDL_WaitThread(thread_, nullptr);
  thread_ = nullptr;
  return mixer_.get();
}

void AudioDevice::close() {
  if (thread_) SDL_WaitThread(thread_, nullptr);
  thread_ = nullptr;
  join_closer();
  rested_ = false;
  ready_.store(false);
  if (audio_) SDL_CloseAudioDevice(audio_);  // waits for the callback to finish
  audio_ = 0;
  mixer_.reset();
}

void AudioDevice::join_closer() {
  if (closer_) SDL_WaitThread(closer_, nullptr);
  closer_ = nullptr;
}

void SDLCALL AudioDevice::callback(void* self, Uint8* stream, int len) {
  auto* d = static_cast<AudioDevice*>(self);
  d->clock_.render(*d->mixer_, reinterpret_cast<std::int16_t*>(stream),
                   static_cast<std::size_t>(len) / 2);
  if (!d->mixer_->silent()) d->sounded_us_.store(d->clock_.real_us());
}

// Rested: paused first, so that SDL calls the callback no more (the output
// was silent already, so nothing is cut off), then closed by a thread of
// its own; the sound server then has no stream of ours to mix. Opened
// again, the device asks for its first buffer at once.
int AudioDevice::idle_sleep_ms(int timeout_ms) const {
  if (!ready_.load(std::memory_order_acquire) || rested_ || !audio_) return timeout_ms;
  const std::int64_t left_us = idle_pause_us_ - (clock_.real_us() - sounded_us_.load());
  const int left_ms = static_cast<int>(std::max<std::int64_t>(1, (left_us + 999) / 1000));
  return timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
}

void AudioDevice::pause_if_idle() {
  if (!ready_.load(std::memory_order_acquire) || rested_ || !audio_) return;
  if (!mixer_->silent() || clock_.real_us() - sounded_us_.load() < idle_pause_us_) return;
  SDL_PauseAudioDevice(audio_, 1);
  join_closer();  // the one before, long done: it had this long again
  closing_ = audio_;
  closer_ = SDL_CreateThread(
      [](void* self) {
        SDL_CloseAudioDevice(static_cast<AudioDevice*>(self)->closing_);
        return 0;
      },
      "geodrill audio close", this);
  if (!closer_) SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  rested_ = true;
}

bool AudioDevice::resume() {
  if (!rested_) return false;
  rested_ = false;
  sounded_us_.store(clock_.real_us());
  // Not opened again: silent from here on, the program's delays timed
  // from now by real time (the clock is told as for a device resumed).
  if (!open_device(true)) {
    report_silent();
    return true;
  }
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

}  // namespace backends::sdl
