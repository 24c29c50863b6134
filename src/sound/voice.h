// SPDX-License-Identifier: GPL-2.0-or-later
// Spoken feedback through the emulated sound card: the card probe, playing
// one voice file while the keyboard controls it, and the driver's shutdown.
#pragma once

#include <cstdint>
#include <string_view>

// True once INIT_VOC found the card and started its driver.
extern bool SW_VOC;

// Probes the six ports, finds the interrupt line and starts the driver.
void INIT_VOC();
// Plays one voice file to its end (names over 255 characters are cut).
void OUTPUT_FILE(std::string_view name);
// Opens the file read-only: its handle, or 0 with error set.
std::uint16_t GETFILEHANDLE(std::string_view name, bool& error);
void CLOSEFILEHANDLE(std::uint16_t handle);
// The wait loop while the driver plays: Escape, Space, Enter and Tab.
void PLAY_VOICE_IN_BKGND();
// Writes the driver's error numbers to the console.
void SHOW_ERROR();
// End of the run: shuts the driver down if it was started.
void VOC_SHUTDOWN();

namespace voice {
// SW_VOC back to false and the kit to its start values (a fresh run).
void reset();
}  // namespace voice
