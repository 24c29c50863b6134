// SPDX-License-Identifier: GPL-2.0-or-later
// The window backend on SDL's dummy video and audio drivers (no display, no
// sound device): presentation into the window surface, key codes, close.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "backends/sdl/keymap.h"
#include "backends/sdl/sdl_backend.h"
#include "dos/graph.h"
#include "platform/audio.h"
#include "platform/backend.h"

namespace {

using backends::sdl::dos_key_code;
using plat::kExtendedKey;

struct KeyCase {
  SDL_Scancode sc;
  SDL_Keycode kc;
  Uint16 mod;
  int code;
};

TEST(SdlKeymap, DosCodes) {
  const KeyCase cases[] = {
      // Digit row by place: US, AZERTY (unshifted '&', 'é', '"', ... and
      // shifted), Hebrew (the digit row is ASCII digits there too).
      {SDL_SCANCODE_1, SDLK_1, KMOD_NONE, '1'},
      {SDL_SCANCODE_0, SDLK_0, KMOD_NONE, '0'},
      {SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, '1'},
      {SDL_SCANCODE_2, 0xE9, KMOD_NONE, '2'},
      {SDL_SCANCODE_3, SDLK_QUOTEDBL, KMOD_NONE, '3'},
      {SDL_SCANCODE_9, 0xE7, KMOD_LSHIFT, '9'},
      {SDL_SCANCODE_0, 0xE0, KMOD_NONE, '0'},
      // Keypad, with and without Num Lock.
      {SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, '1'},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, '7'},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, '0'},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, 13},
      // Control keys.
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, 13},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 8},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 27},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, 9},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, 32},
      // Extended keys: 0, then the PC scan code.
      {SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, kExtendedKey | 75},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, kExtendedKey | 77},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, kExtendedKey | 72},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, kExtendedKey | 80},
      {SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, kExtendedKey | 71},
      {SDL_SCANCODE_END, SDLK_END, KMOD_NONE, kExtendedKey | 79},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, kExtendedKey | 73},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, kExtendedKey | 81},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, kExtendedKey | 82},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, kExtendedKey | 83},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, kExtendedKey | 59},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, kExtendedKey | 68},
      {SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, kExtendedKey | 84},
      {SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, kExtendedKey | 133},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, kExtendedKey | 15},
      // Letters as the layout names them, upper case with Shift or Caps Lock.
      {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 'a'},
      {SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, 'A'},
      {SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, 'A'},
      {SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_LSHIFT, 'a'},
      {SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, 'a'},  // AZERTY
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 3},
      {SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_NONE, '.'},
      // A Hebrew letter (keycode outside ASCII) is still a key: its US letter.
      {SDL_SCANCODE_T, 0x05D0, KMOD_NONE, 't'},
      // Nothing for a lone modifier.
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0},
      {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(dos_key_code(c.sc, c.kc, c.mod), c.code)
        << "scancode " << c.sc << " keycode " << c.kc << " mod " << c.mod;
  }
}

// No display and no sound device needed, whatever the environment says.
void use_dummy_drivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // A lab's settings on this machine (a pupils line: the picker first) are
  // not the runs' here.
  const std::string none =
      (std::filesystem::temp_directory_path() / "geodrill-no-settings").string();
  setenv("XDG_CONFIG_HOME", none.c_str(), 1);
  setenv("XDG_CONFIG_DIRS", none.c_str(), 1);
}

void push_key(SDL_Scancode sc, SDL_Keycode kc, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = kc;
  e.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class SdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    use_dummy_drivers();
    graph::reset();
    std::string error;
    backends::sdl::WindowOptions opt;
    opt.scale = 1;
    backend_ = backends::sdl::open_window(opt, error);
    ASSERT_NE(backend_, nullptr) << error;
    EXPECT_TRUE(error.empty());
  }
  void TearDown() override {
    backend_.reset();
    graph::reset();
  }

  void init_graph(graph::Display d) {
    graph::set_detected_display(d);
    int driver = Detect, mode = 0;
    InitGraph(driver, mode, "");
  }

  // The colour of a window pixel as 0xRRGGBB.
  static std::uint32_t window_rgb(int x, int y) {
    SDL_Window* w = SDL_GetWindowFromID(1);
    if (!w) w = SDL_GetKeyboardFocus();
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0xFFFFFFFFu;
    Uint32 px = 0;
    std::memcpy(&px,
                static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
                    static_cast<std::ptrdiff_t>(x) * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(px, s->format, &r, &g, &b);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  }

  static SDL_Point window_size() {
    SDL_Window* w = SDL_GetWindowFromID(1);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    return s ? SDL_Point{s->w, s->h} : SDL_Point{0, 0};
  }

  std::unique_ptr<plat::Backend> backend_;
};

