// SPDX-License-Identifier: GPL-2.0-or-later
// The window backend: the parts (the window and its presents, its events
// and keys, the audio device) put together over the program clock.
#include "backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "backends/sdl/audio_device.h"
#include "backends/sdl/display.h"
#include "backends/sdl/events.h"
#include "backends/sdl/outside.h"
#include "backends/sdl/present.h"
#include "backends/sdl/window_icon.h"
#include "platform/audio.h"
#include "platform/program_clock.h"

namespace backends::sdl {

namespace {

bool env_equals(const char* name, const char* value) {
  const char* v = SDL_getenv(name);
  return v && std::strcmp(v, value) == 0;
}

std::int64_t steady_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class SdlBackend final : public plat::Backend {
 public:
  explicit SdlBackend(const WindowOptions& opt)
      : exit_after_first_frame_(env_equals("GEODRILL_EXIT_AFTER_FIRST_FRAME", "1")),
        clock_(&steady_us,
               [this](int timeout_ms) {
                 // A key wait also pauses an audio device left idle.
                 events_.wait(in_key_wait_ ? audio_.idle_sleep_ms(timeout_ms) : timeout_ms);
                 if (in_key_wait_) audio_.pause_if_idle();
                 show();
               }),
        presenter_(opt),
        events_(presenter_),
        audio_(clock_, opt.want_audio, opt.idle_audio_pause_ms) {}

  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;
  SdlBackend(SdlBackend&&) = delete;
  SdlBackend& operator=(SdlBackend&&) = delete;
  ~SdlBackend() override {
    audio_.close();
    presenter_.close();
    unwatch_outside();
    if (video_) SDL_Quit();
  }

  bool open(std::string& error) {
    // A windowed drill should not switch off the desktop's compositor.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "geodrill");
    if (presenter_.kiosk()) {
      // Closing the window no longer quits (a signal still does), and the
      // full screen stays when another window takes the focus.
      SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
      SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
      // SDL itself minimises a grabbed full-screen window at Alt+Tab.
      SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    }
    const bool driver_asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
#if defined(__linux__)
    // Nothing to show a window on: say so before SDL probes (and complains).
    std::error_code ec;
    if (!driver_asked && !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY") &&
        !std::filesystem::exists("/dev/dri", ec)) {
      error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set or empty)";
      return false;
    }
#endif
    // An X server that resets refuses or cuts off whoever connects
    // meanwhile, and SDL takes that for no display: while the server's
    // socket is there it is asked again (display.h).
    for (int wait_ms = 10;; wait_ms *= 2) {
      if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
      }
      video_ = true;
      // SDL falls back to an invisible window when it finds no display; a
      // pupil would wait at a screen nobody can see.
      const char* drv = SDL_GetCurrentVideoDriver();
      if (driver_asked || !drv ||
          (std::strcmp(drv, "offscreen") != 0 && std::strcmp(drv, "dummy") != 0)) {
        break;
      }
      if (wait_ms > kResetWaitLastMs || !x_server_socket_there()) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("cannot open a window: no display found") +
                (display ? std::string(" at DISPLAY=") + display : std::string());
        return false;
      }
      SDL_Quit();
      video_ = false;
      SDL_Delay(static_cast<Uint32>(wait_ms));
    }

    if (!presenter_.open(error)) return false;
    Events::listen();
    // Only now: an accelerated renderer makes SDL put a new X window in
    // place of the first, whose end is no sign of anyone closing ours.
    watch_outside(presenter_.window());
    presenter_.hold_screen();
    retitle_x11(presenter_.window());
    return true;
  }

  int read_key() override {
    events_.pump();
    clock_.resync();
    show();
    {
      const KeyWait key_wait(in_key_wait_);
      clock_.sleep_until([this] { return events_.key_waiting(); }, -1);
    }
    clock_.resync();
    return events_.next_key();
  }

  bool key_waiting() override {
    events_.pump();
    show();
    return events_.key_waiting();
  }

  bool wait_key(int timeout_ms) override {
    events_.pump();
    clock_.resync();
    show();
    bool got = false;
    {
      const KeyWait key_wait(in_key_wait_);
      got = clock_.sleep_until([this] { return events_.key_waiting(); }, std::max(0, timeout_ms));
    }
    clock_.resync();
    return got;
  }

  void want_clicks(bool on) override {
    events_.want_clicks(on);
  }

  plat::Point take_click() override {
    return events_.take_click();
  }

  void delay(int ms) override {
    events_.pump();
    clock_.begin_delay(ms);
    show();
    clock_.sleep_out_delay();
  }

  void elapse_us(int us) override {
    clock_.elapse_us(us);
  }

  void tone(int hz) override {
    plat::AudioMixer* m = audio_.mixer();
    if (!m) return;
    if (audio_.resume()) clock_.device_resumed();
    clock_.tone(*m, hz);
  }

  plat::AudioMixer* mixer() override {
    plat::AudioMixer* m = audio_.mixer();
    if (m && audio_.resume()) clock_.device_resumed();  // a voice may follow
    return m;
  }

 private:
  // Marks a key wait's sleep for its length, however it ends.
  class KeyWait {
   public:
    explicit KeyWait(bool& flag) : flag_(flag) { flag = true; }
    ~KeyWait() { flag_ = false; }
    KeyWait(const KeyWait&) = delete;
    KeyWait& operator=(const KeyWait&) = delete;
    KeyWait(KeyWait&&) = delete;
    KeyWait& operator=(KeyWait&&) = delete;

   private:
    bool& flag_;
  };

  // Presents at a wait when something changed; the first frame shown starts
  // the audio device's opening.
  void show() {
    if (!presenter_.present_if_changed()) return;
    // For the start-up benchmark: the process ends the moment its first frame
    // is on the screen, without waiting for the sound drivers' probe.
    if (exit_after_first_frame_) std::_Exit(0);
    audio_.start();
  }

  bool exit_after_first_frame_ = false;
  bool video_ = false;
  bool in_key_wait_ = false;  // a key wait's sleep (and not a delay's)
  plat::ProgramClock clock_;
  Presenter presenter_;
  Events events_;
  AudioDevice audio_;
};

}  // namespace

std::unique_ptr<plat::Backend> open_window(const WindowOptions& opt, std::string& error) {
  auto b = std::make_unique<SdlBackend>(opt);
  if (!b->open(error)) return nullptr;
  return b;
}

}  // namespace backends::sdl
