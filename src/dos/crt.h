// SPDX-License-Identifier: GPL-2.0-or-later
// Console layer: keyboard, delay, speaker and console text, as the program
// expects them of the DOS console unit.
#pragma once

#include <string_view>

// Reads one key code; an extended key gives 0, then its scan code.
char ReadKey();
// True when a key code can be read without waiting.
bool KeyPressed();
// Waits up to ms for a key; true when one is waiting. The voice player's
// wait loop uses it so that it never spins.
bool WaitKey(int ms);
// The next ReadKey takes any key to go on ("press any key"), where a touch
// screen may take a tap as the key.
void AnyKeyNext();
void Delay(int ms);
// Speaker: Sound starts a tone of hz, NoSound stops it.
void Sound(int hz);
void NoSound();
// Advances the audio timeline by the fixed cost of one unpaced step (a tone
// change that the original made as fast as the machine could).
void ToneStep(int us);
// One English line on the console text output.
void WriteConsoleLine(std::string_view text);

namespace crt {
// Forget a half-read extended key (a fresh run).
void reset();
}  // namespace crt