TEST_F(SdlWindow, PresentsTheFramebufferAsTheShotsShowIt) {
  init_graph(graph::Display::VGA);
  SetBkColor(1);
  SetFillStyle(SolidFill, 14);
  Bar(100, 50, 199, 149);
  EXPECT_FALSE(backend_->key_waiting());  // a poll presents what changed

  ASSERT_EQ(window_size().x, 640);
  ASSERT_EQ(window_size().y, 480);
  EXPECT_EQ(window_rgb(100, 50), 0xFFFF55u);
  EXPECT_EQ(window_rgb(199, 149), 0xFFFF55u);
  EXPECT_EQ(window_rgb(200, 149), graph::palette_rgb(1));  // colour 0 shows the background
  EXPECT_EQ(window_rgb(5, 470), graph::palette_rgb(1));

  // Drawing after a present shows at the next wait.
  SetFillStyle(SolidFill, 4);
  Bar(0, 0, 9, 9);
  EXPECT_NE(window_rgb(0, 0), 0xAA0000u);
  EXPECT_FALSE(backend_->wait_key(0));
  EXPECT_EQ(window_rgb(0, 0), 0xAA0000u);
}

TEST_F(SdlWindow, EgaIsStretchedToFourByThree) {
  init_graph(graph::Display::EGA);
  ASSERT_EQ(graph::framebuffer().height, 350);
  SetFillStyle(SolidFill, 15);
  Bar(0, 349, 639, 349);  // last row
  Bar(0, 0, 639, 0);      // first row
  backend_->delay(1);

  const SDL_Point sz = window_size();
  ASSERT_EQ(sz.x, 640);
  ASSERT_EQ(sz.y, 480);
  EXPECT_EQ(window_rgb(320, 0), 0xFFFFFFu);
  EXPECT_NE(window_rgb(320, 2), 0xFFFFFFu);
  EXPECT_EQ(window_rgb(320, 479), 0xFFFFFFu);
  EXPECT_NE(window_rgb(320, 476), 0xFFFFFFu);
}

TEST_F(SdlWindow, KeysArriveAsDosCodesAndToggleKeysStayOut) {
  init_graph(graph::Display::VGA);
  push_key(SDL_SCANCODE_1, SDLK_AMPERSAND);  // AZERTY top row
  push_key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
  push_key(SDL_SCANCODE_F11, SDLK_F11);  // full screen, not a key for the program
  push_key(SDL_SCANCODE_LEFT, SDLK_LEFT);
  push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);  // and back
  push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);

  EXPECT_TRUE(backend_->wait_key(1000));
  EXPECT_EQ(backend_->read_key(), '1');
  EXPECT_EQ(backend_->read_key(), 13);
  EXPECT_EQ(backend_->read_key(), kExtendedKey | 75);
  EXPECT_EQ(backend_->read_key(), 27);
  EXPECT_FALSE(backend_->key_waiting());
  EXPECT_EQ(window_size().x, 640);  // back from full screen
}

TEST_F(SdlWindow, ClosingTheWindowEndsTheRunWithCodeZero) {
  init_graph(graph::Display::VGA);
  SDL_Event e{};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  try {
    backend_->read_key();
    FAIL() << "read_key returned";
  } catch (const plat::RunEnd& end) {
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(end.message.empty());
  }
}

TEST_F(SdlWindow, TakesTheMenusHebrewNameAsItsTitle) {
  SDL_Window* w = SDL_GetWindowFromID(1);
  if (!w) w = SDL_GetKeyboardFocus();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "גאומטון");
}

