// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/web/page_waits.h"
#include "dos/graph.h"
#include "dos/screen_words.h"
#include "platform/audio.h"
#include "platform/error_line.h"
#include "platform/grade.h"
#include "platform/program_clock.h"
#include "platform/trace.h"

// The page's side of these calls is Module.page (page/modules/page.js and
// the modules beside it).

// Shows w x h RGBA pixels on the canvas, of which the rectangle at (x, y),
// cw x ch, changed since the last time.
EM_JS(void, page_present, (const std::uint32_t* rgba, int w, int h, int x, int y, int cw, int ch),
      { Module.page.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h, x, y, cw, ch); });

// Sleeps until a key is waiting or timeout_ms has passed (< 0: until a key).
EM_ASYNC_JS(void, page_wait, (int timeout_ms), { await Module.page.wait(timeout_ms); });

// What the coming wait takes (a PageWait), for the page's tap and Tab.
EM_JS(void, page_set_waiting_for, (int what), { Module.page.waitingFor = what; });

namespace {
void page_waiting_for(backends::web::PageWait what) {
  page_set_waiting_for(static_cast<int>(what));
}
}  // namespace

// The screen's words as a screen reader reads them (dos/screen_words), a
// line break between two lines, as the program waits for a key; screen is
// the count of clears, which a new screen moves on (a11y.js).
EM_JS(void, page_screen_words, (double screen, const char* words), {
  if (Module.page.screenWords) Module.page.screenWords(screen, UTF8ToString(words));
});

EM_JS(int, page_keys_waiting, (), { return Module.page.keysWaiting(); });
EM_JS(int, page_next_key, (), { return Module.page.keysWaiting() ? Module.page.keys.shift() : 0; });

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
// The program's last error line, which the page shows when the run ends with
// an error.
EM_JS(void, page_error, (const char* line), { Module.page.lastError = UTF8ToString(line); });

namespace backends::web {

namespace {

using Clock = std::chrono::steady_clock;

// Samples Web Audio asks for at a time (a ScriptProcessor's buffer).
constexpr int kAudioBuffer = 2048;
// How long the browser may take to let audio run once the program asks, the
// first time and after a later key or tap.
constexpr int kAudioStartTimeoutMs = 1500;
constexpr int kAudioRetryTimeoutMs = 300;
// A loop that only asks whether a key waits gives the browser its turn this often.
constexpr std::int64_t kYieldEveryUs = 50'000;

class PageBackend;
PageBackend* g_page = nullptr;  // the backend of the running run, for the audio callback

class PageBackend final : public plat::Backend {
 public:
  PageBackend()
      : t0_(Clock::now()),
        clock_([this] { return real_us(); }, [this](int timeout_ms) { sleep(timeout_ms); }) {
    g_page = this;
  }
  ~PageBackend() override { g_page = nullptr; }
  PageBackend(const PageBackend&) = delete;
  PageBackend& operator=(const PageBackend&) = delete;
  PageBackend(PageBackend&&) = delete;
  PageBackend& operator=(PageBackend&&) = delete;

  int read_key() override {
    clock_.resync();
    present_if_changed();
    page_screen_words(static_cast<double>(graph::clears()), screen_words::text().c_str());
    page_waiting_for(any_key_next_ ? PageWait::kAnyKey : PageWait::kChoice);
    any_key_next_ = false;
    clock_.sleep_until([] { return page_keys_waiting() != 0; }, -1);
    page_waiting_for(PageWait::kChoice);
    clock_.resync();
    const int key = page_next_key();
    // The kiosk's end (modules/keys.js's END_KEY), as closing a window ends a run.
    if (key < 0) plat::end_run(0, "");
    return key;
  }

  void any_key_next() override { any_key_next_ = true; }

  bool key_waiting() override {
    present_if_changed();
    if (real_us() - last_sleep_us_ > kYieldEveryUs) sleep(0);
    return page_keys_waiting() != 0;
  }

  bool wait_key(int timeout_ms) override {
    clock_.resync();
    present_if_changed();
    // Only the voice player waits for a key with a timeout.
    page_waiting_for(PageWait::kVoice);
    const bool got =
        clock_.sleep_until([] { return page_keys_waiting() != 0; }, std::max(0, timeout_ms));
    clock_.resync();
    return got;
  }

  void delay(int ms) override {
    clock_.begin_delay(ms);
    present_if_changed();
    clock_.sleep_out_delay();
  }

  void elapse_us(int us) override { clock_.elapse_us(us); }

  void tone(int hz) override {
    open_audio();
    if (!mixer_) return;
    if (hz > 0) wake_audio();
    clock_.tone(*mixer_, hz);
  }

