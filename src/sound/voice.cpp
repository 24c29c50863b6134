// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/voice.h"

#include <string>

#include "dos/crt.h"
#include "dos/dosfile.h"
#include "dos/runtime.h"
#include "dos/shortstring.h"
#include "platform/reset.h"
#include "platform/trace.h"
#include "soundcard/sbkit.h"

// Finds the sound card, then plays voice files one at a time while the keyboard controls them.
// INIT_VOC must succeed first: until SW_VOC is set, OUTPUT_FILE returns without opening anything.
// Each playback opens the file, starts the driver, waits for CT_VOICE_STATUS to drop to 0 and
// closes the file.
bool SW_VOC = false;

void INIT_VOC() {
  static constexpr std::uint16_t kCandidates[] = {0x220, 0x230, 0x240, 0x250, 0x260};
  CT_IO_ADDX = 0x210;
  // The first port that answers stays and is probed again by the rest.
  for (std::uint16_t port : kCandidates) {
    // The port moves on only after a failed probe, so a candidate set here is tested by the next
    // pass, and 0x260 by the check after the loop.
    if ((SBC_CHECK_CARD() & 4) == 0) CT_IO_ADDX = port;
  }
  // The scan must precede CTVD_INIT, which compares the CT_INT_NUM it sets with the card's line.
  if ((SBC_CHECK_CARD() & 4) != 0 && SBC_SCAN_INT() != 0 && CTVD_INIT(4) == 0) {
    SW_VOC = true;
    CTVD_SPEAKER(0);
  }
}

std::uint16_t GETFILEHANDLE(std::string_view name, bool& error) {
  // DOS takes the name up to a NUL; dosfile cuts it there.
  std::string dos_name(name);
  dos_name.push_back('\0');
  return dosfile::open_read(dos_name, error);
}

void CLOSEFILEHANDLE(std::uint16_t handle) {
  dosfile::close(handle);
}

void PLAY_VOICE_IN_BKGND() {
  do {
    if (KeyPressed()) {
      int key = static_cast<unsigned char>(ReadKey());
      // A special key arrives as 0 and a second code; adding 256 keeps that code from matching a
      // case below, so 27 becomes 283.
      if (key == 0 && KeyPressed()) key = 256 + static_cast<unsigned char>(ReadKey());
      switch (key) {
        case 27:
          // Stopping also clears CT_VOICE_STATUS, which ends the loop.
          CTVD_STOP();
          WriteConsoleLine("     Voice Stopped ....");
          break;
        case 32:
          CTVD_PAUSE();
          WriteConsoleLine("     Pause ....");
          WriteConsoleLine("     Press any key to continue ....");
          ReadKey();
          CTVD_CONTINUE();
          break;
        case 13:
          CTVD_BREAK_LOOP(1);
          WriteConsoleLine("     Break-out takes place immediately ....");
          break;
        case 9:
          CTVD_BREAK_LOOP(0);
          WriteConsoleLine("     Break-out takes place after the current loop finishes ....");
          break;
        default:
          break;
      }
    } else if ((CT_VOICE_STATUS & 0xFF) != 0) {
      // Instead of spinning: wait a little for a key, the voice plays on.
      WaitKey(10);
    }
  } while ((CT_VOICE_STATUS & 0xFF) != 0);
}

void SHOW_ERROR() {
  int e = CTVD_DRV_ERROR();
  WriteConsoleLine("Driver error = " + IntToStr(e));
  if (e != 6 && e != 2) WriteConsoleLine("DOS error = " + IntToStr(CTVD_EXT_ERROR()));
}

void OUTPUT_FILE(std::string_view name) {
  ShortString<255> file = name;
  if (!SW_VOC) return;
  trace::voice(file.view());
  bool error = false;
  std::uint16_t handle = GETFILEHANDLE(file, error);
  if (error) {
    WriteConsoleLine("Open " + file + " error ...");
    return;
  }
  CTVD_SPEAKER(1);
  if (CTVD_OUTPUT(handle) != 0) {
    SHOW_ERROR();
  } else {
    PLAY_VOICE_IN_BKGND();
    // A fault met in mid-voice ends playback like a normal finish, so only the error number tells
    // them apart.
    if (CTVD_DRV_ERROR() != 0) SHOW_ERROR();
  }
  CTVD_SPEAKER(0);
  // The driver reads through this handle as it plays, so it is closed only after the wait.
  CLOSEFILEHANDLE(handle);
}

void VOC_SHUTDOWN() {
  if (SW_VOC) CTVD_TERMINATE();
}

namespace voice {
void reset() {
  SW_VOC = false;
  sbkit::reset();
}
}  // namespace voice

namespace {
const plat::ResetHook reset_hook(plat::Layer::Sound, &voice::reset);
}  // namespace