// A lab's kiosk: the full screen stays whatever the pupil presses, the
// window's own keys never reach the program, and the teacher's chord ends
// the run as closing a window does outside the kiosk.
TEST(SdlKiosk, FullScreenStaysWindowKeysAreIgnoredAndTheTeachersChordEnds) {
  use_dummy_drivers();
  graph::reset();
  std::string error;
  backends::sdl::WindowOptions opt;
  opt.kiosk = true;
  opt.want_audio = false;
  auto backend = backends::sdl::open_window(opt, error);
  ASSERT_NE(backend, nullptr) << error;
  SDL_Window* w = SDL_GetKeyboardFocus();
  if (!w) w = SDL_GetWindowFromID(1);
  ASSERT_NE(w, nullptr);
  const auto fullscreen = [w] { return (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0; };
  EXPECT_TRUE(fullscreen());

  push_key(SDL_SCANCODE_F11, SDLK_F11);
  push_key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  push_key(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(w);
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  push_key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LSHIFT);  // two of the three: a key
  push_key(SDL_SCANCODE_1, SDLK_1);
  EXPECT_TRUE(backend->wait_key(1000));
  EXPECT_EQ(backend->read_key(), 17);  // Ctrl+Q
  EXPECT_EQ(backend->read_key(), '1');
  EXPECT_FALSE(backend->key_waiting());
  EXPECT_TRUE(fullscreen());

  // Ctrl+Alt+Shift+Q by the key's place: on a Hebrew layout that key is '/'.
  push_key(SDL_SCANCODE_Q, SDLK_SLASH, KMOD_LCTRL | KMOD_RALT | KMOD_RSHIFT);
  try {
    backend->read_key();
    FAIL() << "read_key returned";
  } catch (const plat::RunEnd& end) {
    EXPECT_EQ(end.code, 0);
    EXPECT_TRUE(end.message.empty());
  }
  backend.reset();
  graph::reset();
}

TEST_F(SdlWindow, OpensAMixerAndStampsTones) {
  plat::AudioMixer* m = backend_->mixer();
  ASSERT_NE(m, nullptr) << "the dummy audio driver gives a device";
  EXPECT_GT(m->rate(), 0);
  backend_->tone(440);
  backend_->elapse_us(60);
  backend_->tone(0);
  backend_->delay(2);
  EXPECT_LT(backend_->clock_ms(), 24u * 3600 * 1000);
}

namespace {
// The status of the window's audio device (the only one open).
SDL_AudioStatus device_status() {
  for (SDL_AudioDeviceID id = 1; id < 16; ++id) {
    const SDL_AudioStatus s = SDL_GetAudioDeviceStatus(id);
    if (s != SDL_AUDIO_STOPPED) return s;
  }
  return SDL_AUDIO_STOPPED;
}
}  // namespace

TEST(SdlAudio, AnIdleDeviceClosesAtAKeyWaitAndTheNextToneOpensItAgain) {
  use_dummy_drivers();
  graph::reset();
  std::string error;
  backends::sdl::WindowOptions opt;
  opt.scale = 1;
  opt.idle_audio_pause_ms = 40;
  auto b = backends::sdl::open_window(opt, error);
  ASSERT_NE(b, nullptr) << error;
  plat::AudioMixer* m = b->mixer();
  ASSERT_NE(m, nullptr) << "the dummy audio driver gives a device";

  // A tone keeps the device going through a key wait.
  b->tone(440);
  b->wait_key(150);
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
  // Silent for longer than the idle time: the wait closes it (on a thread
  // of its own, paused first), and the sound server has no stream of ours.
  b->tone(0);
  b->wait_key(300);
  ASSERT_NE(device_status(), SDL_AUDIO_PLAYING);
  const std::uint64_t parked_at = m->position();
  b->wait_key(100);
  EXPECT_EQ(device_status(), SDL_AUDIO_STOPPED) << "no device is left open";
  EXPECT_EQ(m->position(), parked_at) << "a closed device asks for nothing";

  // The next tone opens it again and is played from its first request.
  b->tone(660);
  EXPECT_EQ(device_status(), SDL_AUDIO_PLAYING);
  b->wait_key(100);
  EXPECT_GT(m->position(), parked_at);
  EXPECT_FALSE(m->silent());
  b->tone(0);
  b.reset();  // closes a device that may be closing again
  graph::reset();
}

TEST(SdlOpen, NoDisplayGivesAOneLineCause) {
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  std::string error;
  auto b = backends::sdl::open_window({}, error);
  if (old) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(error.rfind("cannot open a window: ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_GT(error.size(), std::string("cannot open a window: ").size());
}

// With no display at all SDL would fall back to an invisible window; the
// program must refuse instead of waiting at a screen nobody sees.
TEST(SdlOpen, NoDisplayAtAllIsRefusedNotHiddenOffscreen) {
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    unsetenv(name);
  }
  std::string error;
  auto b = backends::sdl::open_window({}, error);
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

// The window as the program opens it, with a hangup (the terminal that
// started it closing) arriving at its first key wait.
class HangupAtFirstKey final : public plat::Backend {
 public:
  explicit HangupAtFirstKey(std::unique_ptr<plat::Backend> w) : w_(std::move(w)) {}
  int read_key() override {
    if (!hung_up_) {
      hung_up_ = true;
      std::raise(SIGHUP);
    }
    return w_->read_key();
  }
  bool key_waiting() override { return w_->key_waiting(); }
  bool wait_key(int ms) override { return w_->wait_key(ms); }
  void delay(int ms) override { w_->delay(ms); }
  void elapse_us(int us) override { w_->elapse_us(us); }
  std::uint32_t clock_ms() override { return w_->clock_ms(); }
  void tone(int hz) override { w_->tone(hz); }
  plat::AudioMixer* mixer() override { return w_->mixer(); }

 private:
  std::unique_ptr<plat::Backend> w_;
  bool hung_up_ = false;
};

TEST(SdlRun, AHangupEndsTheRunLikeSigtermWithTheTraceWhole) {
  use_dummy_drivers();
  const std::filesystem::path trace =
      std::filesystem::temp_directory_path() / ("geodrill-hangup-" + std::to_string(getpid()));
  app::WindowFactory factory = [](const app::Options&,
                                  std::string& error) -> std::unique_ptr<plat::Backend> {
    backends::sdl::WindowOptions w;
    w.scale = 1;
    auto b = backends::sdl::open_window(w, error);
    if (!b) return nullptr;
    return std::make_unique<HangupAtFirstKey>(std::move(b));
  };
  const int code = app::run({"--sound-card", "none", "--trace", trace.string()}, factory);
  EXPECT_EQ(code, 0);
  std::ifstream f(trace);
  std::string line, last;
  int lines = 0;
  while (std::getline(f, line)) {
    last = line;
    ++lines;
  }
  EXPECT_GT(lines, 10);  // the title screen was traced
  EXPECT_EQ(last, R"({"ev":"exit","code":0})");
  std::filesystem::remove(trace);
  // The window gave SIGHUP back as it found it.
  struct sigaction sa {};
  ASSERT_EQ(sigaction(SIGHUP, nullptr, &sa), 0);
  EXPECT_EQ(sa.sa_handler, SIG_DFL);
}

// The dummy driver's desktop is 1024x768: --scale 2 would not fit.
TEST(SdlOpen, AScaleThatDoesNotFitTheDesktopGivesTheLargestThatFits) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  graph::reset();
  backends::sdl::WindowOptions w;
  w.scale = 2;
  std::string error;
  testing::internal::CaptureStderr();
  auto b = backends::sdl::open_window(w, error);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_NE(b, nullptr) << error;
  SDL_Window* win = SDL_GetWindowFromID(1);
  if (!win) win = SDL_GetKeyboardFocus();
  ASSERT_NE(win, nullptr);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(win, &ww, &wh);
  EXPECT_EQ(ww, 640);
  EXPECT_EQ(wh, 480);
  EXPECT_EQ(said, "geodrill: --scale 2 does not fit the desktop (1024x768); using 1\n");
  b.reset();
  graph::reset();
}

}  // namespace
