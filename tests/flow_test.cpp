// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "sound/feedback.h"
#include "support/harness.h"

using testing_support::CliRun;
using testing_support::json_field;
using testing_support::run_cli;

namespace {

int count_text(const CliRun& r, const std::string& utf8) {
  int n = 0;
  for (const auto& l : r.events("text")) n += json_field(l, "text") == utf8;
  return n;
}

const std::string kSoundTitle = "לוק תריחב";
const std::string kToneTitle = "לילצב שומיש תריחב";
const std::string kMenuHead = "ךשמהל קרפה רפסמ תא שקה";
const std::string kGrades = "םינויצ";

TEST(Flow, EscapeOnTheTitleScreenStillAsksBothChoicesThenShowsEmptyGrades) {
  CliRun r = run_cli({"--headless", "--keys", "<Esc>21x"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(count_text(r, kSoundTitle), 1);
  EXPECT_EQ(count_text(r, kToneTitle), 1);
  EXPECT_EQ(count_text(r, kMenuHead), 0);  // no menu
  EXPECT_EQ(count_text(r, kGrades), 1);
  // Only the three heading rows follow the title, then the prompt on row 18.
  auto texts = r.events("text");
  std::size_t i = 0;
  while (json_field(texts[i], "text") != kGrades) ++i;
  ASSERT_EQ(texts.size() - i - 1, 4u);
  EXPECT_EQ(json_field(texts[i + 3], "text"), "====  ======== ======== =============");
  EXPECT_EQ(json_field(texts.back(), "y"), "468");
  EXPECT_EQ(json_field(r.trace.back(), "ev"), "exit");
  EXPECT_EQ(json_field(r.trace.back(), "code"), "0");
}

TEST(Flow, OptionScreenKeys) {
  struct Case {
    std::string keys;
    char swrm, swzl;
    int tone_screens;
  } cases[] = {
      {"x21<Esc>x", '3', '1', 1},                // '2': no voice
      {"x11<Esc>x", '2', '1', 1},                // '1': the sound card
      {"x<Enter>2<Esc>x", '2', '2', 1},          // any other key: the sound card too
      {"x<Esc>2<Esc>x", '2', '2', 1},            //   Escape included
      {"x2<Esc>3a<Enter>2<Esc>x", '3', '2', 5},  // the tone choice takes only 1 or 2
  };
  for (const auto& c : cases) {
    CliRun r = run_cli({"--headless", "--sound-card", "none", "--keys", c.keys});
    EXPECT_EQ(r.code, 0) << c.keys;
    EXPECT_EQ(SWRM, c.swrm) << c.keys;
    EXPECT_EQ(SWZL, c.swzl) << c.keys;
    EXPECT_EQ(count_text(r, kToneTitle), c.tone_screens) << c.keys;
  }
}

TEST(Flow, MenuRedrawsOnOtherKeysAndEndsOnEscape) {
  // '0', a letter, Enter and F1 (two codes: 0 then 59) redraw the menu.
  CliRun r = run_cli({"--headless", "--keys", "x210a<Enter><F1><Esc>x"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(count_text(r, kMenuHead), 6);
  EXPECT_EQ(count_text(r, kGrades), 1);
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Flow, FirstMenuDecorationIsTheSameInEveryRun) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("geodrill-flow-shots-" + std::to_string(getpid()));
  fs::remove_all(dir);
  std::string shots[2];
  const char* seeds[2] = {"1", "987654"};
  for (int k = 0; k < 2; ++k) {
    fs::path d = dir / seeds[k];
    CliRun r =
        run_cli({"--headless", "--seed", seeds[k], "--keys", "x21<Esc>x", "--shots", d.string()});
    ASSERT_EQ(r.code, 0);
    shots[k] = slurp(d / "shot-0004.png");  // title, sound, tone, menu
  }
  ASSERT_FALSE(shots[0].empty());
  EXPECT_EQ(shots[0], shots[1]);
  // The second menu of a run has new decoration.
  CliRun r = run_cli({"--headless", "--keys", "x21a<Esc>x", "--shots", (dir / "again").string()});
  EXPECT_NE(slurp(dir / "again" / "shot-0004.png"), slurp(dir / "again" / "shot-0005.png"));
  fs::remove_all(dir);
}

// A record's rows as "session chapter exercise" (the exercise's letters
// only), a summary row with "asked right grade" after it; by the header's
// names, in either of the record's layouts.
std::vector<std::string> record_sessions(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = csv.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // past the byte-order mark
  while (at < csv.size()) {
    std::size_t end = csv.find("\r\n", at);
    if (end == std::string::npos) end = csv.size();
    std::vector<std::string> fields(1);
    for (std::size_t i = at; i < end; ++i) {
      if (csv[i] == ',')
        fields.emplace_back();
      else
        fields.back() += csv[i];
    }
    rows.push_back(fields);
    at = end + 2;
  }
  if (rows.empty()) return {};
  auto column = [&](const char* first, const char* second) {
    for (std::size_t i = 0; i < rows[0].size(); ++i)
      if (rows[0][i] == first || rows[0][i] == second) return i;
    ADD_FAILURE() << "no column " << first;
    return std::size_t{0};
  };
  const std::size_t session = column("Session", "מפגש"), chapter = column("Chapter", "פרק"),
                    exercise = column("Exercise", "תרגיל"), asked = column("Asked", "נשאלו"),
                    right = column("Right", "נכונות"), grade = column("Grade", "ציון");
  std::vector<std::string> out;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& f = rows[r];
    if (f.size() != rows[0].size()) {
      ADD_FAILURE() << "row " << r << " has " << f.size() << " fields";
      continue;
    }
    const bool summary = f[exercise] == "summary" || f[exercise] == "סיכום";
    std::string line = f[session] + " " + f[chapter] + " ";
    if (summary)
      line += "summary " + f[asked] + " " + f[right] + " " + f[grade];
    else
      line += f[exercise].substr(0, f[exercise].find_first_of("0123456789"));
    out.push_back(line);
  }
  return out;
}

// The lab's kiosk: the key after the grades brings the title again, as a
// new program start would show it, and each run is a session of its own in
// the record; the run ends only from inside a wait (here the script's end).
TEST(Flow, KioskEndStartsANewRunFromTheTitleEachANewSession) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("geodrill-flow-kiosk-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string keys =
      "x211<Enter><Esc><Esc>x"
      "x214<ans><Enter><Esc><Esc>x";
  for (const bool kiosk : {false, true}) {
    const fs::path record = dir / (kiosk ? "kiosk.csv" : "plain.csv");
    const fs::path shots = dir / (kiosk ? "kiosk" : "plain");
    std::vector<std::string> args = {"--headless",    "--keys",  keys,          "--record",
                                     record.string(), "--shots", shots.string()};
    if (kiosk) args.push_back("--kiosk");
    CliRun r = run_cli(args);
    const std::string csv = slurp(record);
    if (!kiosk) {
      EXPECT_EQ(r.code, 0);  // the rest of the script is never read
      EXPECT_EQ(count_text(r, kSoundTitle), 1);
      EXPECT_EQ(record_sessions(csv), (std::vector<std::string>{"1 1 QZ", "1 1 summary 1 0 0"}))
          << csv;
      continue;
    }
    EXPECT_EQ(r.code, 3);  // the third run's title ran the script out
    EXPECT_EQ(count_text(r, kSoundTitle), 2);
    EXPECT_EQ(count_text(r, kGrades), 2);
    // Session 1 in chapter 1, wrong; session 2 in chapter 4, right; each
    // with its summary, and no third.
    EXPECT_EQ(record_sessions(csv), (std::vector<std::string>{"1 1 QZ", "1 1 summary 1 0 0",
                                                              "2 4 QR", "2 4 summary 1 1 100"}))
        << csv;
    // Run 1 reads eight keys (title, sound, tone, menu, answer, verdict,
    // menu, grades); run 2 shows its title and its first menu as run 1 did.
    const std::string title = slurp(shots / "shot-0001.png");
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, slurp(shots / "shot-0009.png"));
    EXPECT_EQ(slurp(shots / "shot-0004.png"), slurp(shots / "shot-0012.png"));
  }
  fs::remove_all(dir);
}

TEST(Flow, RunEndsAndTheirExitCodes) {
  EXPECT_EQ(run_cli({"--headless", "--keys", "x2"}).code, 3);  // script used up
  EXPECT_EQ(run_cli({"--headless", "--keys", "x21<Esc>x", "--max-virtual-s", "0.2"}).code, 4);
  EXPECT_EQ(run_cli({"--bogus"}).code, 2);
  EXPECT_EQ(run_cli({"--display", "hercules"}).code, 2);
  EXPECT_EQ(run_cli({"--headless", "--keys", "<Bogus>"}).code, 2);
  EXPECT_EQ(run_cli({"--scale", "0"}).code, 2);
  EXPECT_EQ(run_cli({"--keys", "x"}).code, 2);  // needs --headless
  EXPECT_EQ(run_cli({"--version"}).code, 0);
  EXPECT_EQ(run_cli({"--help"}).code, 0);
}

TEST(Flow, CgaAndEgaRunsUseTheirLayouts) {
  CliRun cga = run_cli({"--headless", "--display", "cga", "--keys", "x21<Esc>x"});
  EXPECT_EQ(cga.code, 0);
  // Menu row 5 in the CGA layout: 5 x (9 + 2) = 55, no decoration blocks.
  bool found = false;
  for (const auto& l : cga.events("text"))
    if (json_field(l, "text") == kMenuHead) {
      found = true;
      EXPECT_EQ(json_field(l, "y"), "55");
      EXPECT_EQ(json_field(l, "size"), "1");
    }
  EXPECT_TRUE(found);
  CliRun ega = run_cli({"--headless", "--display", "ega", "--keys", "x21<Esc>x"});
  EXPECT_EQ(ega.code, 0);
  for (const auto& l : ega.events("text")) {
    if (json_field(l, "text") == kMenuHead) {
      EXPECT_EQ(json_field(l, "y"), "105");
    }
  }
}

}  // namespace
