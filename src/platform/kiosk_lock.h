// SPDX-License-Identifier: GPL-2.0-or-later
// One kiosk per display and account: a lock on a file of the account's
// runtime directory ($XDG_RUNTIME_DIR), named after the display, held with
// flock() for the life of the process. The system lets it go when the
// process ends, however it ends, so it cannot go stale.
#pragma once

#include <string>

namespace plat {

enum class KioskLock {
  Taken,    // this process holds it now (or already did)
  Held,     // another kiosk of this account holds it on this display
  Unknown,  // no lock could be made; `error` says why
};

// Takes the kiosk's lock for the display that DISPLAY (else WAYLAND_DISPLAY)
// names. Never blocks.
KioskLock take_kiosk_lock(std::string& error);

// The display as the lock's file names it: ":0", ":0.0" and "unix:0" are
// one display; a character other than a letter, digit, '.', '-', '_' or ':'
// is written as %XX.
std::string kiosk_lock_name(const std::string& display);

}  // namespace plat
