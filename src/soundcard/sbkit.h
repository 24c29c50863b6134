// SPDX-License-Identifier: GPL-2.0-or-later
// The sound-card kit: one emulated card with its voice driver, which plays a
// Creative Voice File from an open DOS file handle in the background.
//
// The card sits at the base port and interrupt line set by configure(); it
// answers only there, and only when the backend has an audio output. The
// voice is played into the backend's mixer and so is heard on the audio side
// while the program polls CT_VOICE_STATUS.
//
// Driver error numbers (CTVD_DRV_ERROR); CTVD_EXT_ERROR gives the DOS error
// behind the last one, 0 when DOS did not fail:
//   0  no error
//   1  the driver is not started (CTVD_INIT not called, or terminated)
//   2  not a Creative Voice File (identifier, data offset, version or its
//      check word); the output is refused
//   3  DOS could not read the file through the handle (CTVD_EXT_ERROR: 6 for
//      a handle that is not open, 30 for a read fault)
//   4  the file ends inside a block: what came before it has played
//   5  an output was asked for while a voice is playing
//   6  voice data the driver cannot play: an unknown codec or pack, a zero or
//      absurd rate (outside 1000..100000 Hz), a bad channel count, a repeat
//      end without its start, repeats nested over 8 deep; what came before
//      it has played
//   7  CTVD_INIT found no card at CT_IO_ADDX with CT_INT_NUM
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The kit's three variables. Its own names begin with an underscore and a
// capital, which C++ keeps for the implementation; each keeps that name
// without the underscore.
// Base I/O port the kit talks to; 0x220 at start.
extern std::uint16_t CT_IO_ADDX;  // the kit's _CT_IO_ADDX
// Interrupt line; 7 at start, set by SBC_SCAN_INT.
extern std::uint16_t CT_INT_NUM;  // the kit's _CT_INT_NUM
// Not 0 while a voice is being output. Written on the audio side when the
// voice ends, hence atomic.
extern std::atomic<std::uint16_t> CT_VOICE_STATUS;  // the kit's _CT_VOICE_STATUS

// Flags of what answers at CT_IO_ADDX: 4 = the voice processor.
std::uint16_t SBC_CHECK_CARD();
// Sets CT_INT_NUM to the line the card interrupts on (2, 3, 5 or 7) and
// returns it; 0 when none answered.
std::uint16_t SBC_SCAN_INT();
// Starts the driver with the given buffer setting; 0 or an error number.
int CTVD_INIT(std::uint16_t buffer);
// 1 = output to the speaker on, 0 = off (the voice plays on, unheard).
void CTVD_SPEAKER(std::uint16_t on);
// Starts playing the file open on handle and returns at once: 0, or an error.
int CTVD_OUTPUT(std::uint16_t handle);
int CTVD_STOP();
int CTVD_PAUSE();
int CTVD_CONTINUE();
// 1 = leave the repeat at once, 0 = after the pass now playing.
int CTVD_BREAK_LOOP(std::uint16_t mode);
int CTVD_DRV_ERROR();
int CTVD_EXT_ERROR();
// Stops the voice, switches the speaker off, and stops the driver.
void CTVD_TERMINATE();

namespace sbkit {

// The card from a setting in the customary "A220 I7" form: A the base port
// in hex, I the interrupt line in decimal (0..15); other letters (D, H, P, T,
// ...) are accepted and ignored, a missing A or I keeps 220 or 7. "none":
// no card answers. False, with a clear error, for a malformed setting.
bool configure(std::string_view setting, std::string& error);
// The ports SBC_CHECK_CARD was asked at since the last reset, in order: what
// the card's side of the bus saw of a probe.
const std::vector<std::uint16_t>& probes();
// The kit's variables and driver back to their start values (a fresh run).
// The card set by configure() stays: it is the machine, not the run.
void reset();

}  // namespace sbkit
