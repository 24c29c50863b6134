// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dos/graph.h"
#include "platform/audio.h"
#include "platform/audio_clock.h"
#include "platform/trace.h"

// The page's side of these calls is page.js (Module.page).

// Shows w x h RGBA pixels on the canvas.
EM_JS(void, page_present, (const std::uint8_t* rgba, int w, int h),
      { Module.page.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h); });

// Sleeps until a key is waiting or timeout_ms has passed (< 0: until a key).
EM_ASYNC_JS(void, page_wait, (int timeout_ms), { await Module.page.wait(timeout_ms); });

// What the coming wait takes, for the page's tap and Tab: 0 a key the
// program chooses by (a menu, an answer), 1 any key to go on (a tap on the
// picture gives one), 2 the keys of a playing voice (Tab among them).
EM_JS(void, page_waiting_for, (int what), { Module.page.waitingFor = what; });

EM_JS(int, page_keys_waiting, (), { return Module.page.keys.length; });
EM_JS(int, page_next_key, (), { return Module.page.keys.length ? Module.page.keys.shift() : 0; });

// Web Audio pulling samples from geodrill_render (the page opens it at the
// first key or tap), waiting up to timeout_ms for the browser to let it run;
// the sample rate, or 0 when the browser refuses audio.
EM_ASYNC_JS(int, page_open_audio, (int timeout_ms, int buffer),
            { return await Module.page.openAudio(timeout_ms, buffer); });
// How many keys and taps the page has had: a refused start is tried again
// after the next one.
EM_JS(int, page_gestures, (), { return Module.page.gestures; });
// Resumes Web Audio that the page suspended after a quiet while; true if it
// was suspended.
EM_JS(int, page_resume_audio, (), { return Module.page.resumeAudio() ? 1 : 0; });

// Lays the canvas out at this whole scale (0: the largest that fits); false
// when the page has no canvas.
EM_JS(int, page_open, (int scale), { return Module.page.open(scale) ? 1 : 0; });
// Whether the page asked for the trace on its console: 0 no, 1 yes, 2 with
// the tone events.
EM_JS(int, page_trace_wanted, (),
      { return Module.page.traceWanted ? (Module.page.traceTones ? 2 : 1) : 0; });
EM_JS(void, page_trace, (const char* line), { console.log(UTF8ToString(line)); });
EM_JS(void, page_run_ended, (int code), { Module.page.runEnded(code); });

namespace plat::web {

namespace {

using Clock = std::chrono::steady_clock;

// Samples Web Audio asks for at a time (a ScriptProcessor's buffer).
constexpr int kAudioBuffer = 2048;
// How long the browser may take to let audio run once the program asks, the
// first time and after a later key or tap.
constexpr int kAudioStartTimeoutMs = 1500;
constexpr int kAudioRetryTimeoutMs = 300;
// A program that fell this far behind real time catches up at its next delay.
constexpr std::int64_t kMaxLagUs = 20'000;
// A loop that only asks whether a key waits gives the browser its turn this often.
constexpr std::int64_t kYieldEveryUs = 50'000;

class PageBackend;
PageBackend* g_page = nullptr;  // the backend of the running run, for the audio callback

class PageBackend final : public Backend {
 public:
  PageBackend() : t0_(Clock::now()) { g_page = this; }
  ~PageBackend() override { g_page = nullptr; }
  PageBackend(const PageBackend&) = delete;
  PageBackend& operator=(const PageBackend&) = delete;
  PageBackend(PageBackend&&) = delete;
  PageBackend& operator=(PageBackend&&) = delete;

  int read_key() override {
    resync_to_real();
    present_if_changed();
    page_waiting_for(any_key_next_ ? 1 : 0);
    any_key_next_ = false;
    while (page_keys_waiting() == 0) sleep(-1);
    page_waiting_for(0);
    resync_to_real();
    return page_next_key();
  }

