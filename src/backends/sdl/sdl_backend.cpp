// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <vector>

#include "backends/sdl/keymap.h"
#include "backends/sdl/outside.h"
#include "backends/sdl/widen_row.h"
#include "dos/graph.h"
#include "platform/audio.h"
#include "platform/audio_clock.h"

namespace plat::sdl {

namespace {

using Clock = std::chrono::steady_clock;

// A BIOS keyboard buffer holds 15 keys; further presses were dropped.
constexpr std::size_t kMaxQueuedKeys = 15;
// Room left under the desktop's usable height for the window's title bar.
constexpr int kDecorationAllowance = 40;
// A program that fell this far behind real time (a long computation between
// two waits) catches up at its next delay, so that the tones it stamps are
// not already past.
constexpr std::int64_t kMaxLagUs = 20'000;
constexpr int kAudioBufferSamples = 256;

// Set and not empty: `DISPLAY= geodrill` names no display either.
bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

bool env_equals(const char* name, const char* value) {
  const char* v = SDL_getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// How frames reach the screen.
//
// By default through the window surface: the image is scaled on the CPU and
// handed over by SDL's shared-memory upload, and OpenGL is never touched. On
// Linux SDL would otherwise open a hidden GL window to ask the driver's vendor
// whether to back the surface with a texture; on a machine without a GPU (a
// virtual display) that alone costs about 130 ms and 90 MiB before the first
// frame, for a 640x480 picture that changes a few times a minute. So the
// surface path sets SDL_HINT_FRAMEBUFFER_ACCELERATION to 0 unless the user set
// it.
//
// An accelerated renderer (the GPU scales the framebuffer) is used only where
// a GPU is likely: on Linux, under X11, Wayland or KMS, when the kernel offers
// a DRM render node. Elsewhere SDL's window surface goes through the GPU by
// itself (Windows, macOS). GEODRILL_PRESENT=surface or =gpu overrides the
// guess, e.g. for Xvfb on a machine that has a GPU.
bool want_gpu_renderer() {
  if (env_equals("GEODRILL_PRESENT", "gpu")) return true;
  if (env_equals("GEODRILL_PRESENT", "surface")) return false;
#if defined(__linux__)
  const char* drv = SDL_GetCurrentVideoDriver();
  if (!drv || (std::strcmp(drv, "x11") != 0 && std::strcmp(drv, "wayland") != 0 &&
               std::strcmp(drv, "kmsdrm") != 0)) {
    return false;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return false;
#endif
}

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(const WindowOptions& opt)
      : opt_(opt),
        fullscreen_(opt.fullscreen),
        exit_after_first_frame_(env_equals("GEODRILL_EXIT_AFTER_FIRST_FRAME", "1")),
        t0_(Clock::now()) {}

  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;
  ~SdlBackend() override {
    if (audio_thread_) SDL_WaitThread(audio_thread_, nullptr);
    if (audio_parked_) SDL_UnlockAudioDevice(audio_);  // lets its thread end
    if (audio_) SDL_CloseAudioDevice(audio_);          // waits for the callback to finish
    mixer_.reset();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    unwatch_outside();
    if (video_) SDL_Quit();
  }

  bool open(std::string& error) {
    // A windowed drill should not switch off the desktop's compositor.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "geodrill");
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
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    video_ = true;
    // SDL falls back to an invisible window when it finds no display; a
    // pupil would wait at a screen nobody can see.
    const char* drv = SDL_GetCurrentVideoDriver();
    if (!driver_asked && drv &&
        (std::strcmp(drv, "offscreen") == 0 || std::strcmp(drv, "dummy") == 0)) {
      const char* display = std::getenv("DISPLAY");
      error = std::string("cannot open a window: no display found") +
              (display ? std::string(" at DISPLAY=") + display : std::string());
      return false;
    }

    layout_w_ = std::max(1, opt_.width);
    layout_h_ = std::max(1, opt_.height);
    const Shown sh = shown_size(layout_w_, layout_h_);
    const int s = window_scale(sh);
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("geodrill", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, sh.w * s,
                               sh.h * s, flags);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);

    // Keys come from key presses alone; no text input, no input method.
    SDL_StopTextInput();
    for (Uint32 type : {SDL_TEXTINPUT, SDL_TEXTEDITING, SDL_KEYUP, SDL_MOUSEMOTION,
                        SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL}) {
      SDL_EventState(type, SDL_IGNORE);
    }

    const bool gpu = want_gpu_renderer();
#if defined(__linux__)
    if (!gpu) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
#endif
    if (gpu) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      SDL_RendererInfo info;
      if (renderer_ && (SDL_GetRendererInfo(renderer_, &info) != 0 ||
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      }
    }
    // Only now: an accelerated renderer makes SDL put a new X window in
    // place of the first, whose end is no sign of anyone closing ours.
    watch_outside(window_);

    return true;
  }

  int read_key() override {
    pump();
    resync_to_real();
    present_if_changed();
    while (keys_.empty()) {
      wait_event(idle_audio_wait_ms(-1));
      pause_idle_audio();
    }
    resync_to_real();
    const int k = keys_.front();
    keys_.pop_front();
    return k;
  }

  bool key_waiting() override {
    pump();
    present_if_changed();
    return !keys_.empty();
  }

  bool wait_key(int timeout_ms) override {
    pump();
    resync_to_real();
    present_if_changed();
    const std::int64_t deadline = real_us() + std::max(0, timeout_ms) * std::int64_t{1000};
    while (keys_.empty()) {
      const std::int64_t left = deadline - real_us();
      if (left <= 0) break;
      wait_event(idle_audio_wait_ms(static_cast<int>((left + 999) / 1000)));
      pause_idle_audio();
    }
    resync_to_real();
    return !keys_.empty();
  }

  void delay(int ms) override {
    pump();
    const std::int64_t now = real_us();
    if (now - wake_us(prog_us_) > kMaxLagUs) {
      // Far behind: the tones go on from the device's next buffer.
      prog_us_ = now;
      release_audio_tie();
    }
    if (ms > 0) prog_us_ += ms * std::int64_t{1000};
    present_if_changed();
    for (;;) {
      const std::int64_t left = wake_us(prog_us_) - real_us();
      if (left <= 0) break;
      // Timed by the device, the end is looked at again at its every request.
      const std::int64_t slice = audio_tied() ? std::min(left, audio_period_us_) : left;
      wait_event(static_cast<int>((slice + 999) / 1000));
    }
  }

  void elapse_us(int us) override {
    if (us > 0) prog_us_ += us;
  }

  void tone(int hz) override {
    join_audio();
    if (!mixer_) return;
    resume_audio();
    // Under the device's lock: the change is stamped against the device's
    // last request and queued before its next one.
    std::lock_guard<std::mutex> lock(device_mu_);
    mixer_->set_tone(audio_clock_.stamp(prog_us_, device_mark_), hz);
  }

  AudioMixer* mixer() override {
    join_audio();
    resume_audio();  // a voice may follow
    return mixer_.get();
  }

 private:
  struct Shown {
    int w, h;
  };
  struct Dest {
    int x, y, w, h;
  };

  // --- events

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        throw RunEnd{0, ""};
      case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        const bool alt = (k.mod & KMOD_ALT) != 0;
        if (k.scancode == SDL_SCANCODE_F11 ||
            (alt && (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER))) {
          if (e.key.repeat == 0) toggle_fullscreen();
          return;
        }
        const int code = dos_key_code(k.scancode, k.sym, k.mod);
        if (code != 0 && keys_.size() < kMaxQueuedKeys) keys_.push_back(code);
        return;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            dirty_ = true;
            break;
          default:
            break;
        }
        return;
      case SDL_RENDER_DEVICE_RESET:
        // The textures went with the device.
        texture_ = nullptr;
        dirty_ = true;
        return;
      case SDL_RENDER_TARGETS_RESET:
        dirty_ = true;
        return;
      case SDL_SYSWMEVENT:
        check_outside_event(e);
        return;
      default:
        return;
    }
  }

  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  // Blocks for one event (timeout_ms < 0: for ever), handles it and whatever
  // else is queued, and repaints the window if it asked for it.
  void wait_event(int timeout_ms) {
    SDL_Event e;
    const int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
    if (got) {
      handle(e);
      pump();
    }
    present_if_changed();
  }

  // --- presentation

  // EGA's 640x350 was shown on a 4:3 monitor; so is any mode when asked.
  Shown shown_size(int w, int h) const {
    const bool stretch = opt_.aspect_4_3_stretch || (w == 640 && h == 350);
    if (stretch && w * 3 != h * 4) return {w, w * 3 / 4};
    return {w, h};
  }

  // --scale, unless it does not fit the desktop; else the largest that fits.
  int window_scale(Shown sh) {
    SDL_Rect r;
    const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &r) != 0) return opt_.scale > 0 ? opt_.scale : 1;
    const int fits = std::max(1, std::min(r.w / sh.w, (r.h - kDecorationAllowance) / sh.h));
    if (opt_.scale <= 0) return fits;
    if (opt_.scale <= fits) return opt_.scale;
    if (!scale_refused_) {
      std::fprintf(stderr, "geodrill: --scale %d does not fit the desktop (%dx%d); using %d\n",
                   opt_.scale, r.w, r.h, fits);
      scale_refused_ = true;
    }
    return fits;
  }

  // The largest whole multiple of the shown size that fits, centred.
  Dest fit(int out_w, int out_h, Shown sh) const {
    const int s = std::max(1, std::min(out_w / sh.w, out_h / sh.h));
    const int w = sh.w * s;
    const int h = sh.h * s;
    return {(out_w - w) / 2, (out_h - h) / 2, w, h};
  }

  // InitGraph may choose another mode after the window opened.
  void relayout(int w, int h) {
    layout_w_ = w;
    layout_h_ = h;
    if (fullscreen_) return;
    const Shown sh = shown_size(w, h);
    const int s = window_scale(sh);
    SDL_SetWindowSize(window_, sh.w * s, sh.h * s);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  void toggle_fullscreen() {
    const bool on = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = on;
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    if (!on) relayout(layout_w_, layout_h_);
    dirty_ = true;
  }

  void present_if_changed() {
    if (!dirty_ && shown_any_ && graph::framebuffer().generation == shown_generation_) return;
    present();
  }

  void present() {
    const auto& fb = graph::framebuffer();
    const int w = std::max(1, fb.width);
    const int h = std::max(1, fb.height);
    if (w != layout_w_ || h != layout_h_) relayout(w, h);
    const Shown sh = shown_size(w, h);
    if (renderer_) {
      present_gpu(w, h, sh);
    } else {
      present_surface(w, h, sh);
    }
    shown_generation_ = fb.generation;
    shown_any_ = true;
    dirty_ = false;
    // For the start-up benchmark: the process ends the moment its first frame
    // is on the screen, without waiting for the sound drivers' probe.
    if (exit_after_first_frame_) std::_Exit(0);
    start_audio();
  }

  // The framebuffer as 0xRRGGBB pixels, for the paths that upload an image.
  void fill_rgb(int w, int h) {
    graph::to_rgb(rgb_);
    if (rgb_.size() != static_cast<std::size_t>(w) * h)
      rgb_.assign(static_cast<std::size_t>(w) * h, 0);
  }

  void present_gpu(int w, int h, Shown sh) {
    fill_rgb(w, h);
    if (!texture_ || tex_w_ != w || tex_h_ != h) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
      tex_w_ = w;
      tex_h_ = h;
      if (!texture_) return;
    }
    SDL_UpdateTexture(texture_, nullptr, rgb_.data(), w * 4);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const Dest d = fit(ow, oh, sh);
    const SDL_Rect dst{d.x, d.y, d.w, d.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  void present_surface(int w, int h, Shown sh) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return;
    const Dest d = fit(s->w, s->h, sh);
    // A new surface (the window's size changed, or SDL made it anew) or a
    // window that lost its contents: the borders are painted and the picture
    // drawn and sent whole. Otherwise the borders are there already.
    const bool fresh = dirty_ || s != surface_ || s->w != surface_w_ || s->h != surface_h_;
    if (fresh) {
      surface_ = s;
      surface_w_ = s->w;
      surface_h_ = s->h;
      if (d.x > 0 || d.y > 0 || d.w < s->w || d.h < s->h)
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    }
    if (s->format->BytesPerPixel != 4 || d.w % w != 0) {
      // Uncommon surface formats: let SDL convert and scale (nearest).
      fill_rgb(w, h);
      SDL_Surface* src =
          SDL_CreateRGBSurfaceWithFormatFrom(rgb_.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
      if (src) {
        SDL_Rect dst{d.x, d.y, d.w, d.h};
        SDL_BlitScaled(src, nullptr, s, &dst);
        SDL_FreeSurface(src);
      }
      SDL_UpdateWindowSurface(window_);
      shown_.clear();
      return;
    }
    const auto& fb = graph::framebuffer();
    if (fb.pixels.size() < static_cast<std::size_t>(w) * h) return;

    // The colour table, mapped once to the surface's format.
    std::uint32_t lut[256];
    graph::display_lut(lut);
    for (auto& c : lut)
      c = SDL_MapRGB(s->format, static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                     static_cast<Uint8>(c));

    // Only the part that differs from what was shown last is converted and
    // sent, unless the picture must be drawn whole: what the kernel drew on
    // since, less what came out the same.
    const std::uint8_t* pix = fb.pixels.data();
    const auto n = static_cast<std::size_t>(w) * h;
    const graph::Rect drawn = graph::take_changed();
    const bool whole = fresh || shown_.size() != n || std::memcmp(lut, shown_lut_, sizeof lut) != 0;
    int ax = 0, ay = 0, bx = w, by = h;  // the changed rectangle, [a, b)
    if (!whole) {
      const int rx0 = std::clamp(drawn.x0, 0, w), rx1 = std::clamp(drawn.x1, 0, w);
      const int ry0 = std::clamp(drawn.y0, 0, h), ry1 = std::clamp(drawn.y1, 0, h);
      ay = h;
      by = 0;
      bx = 0;
      ax = w;
      for (int y = ry0; y < ry1 && rx0 < rx1; ++y) {
        const std::uint8_t* now = pix + static_cast<std::size_t>(y) * w;
        const std::uint8_t* was = shown_.data() + static_cast<std::size_t>(y) * w;
        if (std::memcmp(now + rx0, was + rx0, static_cast<std::size_t>(rx1 - rx0)) == 0) continue;
        ay = std::min(ay, y);
        by = y + 1;
        int l = rx0, r = rx1;
        while (now[l] == was[l]) ++l;
        while (now[r - 1] == was[r - 1]) --r;
        ax = std::min(ax, l);
        bx = std::max(bx, r);
      }
      if (ay >= by) return;
    }
    shown_.resize(n);
    for (int y = ay; y < by; ++y) {
      const std::size_t o = static_cast<std::size_t>(y) * w + ax;
      std::memcpy(shown_.data() + o, pix + o, static_cast<std::size_t>(bx - ax));
    }
    std::memcpy(shown_lut_, lut, sizeof lut);

    // Whole multiples across; down, EGA's rows are stretched to 4:3, so a
    // source row covers the destination rows that map back to it.
    const int sx = d.w / w;
    const auto first_row = [&](int src_y) {
      return static_cast<int>((std::int64_t{src_y} * d.h + h - 1) / h);
    };
    const int dx0 = d.x + ax * sx;
    const int dx1 = d.x + bx * sx;
    const int dy0 = d.y + first_row(ay);
    const int dy1 = d.y + first_row(by);
    const int cx0 = std::max(0, dx0), cx1 = std::min(s->w, dx1);
    const int cy0 = std::max(0, dy0), cy1 = std::min(s->h, dy1);
    if (cx0 >= cx1 || cy0 >= cy1) return;

    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    auto* base = static_cast<std::uint8_t*>(s->pixels);
    const auto row_at = [&](int y) {
      return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * s->pitch);
    };
    for (int src_y = ay; src_y < by; ++src_y) {
      const int y0 = std::max(cy0, d.y + first_row(src_y));
      const int y1 = std::min(cy1, d.y + first_row(src_y + 1));
      if (y0 >= y1) continue;
      std::uint32_t* row = row_at(y0);
      const std::uint8_t* src = pix + static_cast<std::size_t>(src_y) * w;
      if (cx0 != dx0 || cx1 != dx1) {
        // A window smaller than the picture: cut at its edges.
        for (int x = cx0; x < cx1; ++x) row[x] = lut[src[(x - d.x) / sx]];
        for (int y = y0 + 1; y < y1; ++y) copy_row(row_at(y) + cx0, row + cx0, cx1 - cx0);
      } else if (sx == 1 && y1 == y0 + 1) {
        widen_row(src + ax, bx - ax, lut, 1, row + dx0);
      } else {
        // Widened once in a row of our own, which stays in the cache, then
        // copied to each window row it covers.
        scratch_.resize(static_cast<std::size_t>(dx1 - dx0));
        widen_row(src + ax, bx - ax, lut, sx, scratch_.data());
        for (int y = y0; y < y1; ++y) copy_row(row_at(y) + dx0, scratch_.data(), dx1 - dx0);
      }
    }
    copy_rows_done();
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (fresh) {
      SDL_UpdateWindowSurface(window_);
    } else {
      const SDL_Rect r{cx0, cy0, cx1 - cx0, cy1 - cy0};
      SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }
  }

  // --- time and sound

  std::int64_t real_us() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0_).count();
  }

  // The real time at which a program at prog_us goes on (see AudioClock).
  std::int64_t wake_us(std::int64_t prog_us) {
    if (!audio_ready_.load(std::memory_order_acquire)) return prog_us;
    std::lock_guard<std::mutex> lock(device_mu_);
    return audio_clock_.wake_us(prog_us, device_mark_);
  }

  bool audio_tied() {
    if (!audio_ready_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(device_mu_);
    return audio_clock_.tied();
  }

  // Returns whether the program's time was tied to the device's.
  bool release_audio_tie() {
    if (!audio_ready_.load(std::memory_order_acquire)) return false;
    std::lock_guard<std::mutex> lock(device_mu_);
    const bool was = audio_clock_.tied();
    audio_clock_.release();
    return was;
  }

  // A key wait: the program's time is real time again (never backwards, but
  // for a stretch timed by the device, whose clock drifts), and the next
  // tone goes to the device's next buffer.
  void resync_to_real() {
    const std::int64_t now = real_us();
    prog_us_ = release_audio_tie() ? now : std::max(prog_us_, now);
  }

  // ALSA on a machine without a sound card fills stderr with complaints of
  // its own before it fails, so there the other drivers are tried alone.
  static bool alsa_has_no_card() {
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

  static bool init_audio_subsystem() {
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

  static void report_silent() {
    std::fprintf(stderr, "geodrill: no audio output (%s); running silent\n", SDL_GetError());
  }

  void open_audio() {
    if (!init_audio_subsystem()) {
      report_silent();
      return;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 256 samples (5.8 ms) a request: a tone starts within that of being
    // asked for; drivers that cannot keep up at that size pick their own.
    want.samples = kAudioBufferSamples;
    want.callback = &SdlBackend::audio_callback;
    want.userdata = this;
    // Format and channels are left to SDL to convert; rate and buffer size
    // are taken as the device likes them.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!audio_) {
      report_silent();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return;
    }
    mixer_ = std::make_unique<AudioMixer>(have.freq);
    audio_clock_.start(mixer_->rate(), have.samples);
    audio_period_us_ =
        std::max<std::int64_t>(1000, std::int64_t{have.samples} * 1'000'000 / have.freq);
    device_mark_ = {0, real_us()};
    SDL_PauseAudioDevice(audio_, 0);
    audio_ready_.store(true, std::memory_order_release);
  }

  // Probing the sound drivers takes longer than the first frame (ALSA
  // without a card: about 100 ms), so it starts once that frame is shown and
  // runs beside the program until the program first needs sound.
  void start_audio() {
    if (audio_started_ || !opt_.want_audio) return;
    audio_started_ = true;
    // An SDL thread, so that SDL frees what it keeps per thread.
    audio_thread_ = SDL_CreateThread(
        [](void* self) {
          static_cast<SdlBackend*>(self)->open_audio();
          return 0;
        },
        "geodrill audio", this);
    if (!audio_thread_) open_audio();
  }

  void join_audio() {
    start_audio();
    if (audio_thread_) SDL_WaitThread(audio_thread_, nullptr);
    audio_thread_ = nullptr;
  }

  static void SDLCALL audio_callback(void* self, Uint8* stream, int len) {
    auto* b = static_cast<SdlBackend*>(self);
    const std::int64_t at = b->real_us();
    std::lock_guard<std::mutex> lock(b->device_mu_);
    b->mixer_->render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 2);
    b->device_mark_ = {b->mixer_->position(), at};
    if (!b->mixer_->silent()) b->sounded_us_ = at;
  }

  // --- the idle audio device
  //
  // An open device asks for a buffer every few milliseconds even when the
  // program plays nothing. After idle_audio_pause_ms with nothing to play, a
  // key wait pauses it: SDL_PauseAudioDevice, and the device's lock held, so
  // that SDL's audio thread waits on it instead of writing silence buffer
  // after buffer. The output was silent, so nothing is cut off. The next
  // tone or voice resumes it; the thread asks for its next buffer at once,
  // and the tone goes into it, as after any key wait.

  // A key wait's timeout, shortened to when the device may be paused.
  int idle_audio_wait_ms(int timeout_ms) {
    if (!audio_ready_.load(std::memory_order_acquire) || audio_parked_) return timeout_ms;
    std::int64_t since = 0;
    {
      std::lock_guard<std::mutex> lock(device_mu_);
      since = real_us() - sounded_us_;
    }
    const std::int64_t left_us = std::int64_t{opt_.idle_audio_pause_ms} * 1000 - since;
    const int left_ms = static_cast<int>(std::max<std::int64_t>(1, (left_us + 999) / 1000));
    return timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
  }

  void pause_idle_audio() {
    if (!audio_ready_.load(std::memory_order_acquire) || audio_parked_) return;
    {
      std::lock_guard<std::mutex> lock(device_mu_);
      if (!mixer_->silent() ||
          real_us() - sounded_us_ < std::int64_t{opt_.idle_audio_pause_ms} * 1000)
        return;
    }
    // Not under device_mu_: the callback takes it inside SDL's lock.
    SDL_PauseAudioDevice(audio_, 1);
    SDL_LockAudioDevice(audio_);
    audio_parked_ = true;
  }

  void resume_audio() {
    if (!audio_parked_) return;
    audio_parked_ = false;
    {
      // The device starts again from its next request, which comes now: the
      // next tone goes to it, tied to nothing that went before.
      std::lock_guard<std::mutex> lock(device_mu_);
      const std::int64_t now = real_us();
      audio_clock_.release();
      device_mark_.at_us = now;
      sounded_us_ = now;
    }
    SDL_PauseAudioDevice(audio_, 0);
    SDL_UnlockAudioDevice(audio_);
  }

  WindowOptions opt_;
  bool fullscreen_;
  bool exit_after_first_frame_ = false;
  bool scale_refused_ = false;  // said once that --scale does not fit
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0;
  int tex_h_ = 0;
  int layout_w_ = 640;  // framebuffer size the window is laid out for
  int layout_h_ = 480;
  std::vector<std::uint32_t> rgb_;
  // What the window surface shows: the framebuffer and colour table it was
  // drawn from, and the surface it was drawn on.
  std::vector<std::uint8_t> shown_;
  std::vector<std::uint32_t> scratch_;  // one widened row
  std::uint32_t shown_lut_[256] = {};
  SDL_Surface* surface_ = nullptr;
  int surface_w_ = 0;
  int surface_h_ = 0;
  std::uint64_t shown_generation_ = 0;
  bool shown_any_ = false;
  bool dirty_ = true;  // the window needs painting whatever the framebuffer says
  std::deque<int> keys_;

  Clock::time_point t0_;
  std::int64_t prog_us_ = 0;  // the program's time, from t0_

  bool audio_started_ = false;
  SDL_Thread* audio_thread_ = nullptr;
  std::atomic<bool> audio_ready_{false};  // mixer_ and audio_clock_ may be read
  SDL_AudioDeviceID audio_ = 0;
  std::unique_ptr<AudioMixer> mixer_;
  // Held by the audio callback while it renders and by a tone change while
  // it is stamped; guards audio_clock_ and device_mark_ once audio is ready.
  std::mutex device_mu_;
  DeviceMark device_mark_;                // the device's last request
  std::int64_t sounded_us_ = 0;           // the last request with something to play
  bool audio_parked_ = false;             // paused for idleness (the program's thread only)
  std::int64_t audio_period_us_ = 5'000;  // a buffer's time
  AudioClock audio_clock_;
};

}  // namespace

std::unique_ptr<plat::Backend> open_window(const WindowOptions& opt, std::string& error) {
  auto b = std::make_unique<SdlBackend>(opt);
  if (!b->open(error)) return nullptr;
  return b;
}

}  // namespace plat::sdl