  plat::AudioMixer* mixer() override {
    open_audio();
    if (mixer_) wake_audio();
    return mixer_.get();
  }

  // Whether anything is still to be heard: a voice, or tone changes not yet
  // rendered. The page suspends Web Audio only after a quiet while.
  bool audio_busy() { return mixer_ && (mixer_->voice_active() || mixer_->pending_tones() > 0); }

  // Called by Web Audio for the next n samples.
  void render(std::int16_t* out, std::size_t n) {
    if (mixer_) {
      clock_.render(*mixer_, out, n);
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
      if (first)
        plat::say_error("no audio output (the browser did not start Web Audio); running silent");
      return;
    }
    mixer_ = std::make_unique<plat::AudioMixer>(rate);
    clock_.start_audio(rate, kAudioBuffer);
  }

  // A sound is coming: Web Audio suspended after a quiet while plays again,
  // from the mixer's next sample on.
  void wake_audio() {
    if (page_resume_audio()) clock_.device_resumed();
  }

  // Converts what the kernel drew on since the last time (the whole picture
  // after a change of size or colours) and hands it to the page.
  void present_if_changed() {
    const auto& fb = graph::framebuffer();
    if (shown_any_ && fb.generation == shown_generation_) return;
    const int w = std::max(1, fb.width);
    const int h = std::max(1, fb.height);
    const std::size_t n = static_cast<std::size_t>(w) * h;
    if (fb.pixels.size() < n) return;
    // Canvas pixels are R, G, B, A bytes: little-endian words 0xAABBGGRR.
    std::uint32_t lut[256];
    graph::display_lut(lut);
    for (auto& c : lut) c = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    const graph::Rect drawn = graph::take_changed();
    int x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (shown_any_ && rgba_size_ == n && std::equal(lut, lut + 256, shown_lut_)) {
      x0 = std::clamp(drawn.x0, 0, w);
      x1 = std::clamp(drawn.x1, 0, w);
      y0 = std::clamp(drawn.y0, 0, h);
      y1 = std::clamp(drawn.y1, 0, h);
    }
    if (rgba_size_ != n) {
      // Every pixel is written below: nothing to clear first.
      rgba_.reset(new std::uint32_t[n]);
      rgba_size_ = n;
    }
    std::copy(lut, lut + 256, shown_lut_);
    shown_generation_ = fb.generation;
    shown_any_ = true;
    if (x0 >= x1 || y0 >= y1) return;
    const std::uint8_t* from = fb.pixels.data();
    std::uint32_t* to = rgba_.get();
    for (int y = y0; y < y1; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * w;
      for (int x = x0; x < x1; ++x) to[row + x] = lut[from[row + x]];
    }
    page_present(to, w, h, x0, y0, x1 - x0, y1 - y0);
  }

  Clock::time_point t0_;
  plat::ProgramClock clock_;  // the program's time, from t0_
  std::int64_t last_sleep_us_ = 0;
  std::unique_ptr<std::uint32_t[]> rgba_;  // the picture as the page shows it
  std::size_t rgba_size_ = 0;
  std::uint32_t shown_lut_[256] = {};
  std::uint64_t shown_generation_ = 0;
  bool shown_any_ = false;
  bool audio_asked_ = false;
  int gestures_at_refusal_ = 0;
  bool any_key_next_ = false;
  std::unique_ptr<plat::AudioMixer> mixer_;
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

void forward_errors() {
  plat::set_error_listener([](std::string_view line) { page_error(std::string(line).c_str()); });
}

}  // namespace backends::web

// Web Audio's pull: the next n (at most 4096) samples of the running run,
// silence between runs. Returns where they are.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* geodrill_render(int n) {
  static std::int16_t buf[4096];
  const auto count = static_cast<std::size_t>(std::clamp(n, 0, 4096));
  if (backends::web::g_page) {
    backends::web::g_page->render(buf, count);
  } else {
    std::fill(buf, buf + count, std::int16_t{0});
  }
  return buf;
}

// Whether a quiet output still has something to play (a paused voice, tone
// changes to come): the page does not suspend Web Audio then.
extern "C" EMSCRIPTEN_KEEPALIVE int geodrill_audio_busy() {
  return backends::web::g_page && backends::web::g_page->audio_busy() ? 1 : 0;
}

// The grade of `right` answers of `asked`, the score table's own formula,
// for the learning platform's score of a whole attempt (its tally may hold
// earlier visits' answers the program never saw).
extern "C" EMSCRIPTEN_KEEPALIVE int geodrill_grade(double asked, double right) {
  return grade::of(static_cast<std::int64_t>(asked), static_cast<std::int64_t>(right));
}