  void any_key_next() override { any_key_next_ = true; }

  bool key_waiting() override {
    present_if_changed();
    if (real_us() - last_sleep_us_ > kYieldEveryUs) sleep(0);
    return page_keys_waiting() != 0;
  }

  bool wait_key(int timeout_ms) override {
    resync_to_real();
    present_if_changed();
    // Only the voice player waits for a key with a timeout.
    page_waiting_for(2);
    const std::int64_t deadline = real_us() + std::max(0, timeout_ms) * std::int64_t{1000};
    while (page_keys_waiting() == 0) {
      const std::int64_t left = deadline - real_us();
      if (left <= 0) break;
      sleep(static_cast<int>((left + 999) / 1000));
    }
    resync_to_real();
    return page_keys_waiting() != 0;
  }

  void delay(int ms) override {
    const std::int64_t now = real_us();
    if (now - audio_clock_.wake_us(prog_us_, device_mark_) > kMaxLagUs) {
      // Far behind: the tones go on from the device's next buffer.
      prog_us_ = now;
      audio_clock_.release();
    }
    if (ms > 0) prog_us_ += ms * std::int64_t{1000};
    present_if_changed();
    for (;;) {
      const std::int64_t left = audio_clock_.wake_us(prog_us_, device_mark_) - real_us();
      if (left <= 0) break;
      // Timed by the device, the end is looked at again at its every request.
      const std::int64_t slice = audio_clock_.tied() ? std::min(left, audio_period_us_) : left;
      sleep(static_cast<int>((slice + 999) / 1000));
    }
  }

  void elapse_us(int us) override {
    if (us > 0) prog_us_ += us;
  }

  void tone(int hz) override {
    open_audio();
    if (!mixer_) return;
    if (hz > 0) wake_audio();
    mixer_->set_tone(audio_clock_.stamp(prog_us_, device_mark_), hz);
  }

  AudioMixer* mixer() override {
    open_audio();
    if (mixer_) wake_audio();
    return mixer_.get();
  }

  // Whether anything is still to be heard: a voice, or tone changes not yet
  // rendered. The page suspends Web Audio only after a quiet while.
  bool audio_busy() { return mixer_ && (mixer_->voice_active() || mixer_->pending_tones() > 0); }

  // Web Audio was suspended: nothing is timed against the device until it
  // plays again.
  void audio_suspended() { audio_clock_.release(); }

  // Called by Web Audio for the next n samples.
  void render(std::int16_t* out, std::size_t n) {
    if (mixer_) {
      const std::int64_t at = real_us();
      mixer_->render(out, n);
      device_mark_ = {mixer_->position(), at};
    } else {
      std::fill(out, out + n, std::int16_t{0});
    }
  }

 private:
  std::int64_t real_us() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0_).count();
  }

  // Every wait ends up here: the browser runs (keys, audio, resizing) while
  // the program sleeps.
  void sleep(int timeout_ms) {
    page_wait(timeout_ms);
    last_sleep_us_ = real_us();
  }

  // A key wait: the program's time is real time again (never backwards, but
  // for a stretch timed by the device), and the next tone goes to the
  // device's next buffer.
  void resync_to_real() {
    const std::int64_t now = real_us();
    prog_us_ = audio_clock_.tied() ? now : std::max(prog_us_, now);
    audio_clock_.release();
  }

