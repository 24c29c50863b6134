// SPDX-License-Identifier: GPL-2.0-or-later
#include "soundcard/sbkit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "sound/voice.h"
#include "soundcard/private/voc.h"
#include "support/harness.h"

using testing_support::Harness;

namespace {

// The headless backend without its audio output.
class NoAudio : public plat::Backend {
 public:
  // Only a reference is kept, so the wrapped backend has to outlive this one.
  explicit NoAudio(plat::Backend& inner) : inner_(inner) {}
  int read_key() override { return inner_.read_key(); }
  bool key_waiting() override { return inner_.key_waiting(); }
  bool wait_key(int ms) override { return inner_.wait_key(ms); }
  void delay(int ms) override { inner_.delay(ms); }
  void elapse_us(int us) override { inner_.elapse_us(us); }
  std::uint32_t clock_ms() override { return inner_.clock_ms(); }
  void tone(int hz) override { inner_.tone(hz); }
  // The one answer that differs: the other calls go through to the wrapped backend, so a test sees
  // the lack of a mixer and nothing else.
  plat::AudioMixer* mixer() override { return nullptr; }

 private:
  plat::Backend& inner_;
};

class SoundCard : public ::testing::Test {
 protected:
  void TearDown() override {
    std::string error;
    sbkit::configure("A220 I7", error);
    voice::reset();
  }
  // A failed ASSERT here leaves only this helper; the test that called it goes on.
  void card(const std::string& setting) {
    std::string error;
    ASSERT_TRUE(sbkit::configure(setting, error)) << error;
  }
};

// INIT_VOC always probes six times, from 0x210 upwards in steps of 0x10. Once a port answers, the
// remaining probes stay on it: A240 gives 210, 220, 230 and then 240 three times. If none answers,
// CT_IO_ADDX is left at the last port tried, 0x260.
TEST_F(SoundCard, SixProbesAndThePortThatAnsweredFirstStays) {
  using Ports = std::vector<std::uint16_t>;
  struct Case {
    const char* setting;
    Ports probes;
    std::uint16_t port_left;
    bool found;
  };
  const Case cases[] = {
      {"A210 I7", {0x210, 0x210, 0x210, 0x210, 0x210, 0x210}, 0x210, true},
      {"A220 I7", {0x210, 0x220, 0x220, 0x220, 0x220, 0x220}, 0x220, true},
      {"A240 I5", {0x210, 0x220, 0x230, 0x240, 0x240, 0x240}, 0x240, true},
      {"A260 I2", {0x210, 0x220, 0x230, 0x240, 0x250, 0x260}, 0x260, true},
      {"A280 I7", {0x210, 0x220, 0x230, 0x240, 0x250, 0x260}, 0x260, false},
      {"none", {0x210, 0x220, 0x230, 0x240, 0x250, 0x260}, 0x260, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Harness h;
    card(c.setting);
    INIT_VOC();
    EXPECT_EQ(sbkit::probes(), c.probes);
    EXPECT_EQ(CT_IO_ADDX, c.port_left);
    EXPECT_EQ(SW_VOC, c.found);
  }
}

TEST_F(SoundCard, TheInterruptLineIsFoundOrTheCardStaysUnused) {
  struct Case {
    const char* setting;
    std::uint16_t line;
    bool found;
  };
  const Case cases[] = {{"A220 I5", 5, true},   {"A220 I3", 3, true}, {"A220 I2", 2, true},
                        {"A220 I10", 0, false}, {"A220", 7, true},    {"I5", 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Harness h;
    card(c.setting);
    INIT_VOC();
    EXPECT_EQ(CT_INT_NUM, c.line);
    EXPECT_EQ(SW_VOC, c.found);
  }
}

TEST_F(SoundCard, WithoutAudioOutputNoCardAnswers) {
  Harness h;
  NoAudio no_audio(h.backend());
  plat::install_backend(&no_audio);
  INIT_VOC();
  // no_audio is destroyed before the harness, so the harness's backend has to be back in place
  // before the test ends.
  plat::install_backend(&h.backend());
  EXPECT_FALSE(SW_VOC);
  // The ports are tried all the same; it is the answers that are missing.
  EXPECT_EQ(sbkit::probes().size(), 6u);
}

TEST_F(SoundCard, SettingsInTheCustomaryForm) {
  struct Case {
    const char* setting;
    bool ok;
  };
  // clang-format off
  const Case cases[] = {
      {"A220 I7", true},
      {"a240 i5 d1 h5 p330 t6", true},
      {"  A260   I2 ", true},
      {"NONE", true},
      {" none ", true},
      {"off", false},  // neither a port nor a line: no card named
      {"no", false},
      {"disabled", false},
      {"D1 H5", false},
      {"", false},
      {"   ", false},
      {"220", false},
      {"A2G0 I7", false},
      {"A12345", false},
      {"A220 I16", false},
      {"A220 Ix", false},
      {"A220 I", false},
      {"A220,I7", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string error;
    EXPECT_EQ(sbkit::configure(c.setting, error), c.ok);
    // A message is given exactly when the setting is refused.
    EXPECT_EQ(error.empty(), c.ok) << error;
  }
}

TEST_F(SoundCard, TheDriverRefusesWhatItCannotDo) {
  Harness h;
  EXPECT_EQ(CTVD_OUTPUT(5), voc::kNotStarted);  // before CTVD_INIT
  EXPECT_EQ(CTVD_DRV_ERROR(), voc::kNotStarted);

  // Port and line must both match the card. Each is set wrong once while the other is right or not
  // yet reached, and only the third CTVD_INIT succeeds.
  CT_IO_ADDX = 0x230;  // no card there
  EXPECT_EQ(CTVD_INIT(4), voc::kNoCard);
  CT_IO_ADDX = 0x220;
  CT_INT_NUM = 5;  // the card is on line 7
  EXPECT_EQ(CTVD_INIT(4), voc::kNoCard);
  CT_INT_NUM = 7;
  ASSERT_EQ(CTVD_INIT(4), 0);
  // A successful start clears the error that the refused calls left behind.
  EXPECT_EQ(CTVD_DRV_ERROR(), 0);

  EXPECT_EQ(CTVD_OUTPUT(17), voc::kReadFailed);  // a handle that is not open
  EXPECT_EQ(CTVD_DRV_ERROR(), voc::kReadFailed);
  EXPECT_EQ(CTVD_EXT_ERROR(), 6);

  CTVD_TERMINATE();
  // After CTVD_TERMINATE the driver refuses output just as it did before CTVD_INIT.
  EXPECT_EQ(CTVD_OUTPUT(5), voc::kNotStarted);
  EXPECT_EQ(CT_VOICE_STATUS.load(), 0);
}

}  // namespace
