// SPDX-License-Identifier: GPL-2.0-or-later
// The command line's forms, the pupil's name, and the settings files under
// the command line.
#include "app/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/settings.h"

namespace fs = std::filesystem;

namespace {

// Hands argument lists straight to the options parser, and real settings files to the loader, then
// checks the fields of the result or the text of the error. An empty result means a refusal, with
// the reason in the string passed by reference. The tests of the settings files first write them
// under a temporary folder, then load them with a lookup that takes the place of the process
// environment. Successive loads in a test share the error and problem fields, so these are checked
// before the next load.
TEST(Options, ValuesAreOptionsValuesNeverOptions) {
  std::string error;
  // A trace file named --seed asks for no seed, so no --headless is needed.
  auto o = app::parse_options({"--trace", "--seed"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->trace_file, "--seed");

  // The first '=' ends the option's name and later ones belong to the value, so --record=a=b.csv
  // gives the file name a=b.csv.
  o = app::parse_options({"--scale=3", "--record=a=b.csv", "--fullscreen=no", "--pupil=דנה"},
                         error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->scale, 3);
  EXPECT_EQ(o->record_file, "a=b.csv");
  EXPECT_FALSE(o->fullscreen);
  EXPECT_EQ(o->pupil, "דנה");

  // An empty value after '=' is an empty value, not the next argument.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"--record=", "--fullscreen"}, "option --record needs a file name"},
      {{"--fullscreen=maybe"}, "bad value for --fullscreen: 'maybe' (yes or no)"},
      {{"--seed", "1"}, "--seed needs --headless"},
      {{"--headless=no", "--keys", "x"}, "--keys needs --headless"},
      {{"--headless", "--keys", "x", "--keys-file", "k"}, "cannot be used together"},
      {{"--colour=red"}, "unknown option: --colour=red"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.says);
    EXPECT_FALSE(app::parse_options(r.args, error));
    EXPECT_NE(error.find(r.says), std::string::npos) << error;
  }
}

TEST(Options, PupilNames) {
  const struct {
    std::string name;
    const char* why;  // nullptr: taken
  } cases[] = {
      {"Dana", nullptr},
      {"דנה כהן", nullptr},
      {"Ана-Мария O'Neill", nullptr},
      {"ليلى", nullptr},
      {"李小龍", nullptr},
      {"😀", nullptr},
      {std::string(64, 'a'), nullptr},
      {[] {
         // The string constructor that repeats a char can't build this name, as the letter takes
         // two bytes in UTF-8.
         std::string s;
         for (int i = 0; i < 64; ++i) s += "א";
         return s;
       }(),
       nullptr},  // 64 characters in 128 bytes
      {std::string(65, 'a'), "at most 64 characters"},
      {"", "a name, not an empty one"},
      {"Dana\nLevi", "without control characters"},
      {"Dana\tLevi", "without control characters"},
      {"\x1b[31mDana", "without control characters"},
      {"Dana\x7f", "without control characters"},
      {"Dana\xc2\x85", "without control characters"},      // U+0085, a line end
      {"Dana\xe2\x80\xa8", "without control characters"},  // U+2028
      {"Dana\xff", "not UTF-8"},
      {"\xd7", "not UTF-8"},          // cut short
      {"\xc0\xae", "not UTF-8"},      // overlong
      {"\xed\xa0\x80", "not UTF-8"},  // a surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto o = app::parse_options({"--pupil", c.name}, error);
    if (!c.why) {
      ASSERT_TRUE(o) << error;
      EXPECT_EQ(o->pupil, c.name);
    } else {
      EXPECT_FALSE(o);
      // Searching backwards from position 0 can match only at the start, so this is a test of the
      // error's prefix.
      EXPECT_EQ(error.rfind("bad value for --pupil: '", 0), 0u) << error;
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
      // The error echoes the refused name, so a raw line feed in "Dana\nLevi" would break it into
      // two lines.
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
}

TEST(Options, KioskChords) {
  struct Chord {
    bool ctrl, alt, shift;
    char key;
  };
  const struct {
    const char* text;
    bool taken;
    Chord chord;
  } cases[] = {
      {"ctrl+alt+shift+q", true, {true, true, true, 'q'}},
      {"Shift+CTRL+K", true, {true, false, true, 'k'}},
      {"alt+ctrl+7", true, {true, true, false, '7'}},
      {"NONE", true, {false, false, false, 0}},
      {"ctrl+q", false, {}},          // one modifier: a child's press
      {"ctrl+alt+shift", false, {}},  // no key
      {"ctrl+alt+q+w", false, {}},    // two keys
      {"ctrl+ctrl+q", false, {}},     // a modifier twice
      {"ctrl+alt+f1", false, {}},     // not a letter or digit
      {"ctrl+alt+", false, {}},
      {"ctrl+alt+\xd7\xa9", false, {}},  // a Hebrew letter: keys go by place
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto o = app::parse_options({"--kiosk", std::string("--kiosk-chord=") + c.text}, error);
    if (!c.taken) {
      EXPECT_FALSE(o);
      EXPECT_EQ(error.rfind("bad value for --kiosk-chord: '", 0), 0u) << error;
      continue;
    }
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->kiosk_chord.ctrl, c.chord.ctrl);
    EXPECT_EQ(o->kiosk_chord.alt, c.chord.alt);
    EXPECT_EQ(o->kiosk_chord.shift, c.chord.shift);
    EXPECT_EQ(o->kiosk_chord.key, c.chord.key);
  }
  // Without the option, the chord the README and the guide name.
  std::string error;
  auto o = app::parse_options({"--kiosk"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->kiosk_chord.ctrl && o->kiosk_chord.alt && o->kiosk_chord.shift);
  EXPECT_EQ(o->kiosk_chord.key, 'q');
}

// The name is the part before the first comma, with outer spaces trimmed and '&' replaced by the
// capitalised login: "& Levi" with dana gives "Dana Levi". When nothing usable is left, the login
// stands in, and with no login either the result is empty.
TEST(Options, TheAccountsName) {
  const struct {
    const char* gecos;
    const char* login;
    const char* pupil;
  } cases[] = {
      {"Dana Levi,Room 4,,", "dana", "Dana Levi"},
      {"דנה לוי", "dana", "דנה לוי"},
      {"  Dana  ,x", "dana", "Dana"},
      {"& Levi", "dana", "Dana Levi"},
      {"", "dana", "dana"},
      {",,,", "dana", "dana"},
      {nullptr, "dana", "dana"},
      {"Dana\x01", "dana", "dana"},  // a name that is no pupil's name
      {"\xe9t\xe9", "ete", "ete"},   // Latin-1, not UTF-8
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.login);
    EXPECT_EQ(app::account_pupil(c.gecos, c.login), c.pupil);
  }
}

// Gives each test its own folder tree and a made-up environment, so the settings of the account
// running the tests play no part. XDG_CONFIG_HOME stays unset, which puts the user's file under
// home/.config.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char tmpl[] = "/tmp/geodrill-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    env_["HOME"] = (dir_ / "home").string();
    // The order matters: site is listed before vendor and so wins over it.
    env_["XDG_CONFIG_DIRS"] = (dir_ / "site").string() + ":" + (dir_ / "vendor").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Replaces any earlier file in that folder. The temporary stream closes at the end of its
  // statement, so the text is on disk before a load follows, and binary mode keeps the bytes as
  // given.
  void write(const std::string& where, const std::string& text) {
    const fs::path p = dir_ / where / "geodrill" / "geodrill.conf";
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string conf(const std::string& where) const {
    return (dir_ / where / "geodrill" / "geodrill.conf").string();
  }
  std::optional<app::Options> load(const std::vector<std::string>& args) {
    // A name absent from env_ yields nullptr, as getenv does for an unset variable. The pointer
    // returned otherwise belongs to the map's string and holds only until that entry changes.
    return app::load_options(
        args,
        [this](const char* name) -> const char* {
          auto it = env_.find(name);
          return it == env_.end() ? nullptr : it->second.c_str();
        },
        error_, problem_);
  }

  fs::path dir_;
  std::map<std::string, std::string> env_;
  std::string error_;
  app::OptionsProblem problem_;
};

TEST_F(Settings, TheUsersOverTheSystemsAndTheCommandLineOverBoth) {
  write("vendor",
        "display = cga\nscale = 2\nsound-card = A240 I5\nrecord = /srv/lab.csv\npupil = Lab\n");
  write("site", "\xEF\xBB\xBF# the school's\r\ndisplay = ega\r\n\r\nfullscreen = yes\r\n");
  write("home/.config",
        "  scale=4  \n# mine\nrecord = ~/geodrill/record.csv\npupil = \"דנה כהן\"\n");

  auto o = load({});
  ASSERT_TRUE(o) << error_;
  EXPECT_EQ(o->display, graph::Display::EGA);  // the first system folder over the second
  EXPECT_TRUE(o->fullscreen);
  EXPECT_EQ(o->scale, 4);  // the user's over both
  EXPECT_EQ(o->sound_card, "A240 I5");
  EXPECT_EQ(o->record_file, (dir_ / "home/geodrill/record.csv").string());
  EXPECT_EQ(o->pupil, "דנה כהן");

  o = load({"--scale", "1", "--fullscreen=no", "--record", "here.csv", "--pupil", "Noa"});
  ASSERT_TRUE(o) << error_;
  EXPECT_EQ(o->display, graph::Display::EGA);
  EXPECT_EQ(o->scale, 1);
  EXPECT_FALSE(o->fullscreen);
  EXPECT_EQ(o->record_file, "here.csv");
  EXPECT_EQ(o->pupil, "Noa");

  // The data folder, where XDG_DATA_HOME says or by default.
  write("home/.config", "record = $XDG_DATA_HOME/geodrill/r.csv\nvoices = ${XDG_DATA_HOME}\n");
  o = load({});
  ASSERT_TRUE(o) << error_;
  EXPECT_EQ(o->record_file, (dir_ / "home/.local/share/geodrill/r.csv").string());
  env_["XDG_DATA_HOME"] = "/data";
  o = load({});
  ASSERT_TRUE(o) << error_;
  EXPECT_EQ(o->record_file, "/data/geodrill/r.csv");
  EXPECT_EQ(o->voices_dir, "/data");

  // A headless run, --help and --version read no settings.
  write("home/.config", "scale = 99\n");
  for (const char* a : {"--headless", "--help", "--version"}) {
    o = load({a});
    ASSERT_TRUE(o) << a << ": " << error_;
    EXPECT_EQ(o->scale, 0) << a;
  }
}

// A lab's one account: the class's names in the settings, as a list or a
// file of names (whose `~` is the home folder), read when the run starts.
TEST_F(Settings, PupilsAreAListOrAFileOfNames) {
  write("home/.config", "pupils = דנה כהן, נועה\n");
  auto o = load({});
  ASSERT_TRUE(o) << error_;
  EXPECT_EQ(o->pupils, "דנה כהן, נועה");
  write("home/.config", "pupils = @~/class.txt\n");
  o = load({});
  ASSERT_TRUE(o) << error_;
  EXPECT_EQ(o->pupils, "@" + (dir_ / "home/class.txt").string());
  o = load({"--pupils", "Avi,Noa"});  // the command line over the settings
  ASSERT_TRUE(o) << error_;
  EXPECT_EQ(o->pupils, "Avi,Noa");
}

TEST_F(Settings, ABadLineIsSaidWithItsFileAndLine) {
  const struct {
    std::string text;
    int line;
    const char* says;
  } cases[] = {
      {"display = ega\nscale = 99\n", 2, "bad value for --scale: '99'"},
      {"# fine\n\ndisplay\n", 3, "expected name = value, not 'display'"},
      {"colour = red\n", 1, "unknown setting 'colour'"},
      {"--scale = 2\n", 1, "unknown setting '--scale'"},
      {"Scale = 2\n", 1, "unknown setting 'Scale'"},
      {"help = yes\n", 1, "help is no setting"},
      // A menu's drill that would show nothing.
      {"headless = yes\n", 1, "headless is no setting, only an option of the command line"},
      {"sound-card = off\n", 1, "names no port"},
      {"record =\n", 1, "option --record needs a file name"},
      {"pupil = a\x1b[2Jb\n", 1, "bad value for --pupil: 'a\\x1b[2Jb'"},
      {"pupils = , ,\n", 1, "bad value for --pupils: ', ,' (one name or more)"},
      {"pupils = @\n", 1, "(a file's name after @)"},
      {"fullscreen = sometimes\n", 1, "(yes or no)"},
      {"scale = 2\nseed = 7\n", 2, "seed needs headless"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    write("home/.config", c.text);
    EXPECT_FALSE(load({}));
    const std::string where = conf("home/.config") + " line " + std::to_string(c.line) + ": ";
    EXPECT_EQ(error_.rfind(where, 0), 0u) << error_;
    EXPECT_NE(error_.find(c.says), std::string::npos) << error_;
    EXPECT_EQ(problem_.file, conf("home/.config"));
    EXPECT_EQ(problem_.line, c.line);
  }
  // Up to 64 KiB is read (a comment of that size); a byte more is refused.
  const std::string big = "#" + std::string(64 * 1024 - 2, 'x') + "\n";
  write("home/.config", big);
  EXPECT_TRUE(load({})) << error_;
  write("home/.config", big + "\n");
  EXPECT_FALSE(load({}));
  EXPECT_NE(error_.find("is larger than 64 KiB"), std::string::npos) << error_;
  EXPECT_EQ(problem_.line, 0);
  // A settings file that cannot be read at all.
  fs::remove(conf("home/.config"));
  fs::create_directory(conf("home/.config"));
  EXPECT_FALSE(load({}));
  EXPECT_NE(error_.find("cannot read the settings file"), std::string::npos) << error_;
  EXPECT_EQ(problem_.line, 0);
  // The command line's own mistakes name no file.
  fs::remove(conf("home/.config"));
  EXPECT_FALSE(load({"--scale", "0"}));
  EXPECT_TRUE(problem_.file.empty());
}

}  // namespace
