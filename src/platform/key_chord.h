// SPDX-License-Identifier: GPL-2.0-or-later
// The teacher's chord that ends a kiosk: modifiers held and one key, by the
// key's place (where a US keyboard has that letter or digit), whatever the
// layout.
#pragma once

namespace plat {

struct KeyChord {
  bool ctrl = true;
  bool alt = true;
  bool shift = true;
  char key = 'q';  // 'a'..'z' or '0'..'9'; 0: no chord, only a signal ends the kiosk
};

}  // namespace plat
