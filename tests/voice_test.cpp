// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/voice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/crt.h"
#include "dos/dosfile.h"
#include "platform/backend.h"
#include "sound/feedback.h"
#include "soundcard/private/voc.h"
#include "soundcard/sbkit.h"
#include "support/harness.h"
#include "support/voc_builder.h"

using testing_support::Harness;
using testing_support::json_field;
using testing_support::VocBuilder;
using Bytes = VocBuilder::Bytes;
namespace fs = std::filesystem;

namespace {

// 500 ms passes of an endless repeat, then 100 ms to end on (8000 Hz).
Bytes looping_voice() {
  // The end times expected in the key test below depend on these two lengths, so they have to
  // change together.
  return VocBuilder()
      .repeat(0xFFFF)
      .sound(8000, Bytes(4000, 0xC0))
      .end_repeat()
      .sound(8000, Bytes(800, 0x40))
      .terminator()
      .bytes();
}

// Gives each test its own directory with loop.voc in it. TearDown also resets the voice and
// dosfile state, which lives outside the fixture, so that one test's voice and files do not carry
// over to the next.
class Voice : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/geodrill-voice-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    write("loop.voc", looping_voice());
  }
  void TearDown() override {
    voice::reset();
    dosfile::reset();
    fs::remove_all(dir_);
  }
  // name may include a subdirectory, which must exist already. The stream is a temporary, so the
  // file is closed when the statement ends.
  void write(const std::string& name, const Bytes& b) {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // A fresh run with the card found, the voices looked up in dir_.
  std::unique_ptr<Harness> run_with_card(const std::string& keys) {
    auto h = std::make_unique<Harness>(keys);
    dosfile::set_search_dirs({dir_.string()});
    INIT_VOC();
    EXPECT_TRUE(SW_VOC);
    return h;
  }
  static std::vector<std::string> console(const Harness& h) {
    std::vector<std::string> out;
    for (const auto& l : h.events("console")) out.push_back(json_field(l, "text"));
    return out;
  }
  fs::path dir_;
};

TEST_F(Voice, KeysDuringAVoiceAndTheirLines) {
  const std::string stopped = "     Voice Stopped ....";
  struct Case {
    const char* keys;  // after a first key that starts the clock
    std::vector<std::string> lines;
    // Esc is due at 1100 and acts at 1300, which ends the voice. Enter acts at 1300 too, and the
    // 100 ms after the repeat bring the end to 1400. Tab first lets the third pass run out at
    // 1500, so the end is at 1600.
    int ends_from_ms, ends_to_ms;  // when OUTPUT_FILE returns, after the first key
  };
  // A key due at N is read at N and takes 200 ms of virtual time to read.
  const Case cases[] = {
      {"<at 1100><Esc>", {stopped}, 1300, 1310},
      {"<at 1100><Enter>", {"     Break-out takes place immediately ...."}, 1400, 1420},
      {"<at 1100><Tab>",
       {"     Break-out takes place after the current loop finishes ...."},
       1600,
       1620},
      {"<at 1100><Space><at 2000>x<at 100><Esc>",
       {"     Pause ....", "     Press any key to continue ....", stopped},
       3800,
       3810},
      {"<at 100><Up><at 100>q<at 100><Esc>", {stopped}, 900, 910},
  };
  // Each <at> counts from when the key before it was read. In the Space case the keys act at 1300,
  // 1300 + 2000 + 200 = 3500 and 3800. In the last case Up and q take 300 ms each and change
  // nothing, so Esc acts at 900.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto h = run_with_card(std::string("s") + c.keys + "z");
    // Takes the "s", so that t0 is the moment the first <at> counts from.
    ReadKey();
    const std::int64_t t0 = h->backend().now_us();
    auto end = h->run([] { OUTPUT_FILE("loop.voc"); });
    EXPECT_FALSE(end.has_value());
    const std::int64_t took_ms = (h->backend().now_us() - t0) / 1000;
    EXPECT_GE(took_ms, c.ends_from_ms);
    EXPECT_LE(took_ms, c.ends_to_ms);
    EXPECT_EQ(console(*h), c.lines);
    ASSERT_EQ(h->events("voice").size(), 1u);
    EXPECT_EQ(json_field(h->events("voice")[0], "file"), "loop.voc");
    EXPECT_EQ(CT_VOICE_STATUS.load(), 0);
    // The key after the voice is left for whoever reads next.
    EXPECT_EQ(ReadKey(), 'z');
  }
}

