// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/crt.h"

#include "platform/backend.h"
#include "platform/reset.h"
#include "platform/trace.h"

namespace {
// Scan code of an extended key whose leading 0 has been read already.
int g_pending_scan = -1;
}  // namespace

// An extended key takes two calls: the first keeps its low byte in g_pending_scan and returns 0,
// the second returns that byte without asking the backend. A key of kExtendedKey | 0x48 thus comes
// out as 0, then 0x48.
char ReadKey() {
  int code = 0;
  if (g_pending_scan >= 0) {
    code = g_pending_scan;
    g_pending_scan = -1;
  } else {
    int k = plat::backend().read_key();
    if (k & plat::kExtendedKey) {
      g_pending_scan = k & 0xFF;
      code = 0;
    } else {
      code = k & 0xFF;
    }
  }
  trace::key(code);
  return static_cast<char>(code);
}

bool KeyPressed() {
  // A kept scan code counts as a waiting key, so a caller that polls before each ReadKey still
  // gets the second half.
  return g_pending_scan >= 0 || plat::backend().key_waiting();
}

bool WaitKey(int ms) {
  return g_pending_scan >= 0 || plat::backend().wait_key(ms);
}

void AnyKeyNext() {
  plat::backend().any_key_next();
}

void Delay(int ms) {
  trace::delay(ms);
  // A zero or negative delay is traced but does not reach the backend.
  if (ms > 0) plat::backend().delay(ms);
}

void Sound(int hz) {
  trace::tone(hz);
  plat::backend().tone(hz);
}

void NoSound() {
  trace::tone(0);
  plat::backend().tone(0);
}

void ToneStep(int us) {
  plat::backend().elapse_us(us);
}

void WriteConsoleLine(std::string_view text) {
  trace::console(text);
  plat::backend().console_line(text);
}

namespace crt {
void reset() {
  g_pending_scan = -1;
}
}  // namespace crt

namespace {
const plat::ResetHook reset_hook(plat::Layer::Dos, &crt::reset);
}  // namespace
