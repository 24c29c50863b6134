// SPDX-License-Identifier: GPL-2.0-or-later
#include "soundcard/sbkit.h"

#include <cctype>
#include <memory>

#include "dos/dosfile.h"
#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/reset.h"
#include "platform/shown.h"
#include "soundcard/private/voc.h"

// Emulates the card's probe calls and its voice driver on top of the backend's mixer. The program
// sets CT_IO_ADDX, lets SBC_SCAN_INT fill CT_INT_NUM, and starts the driver with CTVD_INIT; before
// that, output and control calls are refused. CTVD_OUTPUT wraps the open file in a player and
// hands it to the mixer, which pulls samples while the program polls CT_VOICE_STATUS. Driver calls
// leave their result in drv_error and ext_error, while faults met during playback stay in the
// player.
std::uint16_t CT_IO_ADDX = 0x220;
std::uint16_t CT_INT_NUM = 7;
std::atomic<std::uint16_t> CT_VOICE_STATUS{0};

namespace {

// The machine's side of the match: CT_IO_ADDX and CT_INT_NUM must agree with these values before
// the driver starts.
struct Card {
  bool present = true;
  std::uint16_t port = 0x220;
  std::uint16_t irq = 7;
};
Card card;

// The driver; all of it is touched by the program's thread only. The player
// it starts is shared with the mixer, which pulls it on the audio side.
bool started = false;
bool speaker = false;
int drv_error = 0;
int ext_error = 0;
std::shared_ptr<voc::Player> playing;
std::vector<std::uint16_t> probed;

bool answers() {
  return card.present && CT_IO_ADDX == card.port && plat::backend().mixer() != nullptr;
}

// Records a result and returns it, so a caller can report and leave in one statement. Success uses
// it too: refuse(0) clears both numbers.
int refuse(int err, int ext = 0) {
  drv_error = err;
  ext_error = ext;
  return err;
}

// The driver reads the file through the program's handle, as it plays.
class HandleSource : public voc::Source {
 public:
  // Keeps the handle without owning it: the caller must leave it open while the voice plays and
  // close it afterwards.
  HandleSource(std::uint16_t handle, std::uint64_t size) : handle_(handle), size_(size) {}
  std::uint64_t size() override { return size_; }
  long read_at(std::uint64_t off, std::uint8_t* buf, std::size_t n, int& dos_error) override {
    return dosfile::read_at(handle_, off, buf, n, dos_error);
  }

 private:
  std::uint16_t handle_;
  std::uint64_t size_;
};

void stop_playing() {
  // Dropping the pointer alone would not silence the voice, since the player is shared with the
  // mixer.
  if (playing) playing->stop();
  playing.reset();
  CT_VOICE_STATUS = 0;
}

}  // namespace

std::uint16_t SBC_CHECK_CARD() {
  // The record stops growing at 64 probes; later ones are still answered.
  if (probed.size() < 64) probed.push_back(CT_IO_ADDX);
  return answers() ? 4 : 0;
}

std::uint16_t SBC_SCAN_INT() {
  bool line_ok = card.irq == 2 || card.irq == 3 || card.irq == 5 || card.irq == 7;
  // A card configured on another line, such as 10, yields 0 here, and CTVD_INIT then refuses
  // because 0 is not 10.
  CT_INT_NUM = answers() && line_ok ? card.irq : 0;
  return CT_INT_NUM;
}

int CTVD_INIT(std::uint16_t) {
  if (!answers() || CT_INT_NUM != card.irq) return refuse(voc::kNoCard);
  started = true;
  CT_VOICE_STATUS = 0;
  return refuse(0);
}

void CTVD_SPEAKER(std::uint16_t on) {
  if (!started) return;
  speaker = on != 0;
  if (playing) playing->set_muted(!speaker);
}

// Checks everything that can fail, the voice header included, before the player is published, so a
// refusal leaves CT_VOICE_STATUS as it was.
int CTVD_OUTPUT(std::uint16_t handle) {
  if (!started) return refuse(voc::kNotStarted);
  if (CT_VOICE_STATUS != 0) return refuse(voc::kBusy);
  plat::AudioMixer* mixer = plat::backend().mixer();
  if (!mixer) return refuse(voc::kNotStarted);
  std::uint64_t size = 0;
  if (!dosfile::size(handle, size)) return refuse(voc::kReadFailed, dosfile::kInvalidHandle);
  auto player = std::make_shared<voc::Player>(std::make_unique<HandleSource>(handle, size),
                                              mixer->rate(), &CT_VOICE_STATUS);
  if (int e = player->start(); e != 0) return refuse(e, player->dos_error());
  // Clears the errors of earlier calls, which would otherwise hide this player's own in
  // CTVD_DRV_ERROR.
  refuse(0);
  // The new player takes over the present speaker state, so a voice started with the speaker off
  // is muted from its first sample.
  player->set_muted(!speaker);
  playing = player;
  // Raised before the mixer can pull the voice, so that its end clears it.
  CT_VOICE_STATUS = 1;
  mixer->set_voice(player);
  return 0;
}