TEST_F(Voice, AVoiceNobodyStopsPlaysToItsEndAndTheDriverIsFree) {
  write("short.voc", VocBuilder().sound(8000, Bytes(2400, 0xC0)).terminator().bytes());
  auto h = run_with_card("s");
  ReadKey();
  const std::int64_t t0 = h->backend().now_us();
  OUTPUT_FILE("short.voc");
  const std::int64_t took_ms = (h->backend().now_us() - t0) / 1000;
  // 2400 samples at 8000 Hz last 300 ms.
  EXPECT_GE(took_ms, 300);
  EXPECT_LE(took_ms, 310);
  EXPECT_TRUE(console(*h).empty());
  OUTPUT_FILE("short.voc");  // the handle was closed and the driver is idle again
  EXPECT_TRUE(console(*h).empty());
}

TEST_F(Voice, AnEndlessRepeatNobodyLeavesEndsAtTheTimeLimit) {
  auto h = run_with_card("");
  backends::headless::Options o;
  o.max_virtual_s = 5;
  std::string error;
  auto short_lived = backends::headless::HeadlessBackend::create(o, error);
  ASSERT_TRUE(short_lived) << error;
  plat::install_backend(short_lived.get());
  auto end = h->run([] { OUTPUT_FILE("loop.voc"); });
  // install_backend() is given a bare pointer, and short_lived is destroyed before h because it
  // was declared later. The harness's own backend therefore has to be back in place before the
  // test ends.
  plat::install_backend(&h->backend());
  // run() gives a value when the code was cut off instead of returning. An empty result does not
  // compare equal to 4.
  EXPECT_EQ(end, 4);
  EXPECT_NE(CT_VOICE_STATUS & 0xFF, 0);  // the voice was still playing
}