  // The page opens Web Audio at the first key or tap, which is what lets a
  // browser start it; the mixer comes when the program first needs sound. A
  // start the browser refused is tried again after the next key or tap.
  void open_audio() {
    if (mixer_) return;
    const int gestures = page_gestures();
    if (audio_asked_ && gestures == gestures_at_refusal_) return;
    const bool first = !audio_asked_;
    audio_asked_ = true;
    const int rate =
        page_open_audio(first ? kAudioStartTimeoutMs : kAudioRetryTimeoutMs, kAudioBuffer);
    if (rate <= 0) {
      gestures_at_refusal_ = gestures;
      if (first) {
        std::fprintf(stderr,
                     "geodrill: no audio output (the browser did not start Web Audio); "
                     "running silent\n");
      }
      return;
    }
    mixer_ = std::make_unique<AudioMixer>(rate);
    audio_clock_.start(rate, kAudioBuffer);
    device_mark_ = {0, real_us()};
    audio_period_us_ = std::max<std::int64_t>(1000, std::int64_t{kAudioBuffer} * 1'000'000 / rate);
  }

  // A sound is coming: Web Audio suspended after a quiet while plays again,
  // from the mixer's next sample on, as if the device had just asked.
  void wake_audio() {
    if (page_resume_audio()) device_mark_ = {mixer_->position(), real_us()};
  }

  void present_if_changed() {
    const auto& fb = graph::framebuffer();
    if (shown_any_ && fb.generation == shown_generation_) return;
    const int w = std::max(1, fb.width);
    const int h = std::max(1, fb.height);
    const std::size_t n = static_cast<std::size_t>(w) * h;
    if (fb.pixels.size() < n) return;
    std::uint32_t lut[256];
    graph::display_lut(lut);
    rgba_.resize(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t c = lut[fb.pixels[i]];
      rgba_[i * 4 + 0] = static_cast<std::uint8_t>(c >> 16);
      rgba_[i * 4 + 1] = static_cast<std::uint8_t>(c >> 8);
      rgba_[i * 4 + 2] = static_cast<std::uint8_t>(c);
      rgba_[i * 4 + 3] = 255;
    }
    page_present(rgba_.data(), w, h);
    shown_generation_ = fb.generation;
    shown_any_ = true;
  }

  Clock::time_point t0_;
  std::int64_t prog_us_ = 0;  // the program's time, from t0_
  std::int64_t last_sleep_us_ = 0;
  std::vector<std::uint8_t> rgba_;
  std::uint64_t shown_generation_ = 0;
  bool shown_any_ = false;
  bool audio_asked_ = false;
  int gestures_at_refusal_ = 0;
  bool any_key_next_ = false;
  std::unique_ptr<AudioMixer> mixer_;
  AudioClock audio_clock_;
  DeviceMark device_mark_;                 // Web Audio's last request
  std::int64_t audio_period_us_ = 46'000;  // a buffer's time
};

}  // namespace

std::unique_ptr<plat::Backend> open_page(int scale, std::string& error) {
  if (!page_open(scale)) {
    error = "the page has no canvas to draw on";
    return nullptr;
  }
  auto b = std::make_unique<PageBackend>();
  if (const int wanted = page_trace_wanted()) {
    trace::set_sink([](const std::string& line) { page_trace(line.c_str()); });
    trace::set_tones(wanted == 2);
  }
  return b;
}

void run_ended(int code) {
  page_run_ended(code);
}

}  // namespace plat::web

// Web Audio's pull: the next n (at most 4096) samples of the running run,
// silence between runs. Returns where they are.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* geodrill_render(int n) {
  static std::int16_t buf[4096];
  const auto count = static_cast<std::size_t>(std::clamp(n, 0, 4096));
  if (plat::web::g_page) {
    plat::web::g_page->render(buf, count);
  } else {
    std::fill(buf, buf + count, std::int16_t{0});
  }
  return buf;
}

// Whether a quiet output still has something to play (a paused voice, tone
// changes to come): the page does not suspend Web Audio then.
extern "C" EMSCRIPTEN_KEEPALIVE int geodrill_audio_busy() {
  return plat::web::g_page && plat::web::g_page->audio_busy() ? 1 : 0;
}

// The page suspended Web Audio.
extern "C" EMSCRIPTEN_KEEPALIVE void geodrill_audio_suspended() {
  if (plat::web::g_page) plat::web::g_page->audio_suspended();
}
