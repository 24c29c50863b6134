// SPDX-License-Identifier: GPL-2.0-or-later
// The pupil picker: its lists and names files, the screen's keys in a
// headless run, and the name each run's record rows carry.
#include "app/pupil_picker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "dos/text.h"
#include "platform/cp862.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

class PupilPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/geodrill-pupils-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // The session and pupil columns of every row of the record after the header.
  static std::vector<std::pair<std::string, std::string>> sessions(const fs::path& record) {
    std::ifstream f(record, std::ios::binary);
    std::vector<std::pair<std::string, std::string>> out;
    std::string line;
    std::getline(f, line);  // the header
    while (std::getline(f, line)) {
      std::vector<std::string> fields;
      std::stringstream s(line);
      for (std::string field; fields.size() < 4 && std::getline(s, field, ',');)
        fields.push_back(field);
      if (fields.size() == 4) out.emplace_back(fields[2], fields[3]);
    }
    return out;
  }

  fs::path dir_;
};

TEST_F(PupilPicker, ReadsAListAsThePageDoes) {
  struct Case {
    const char* text;
    std::vector<std::string> names;  // empty: refused
    const char* why;
  } cases[] = {
      {"דנה,נועה,Yossi", {"דנה", "נועה", "Yossi"}, ""},
      {" דנה כהן ,, נועה\t,דנה כהן,", {"דנה כהן", "נועה"}, ""},  // blanks, empties, a repeat
      {"Dana\r\nNoa\n\nDana,Avi", {"Dana", "Noa", "Avi"}, ""},   // a file's lines
      {" , ,", {}, "one name or more"},
      {"Dana,No\x01"
       "a",
       {},
       "the name 'No\\x01a': a name without control characters"},
      {"Dana,\xFF", {}, "not UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> names;
    std::string why;
    EXPECT_EQ(app::parse_pupil_list(c.text, names, why), !c.names.empty());
    if (c.names.empty())
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    else
      EXPECT_EQ(names, c.names);
  }
}

TEST_F(PupilPicker, ReadsANamesFile) {
  std::vector<std::string> names;
  std::string error;
  const std::string file = write("class.txt",
                                 "\xEF\xBB\xBF"
                                 "דנה כהן\r\nנועה, Avi\r\n\r\n");
  ASSERT_TRUE(app::load_pupils("@" + file, names, error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"דנה כהן", "נועה", "Avi"}));

  // `~` after the `@`, which no shell expands, is the home folder.
  const char* home = std::getenv("HOME");
  const std::string saved = home ? home : "";
  setenv("HOME", dir_.c_str(), 1);
  names.clear();
  const bool read = app::load_pupils("@~/class.txt", names, error);
  if (home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(names.size(), 3u);

  EXPECT_FALSE(app::load_pupils("@" + write("empty.txt", "\n\n"), names, error));
  EXPECT_NE(error.find("one name or more"), std::string::npos) << error;
  EXPECT_FALSE(app::load_pupils("@" + (dir_ / "none.txt").string(), names, error));
  EXPECT_NE(error.find("cannot read the names file"), std::string::npos) << error;
  EXPECT_FALSE(app::load_pupils("@" + dir_.string(), names, error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
  EXPECT_FALSE(app::load_pupils("@" + write("big.txt", std::string(std::size_t{65} * 1024, 'a')),
                                names, error));
  EXPECT_NE(error.find("larger than 64 KiB"), std::string::npos) << error;
}

// A name laid out on a right-to-left line and read back is the name again.
TEST_F(PupilPicker, LaysANameOutRightToLeft) {
  struct Case {
    std::string logical, stored;
  } cases[] = {
      {"דנה כהן", "ןהכ הנד"_t},
      {"Mary-Ann O", "Mary-Ann O"_t},
      {"אבי 2", "2 יבא"_t},
      {"נועה (Noa)", "(Noa) העונ"_t},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp862::from_logical_utf8(c.logical), c.stored) << c.logical;
    EXPECT_EQ(cp862::to_logical_utf8(c.stored), c.logical) << c.logical;
  }
  EXPECT_EQ(cp862::from_logical_utf8("Зоя"), "???");  // no Cyrillic in the font
}

// Before the title, the keys move over the names (right to left, seven
// rows a page) and Enter or Space picks one: the record's rows carry it.
TEST_F(PupilPicker, TheKeysPickTheNameOfTheRecordsRows) {
  std::string many;
  for (int i = 1; i <= 30; ++i) many += (i > 1 ? "," : "") + std::string("P") + std::to_string(i);
  struct Case {
    std::string names, keys, pupil;
  } cases[] = {
      {"דנה,נועה,אבי", "<Enter>", "דנה"},
      {"דנה,נועה,אבי", "<Left><Left><Space>", "אבי"},
      {"דנה,נועה,אבי", "<Right><Up><Left><Left><Left><Right><Enter>", "נועה"},
      {"דנה,נועה,אבי,שירה", "<Down><Down><Enter>", "שירה"},  // three a row: the next row's first
      {many, "<PgDn><Enter>", "P22"},                        // page two
      {many, "<End><PgUp><Down><Enter>", "P4"},
      {many, "<End><Home><Enter>", "P1"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const fs::path record = dir_ / ("r" + std::to_string(++n) + ".csv");
    const auto run =
        testing_support::run_cli({"--headless", "--pupils", c.names, "--record", record.string(),
                                  "--keys", c.keys + "x221<ans><Enter><Esc><Esc>x"});
    EXPECT_EQ(run.code, 0);
    const auto rows = sessions(record);
    ASSERT_EQ(rows.size(), 2u);  // the exercise and the chapter's summary
    for (const auto& r : rows) EXPECT_EQ(r.second, c.pupil);
  }
}

// A kiosk asks again before each run, and each run is a session of its own.
TEST_F(PupilPicker, AKioskAsksBeforeEachRun) {
  const fs::path record = dir_ / "lab" / "kiosk.csv";
  const std::string one = "x221<ans><Enter><Esc><Esc>x";
  const auto run = testing_support::run_cli({"--headless", "--kiosk", "--pupils", "Dana,Noa",
                                             "--record", record.string(), "--keys",
                                             "<Enter>" + one + "<Left><Enter>" + one});
  EXPECT_EQ(run.code, 3);  // the script ran out at the third picker
  using Rows = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(sessions(record), (Rows{{"1", "Dana"}, {"1", "Dana"}, {"2", "Noa"}, {"2", "Noa"}}));
  // The picker's title came first, and once a key read of the three
  // pickers: one, two (<Left><Enter>) and the one the script ended at.
  const auto texts = run.events("text");
  const std::string title = testing_support::utf8("?וישכע לגרתמ ימ"_t);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(testing_support::json_field(texts[0], "text"), title);
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [&](const std::string& t) {
                            return testing_support::json_field(t, "text") == title;
                          }),
            4);
}

TEST_F(PupilPicker, ANamesFileMustBeThereBeforeTheRun) {
  const fs::path record = dir_ / "r.csv";
  const auto run =
      testing_support::run_cli({"--headless", "--pupils", "@" + (dir_ / "none.txt").string(),
                                "--record", record.string(), "--keys", "<Enter>x22<Esc>x"});
  EXPECT_EQ(run.code, 2);
  EXPECT_FALSE(fs::exists(record));  // nothing written by a run that could not start
}

}  // namespace