TEST_F(Voice, DriverErrorsAndTheirLines) {
  Bytes truncated = VocBuilder().raw_block(1, 9000, {VocBuilder::tc(8000), 0, 0x80, 0x80}).bytes();
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::string> lines;
  };
  // An empty file is refused just like one with a wrong header. In the cut-short case no read
  // fails, the data merely runs out, so the DOS error is 0. The unknown codec is met only after 80
  // good samples, so that error comes up during playing and not on opening.
  const Case cases[] = {
      {"not a voice file", Bytes{'h', 'e', 'l', 'l', 'o'}, {"Driver error = 2"}},
      {"an empty file", Bytes{}, {"Driver error = 2"}},
      {"cut short", truncated, {"Driver error = 4", "DOS error = 0"}},
      {"an unknown codec",
       VocBuilder()
           .sound(8000, Bytes(80, 0xC0))
           .sound9(8000, 4, 1, 0x200, {1})
           .terminator()
           .bytes(),
       {"Driver error = 6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("bad.voc", c.file);
    auto h = run_with_card("");
    OUTPUT_FILE("bad.voc");
    EXPECT_EQ(console(*h), c.lines);
    EXPECT_EQ(CT_VOICE_STATUS.load(), 0);
  }
}

TEST_F(Voice, AMissingFileIsReportedAndTheToneEffectStillFollows) {
  auto h = run_with_card("");
  SWRM = '2';
  SWZL = '1';
  auto end = h->run([] {
    VCBD();
    BOMBSOUND();
  });
  EXPECT_FALSE(end.has_value());
  const auto& t = h->trace();
  auto at = [&](const std::string& ev) {
    for (std::size_t i = 0; i < t.size(); ++i)
      if (json_field(t[i], "ev") == ev) return static_cast<long>(i);
    return -1L;
  };
  EXPECT_EQ(console(*h), std::vector<std::string>{"Open taut.voc error ..."});
  // A missing "voice" event has index -1 and would pass the comparison below. A missing "tone"
  // fails its own.
  ASSERT_GE(at("voice"), 0);
  EXPECT_LT(at("voice"), at("console"));
  EXPECT_LT(at("console"), at("tone"));
}

TEST_F(Voice, WithoutTheCardNothingIsOpenedOrWritten) {
  // Built directly, because run_with_card() expects the card to be found.
  Harness h("");
  std::string error;
  ASSERT_TRUE(sbkit::configure("none", error));
  INIT_VOC();
  EXPECT_FALSE(SW_VOC);
  // There is no such file, so an attempt to open it would show up as an error line.
  OUTPUT_FILE("missing.voc");
  VOC_SHUTDOWN();
  EXPECT_TRUE(h.events("voice").empty());
  EXPECT_TRUE(h.events("console").empty());
  // Puts a card back for the tests that run after this one.
  ASSERT_TRUE(sbkit::configure("A220 I7", error));
}

TEST_F(Voice, OutputWhileAVoicePlaysIsRefusedAndShutdownStopsIt) {
  auto h = run_with_card("");
  bool err = true;
  std::uint16_t a = GETFILEHANDLE("loop.voc", err);
  ASSERT_FALSE(err);
  std::uint16_t b = GETFILEHANDLE("loop.voc", err);
  ASSERT_FALSE(err);
  EXPECT_NE(a, b);
  // Returns with the voice still playing, unlike OUTPUT_FILE, which waits for the end. That is
  // what lets the second output meet a busy driver.
  ASSERT_EQ(CTVD_OUTPUT(a), 0);
  EXPECT_NE(CT_VOICE_STATUS & 0xFF, 0);
  EXPECT_EQ(CTVD_OUTPUT(b), voc::kBusy);
  VOC_SHUTDOWN();
  EXPECT_EQ(CT_VOICE_STATUS.load(), 0);
  EXPECT_EQ(CTVD_OUTPUT(b), voc::kNotStarted);
  // Closed after the shutdown, so that the file is not taken from a voice still playing.
  CLOSEFILEHANDLE(a);
  CLOSEFILEHANDLE(b);
}

TEST_F(Voice, FileHandlesAndTheSearchDirectories) {
  fs::path second = dir_ / "installed";
  fs::create_directory(second);
  write("installed/only-here.voc", {1});
  write("installed/loop.voc", {2});
  write("Upper.VOC", {3});
  // A plain blocking open of a pipe for reading waits for a writer, which would hang the test.
  ASSERT_EQ(mkfifo((dir_ / "pipe.voc").c_str(), 0644), 0);
  dosfile::set_search_dirs({dir_.string(), second.string()});

  auto first_byte = [](std::uint16_t h) {
    std::uint8_t b = 0;
    int dos = 0;
    EXPECT_EQ(dosfile::read_at(h, 0, &b, 1, dos), 1);
    return b;
  };
  struct Case {
    std::string name;
    bool opens;
    std::uint8_t first;  // tells which file was opened
  };
  // The length 13 keeps the NUL and "junk" in the name; built from a plain C string it would stop
  // at the NUL. 'C' is the first byte of a voice file's header, so it marks the loop.voc that
  // SetUp wrote.
  const Case cases[] = {
      {"loop.voc", true, 'C'},                                // the first directory wins
      {"only-here.voc", true, 1},                             // then the next
      {"upper.voc", true, 3},                                 // letter case aside, as DOS names go
      {(dir_ / "installed" / "loop.voc").string(), true, 2},  // a path is taken as it is
      {std::string("loop.voc\0junk", 13), true, 'C'},         // DOS reads up to the NUL
      {"installed", false, 0},                                // not in a search directory as a file
      {"pipe.voc", false, 0},  // nobody writes it: refused, not waited on
      {"nosuch.voc", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the wrong answer, so the call has to set it on success and on failure.
    bool err = !c.opens;
    std::uint16_t h = GETFILEHANDLE(c.name, err);
    EXPECT_EQ(err, !c.opens);
    if (!c.opens) {
      EXPECT_EQ(h, 0);
      continue;
    }
    // DOS gives handles 0 to 4 to the standard devices, so files start at 5.
    EXPECT_GE(h, 5);
    EXPECT_EQ(first_byte(h), c.first);
    CLOSEFILEHANDLE(h);
    int dos = 0;
    std::uint8_t b = 0;
    EXPECT_EQ(dosfile::read_at(h, 0, &b, 1, dos), -1);
    EXPECT_EQ(dos, dosfile::kInvalidHandle);
  }
  CLOSEFILEHANDLE(0);  // closing what is not open is ignored
}

TEST_F(Voice, TheInstalledVoicesDecode) {
  const char* src = std::getenv("GEODRILL_SOURCE");
  fs::path voices =
      (src ? fs::path(src) : fs::path(__FILE__).parent_path().parent_path()) / "data" / "voices";
  for (const char* name : {"tov.voc", "gnehedar.voc", "gmezuyan.voc", "taut.voc"}) {
    SCOPED_TRACE(name);
    std::ifstream in(voices / name, std::ios::binary);
    ASSERT_TRUE(in) << (voices / name);
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    voc::MemorySource m(bytes);
    voc::Decoder dec(m);
    ASSERT_EQ(dec.open(), 0);
    std::int16_t buf[512];
    int rate = 0, peak = 0;
    std::size_t total = 0, k = 0;
    while ((k = dec.read(buf, 512, rate)) > 0) {
      // 1000000 / 90, the rate that a one-byte time constant of 166 stands for.
      EXPECT_EQ(rate, 11111);
      total += k;
      for (std::size_t i = 0; i < k; ++i) peak = std::max(peak, std::abs(static_cast<int>(buf[i])));
    }
    EXPECT_EQ(dec.error(), 0);
    // Multiplying before dividing keeps the whole-number arithmetic from turning 3 / 10 into 0.
    // The limits come to 3333 and 16666 samples.
    EXPECT_GT(total, 11111u * 3 / 10);  // a word: between 0.3 and 1.5 s
    EXPECT_LT(total, 11111u * 3 / 2);
    EXPECT_GT(peak, 20000);  // and loud
  }
}

}  // namespace