int CTVD_STOP() {
  if (!started) return refuse(voc::kNotStarted);
  stop_playing();
  return 0;
}

int CTVD_PAUSE() {
  if (!started) return refuse(voc::kNotStarted);
  if (playing) playing->pause();
  return 0;
}

int CTVD_CONTINUE() {
  if (!started) return refuse(voc::kNotStarted);
  if (playing) playing->resume();
  return 0;
}

int CTVD_BREAK_LOOP(std::uint16_t mode) {
  if (!started) return refuse(voc::kNotStarted);
  if (playing) playing->break_loop(mode != 0);
  return 0;
}

// A refused call's number takes precedence; otherwise the player is asked. It is kept after a
// voice ends by itself, so a file cut off inside a block can still report 4 then.
int CTVD_DRV_ERROR() {
  if (drv_error == 0 && playing) return playing->error();
  return drv_error;
}

int CTVD_EXT_ERROR() {
  if (drv_error == 0 && playing) return playing->dos_error();
  return ext_error;
}

void CTVD_TERMINATE() {
  stop_playing();
  speaker = false;
  started = false;
}

namespace sbkit {

// Reads the setting into a fresh Card and replaces the current one only when all of it is valid,
// so an error changes nothing.
bool configure(std::string_view setting, std::string& error) {
  auto bad = [&](std::string_view why) {
    error = "bad sound card setting \"" + plat::shown(setting) + "\": " + std::string(why) +
            " (expected e.g. \"A220 I7\" or \"none\")";
    return false;
  };
  std::string lower;
  for (char c : setting)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const auto first = lower.find_first_not_of(" \t");
  const auto last = lower.find_last_not_of(" \t");
  if (first != std::string::npos && lower.substr(first, last - first + 1) == "none") {
    card.present = false;
    return true;
  }
  Card c;
  bool any = false;
  bool named = false;  // a port or an interrupt line
  std::size_t i = 0;
  while (i < setting.size()) {
    if (std::isspace(static_cast<unsigned char>(setting[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < setting.size() && !std::isspace(static_cast<unsigned char>(setting[end]))) ++end;
    std::string_view tok = setting.substr(i, end - i);
    i = end;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(tok[0])));
    std::string_view value = tok.substr(1);
    if (!std::isalpha(static_cast<unsigned char>(tok[0])) || value.empty())
      return bad("\"" + plat::shown(tok) + "\" is not a letter followed by a value");
    for (char v : value) {
      if (!std::isalnum(static_cast<unsigned char>(v)))
        return bad("\"" + plat::shown(tok) + "\" has a stray character");
    }
    // A repeated letter overrides the earlier one: "A220 A240" ends with 0x240.
    if (letter == 'A') {
      // Four hex digits are the most that fit the 16-bit port.
      if (value.size() > 4) return bad("the port must be at most four hex digits");
      unsigned port = 0;
      for (char v : value) {
        if (!std::isxdigit(static_cast<unsigned char>(v))) return bad("the port must be hex");
        // For "220" the value grows 2, 34, 544, which is 0x220.
        port = port * 16 + (std::isdigit(static_cast<unsigned char>(v))
                                ? v - '0'
                                : std::tolower(static_cast<unsigned char>(v)) - 'a' + 10);
      }
      c.port = static_cast<std::uint16_t>(port);
      named = true;
    } else if (letter == 'I') {
      unsigned irq = 0;
      for (char v : value) {
        if (!std::isdigit(static_cast<unsigned char>(v)))
          return bad("the interrupt must be decimal");
        irq = irq * 10 + (v - '0');
        // Tested after each digit, so a long number is refused before it can overflow.
        if (irq > 15) return bad("the interrupt must be 0 to 15");
      }
      c.irq = static_cast<std::uint16_t>(irq);
      named = true;
    }
    any = true;
  }
  if (!any) return bad("it is empty");
  // "off", "no", "disabled" read as fields too (O, N, D): naming neither a
  // port nor a line, they name no card, and are not taken for the default.
  if (!named) return bad("it names no port (A) or interrupt line (I)");
  card = c;
  return true;
}

const std::vector<std::uint16_t>& probes() {
  return probed;
}

void reset() {
  // Comes first so that no voice outlives the driver state; it also clears CT_VOICE_STATUS.
  stop_playing();
  probed.clear();
  started = false;
  speaker = false;
  drv_error = ext_error = 0;
  CT_IO_ADDX = 0x220;
  CT_INT_NUM = 7;
}

}  // namespace sbkit

namespace {
const plat::ResetHook reset_hook(plat::Layer::Soundcard, &sbkit::reset);
}  // namespace
