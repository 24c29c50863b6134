// SPDX-License-Identifier: GPL-2.0-or-later
// The one seam between the program and the machine it runs on.
//
// The program reaches keys, time, the speaker and the console through the
// runtime in src/dos/ (crt.h, graph.h and friends); the runtime in turn talks
// to the Backend installed at start-up: the SDL window for a real run, the
// headless one for scripted runs and tests (src/backends/).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class AudioMixer;

// A key event from the backend: an ordinary key code 1..255, or
// kExtendedKey | scan code for a key that DOS reports as 0 followed by its
// PC scan code. crt.cpp splits the latter into the two reads.
constexpr int kExtendedKey = 0x100;

// A press of the pointer's button (a tap) on the picture, while clicks are
// asked for: an extended key whose scan code no key has, queued with the
// keys; take_click() says where it was.
constexpr int kClickScan = 0xFF;

// A point of the framebuffer, in its pixels.
struct Point {
  int x = -1;
  int y = -1;
};

// Thrown from deep inside a wait when the run has to end now (window closed,
// key script used up, virtual time limit). app::run catches it, says the
// message and ends the run with the code.
struct RunEnd {
  int code;
  std::string message;  // for stderr; empty for a normal end
};

// Ends the run from deep inside a wait: throws RunEnd. A build without C++
// exceptions (the browser's, whose waits sleep through Asyncify) has nothing
// to unwind with: there the run's outputs are closed as at any end and the
// process ends with the code, as end_run_now() does (platform/run_end.h).
[[noreturn]] void end_run(int code, std::string message);

class Backend {
 public:
  virtual ~Backend() = default;

  // Blocks until a key is pressed; presents the screen first if it changed.
  virtual int read_key() = 0;
  // Is a key waiting? Never blocks.
  virtual bool key_waiting() = 0;
  // Blocks until a key is waiting or timeout_ms has passed; true if a key waits.
  virtual bool wait_key(int timeout_ms) = 0;
  // The next read_key() takes any key to go on (a prompt on the screen says
  // so), not a choice or an answer: a touch screen may give a tap for it.
  virtual void any_key_next() {}
  // While on, a click on the picture is queued as kExtendedKey | kClickScan
  // (the drill itself asks for none; a backend without a pointer ignores it).
  virtual void want_clicks(bool /*on*/) {}
  // Where the oldest click read as a key was, on the framebuffer; {-1, -1}
  // when there is none.
  virtual Point take_click() { return {}; }

  // Advances the program's time by ms and waits until real time catches up.
  virtual void delay(int ms) = 0;
  // Advances the program's time without waiting: the cost of a step that the
  // original made as fast as the machine could (a tone change in a glide).
  virtual void elapse_us(int us) = 0;
  // Milliseconds on the clock the random generator is reseeded from: by
  // default the local time of day since midnight, as the DOS clock counted.
  virtual std::uint32_t clock_ms();
  // The program's time in microseconds, for measuring how long something
  // took: real time by default, the virtual clock in a headless run.
  virtual std::int64_t program_us();

  // Speaker tone in Hz (0 = off), stamped at the program's current time.
  virtual void tone(int hz) = 0;
  // The mixer the sound card plays into; nullptr when there is no audio output.
  virtual AudioMixer* mixer() = 0;

  // One English line on the console text output.
  virtual void console_line(std::string_view text);
};

Backend& backend();
void install_backend(Backend* b);

}  // namespace plat
