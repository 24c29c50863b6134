// SPDX-License-Identifier: GPL-2.0-or-later
// Random keys through whole runs, checked against what the trace says must
// hold in any run: every verdict follows one exercise, a verdict is right
// exactly when the typed number is the answer, and the score table shows the
// verdicts counted per chapter.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/harness.h"

using testing_support::CliRun;
using testing_support::json_field;
using testing_support::run_cli;

namespace {

const std::string kGradesTitle = "םינויצ";

// Mostly answer keys, some of everything else a pupil's hands find.
std::string random_script(std::mt19937& rng) {
  static const char* const kKeys[] = {
      "1",           "2",      "3",       "4",       "5",       "6",     "7",     "8",
      "9",           "0",      "<Enter>", "<Enter>", "<Enter>", "<ans>", "<ans>", "<wrong>",
      "<Backspace>", "<Left>", "<Right>", "<Esc>",   "<Space>", "<Tab>", "<F1>",  "a",
  };
  auto pick = [&rng](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  std::string s = "x";
  // Voices and tones in one run of four each: the mixer renders every
  // virtual second, the costliest part of a run under the sanitizers.
  s += pick(4) == 0 ? '1' : '2';  // voices or none
  s += pick(4) == 0 ? '1' : '2';  // tones or none
  s += static_cast<char>('1' + pick(9));
  const std::uint32_t n = 20 + pick(40);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (pick(8) == 0) s += "<at " + std::to_string(pick(3000)) + ">";
    s += kKeys[pick(std::size(kKeys))];
  }
  // From wherever it stands, a run ends at the score table.
  return s + "<Enter><Esc><Enter><Esc><Enter><Esc>x";
}

std::int64_t typed_value(const std::string& typed) {
  std::int64_t v = 0;
  for (char c : typed) v = v * 10 + (c - '0');
  return v;
}

struct Tally {
  int answered = 0, right = 0;
};

// Checks one run; returns the verdicts it counted.
int check_run(const CliRun& r, const std::string& keys) {
  SCOPED_TRACE(keys);
  EXPECT_TRUE(r.code == 0 || r.code == 3) << "exit " << r.code;
  std::map<int, Tally> counted;
  bool pending = false;
  std::int64_t ans = 0;
  int chapter = 0, verdicts = 0;
  std::vector<std::string> table;  // texts after the grades title
  bool in_table = false;
  for (const auto& line : r.trace) {
    const std::string ev = json_field(line, "ev");
    if (ev == "exercise") {
      EXPECT_FALSE(pending) << "an exercise without a verdict before " << line;
      pending = true;
      ans = std::stoll(json_field(line, "ans"));
      chapter = std::stoi(json_field(line, "chapter"));
    } else if (ev == "verdict") {
      EXPECT_TRUE(pending) << "a verdict without its exercise: " << line;
      const std::string typed = json_field(line, "typed");
      EXPECT_LE(typed.size(), 7u) << line;
      EXPECT_EQ(typed.find_first_not_of("0123456789"), std::string::npos) << line;
      const bool right = json_field(line, "right") == "true";
      EXPECT_EQ(right, typed_value(typed) == ans) << line << " answer " << ans;
      pending = false;
      ++counted[chapter].answered;
      counted[chapter].right += right;
      ++verdicts;
    } else if (ev == "text") {
      const std::string text = json_field(line, "text");
      if (text == kGradesTitle) {
        EXPECT_FALSE(in_table) << "two score tables";
        in_table = true;
      } else if (in_table) {
        table.push_back(text);
      }
    }
  }
  if (r.code != 0) return verdicts;
  EXPECT_TRUE(in_table) << "a normal end without the score table";
  // Rows after the three heading rows: grade, answered, right, chapter name.
  static const std::regex kRow(R"(^ (\d+) +(\d+) +(\d+) )");
  std::vector<std::string> shown, expected;
  for (std::size_t i = 3; i < table.size(); ++i) {
    std::smatch m;
    if (std::regex_search(table[i], m, kRow))
      shown.push_back(m[1].str() + "/" + m[2].str() + "/" + m[3].str());
  }
  for (const auto& [ch, t] : counted)
    expected.push_back(std::to_string(100 * t.right / t.answered) + "/" +
                       std::to_string(t.answered) + "/" + std::to_string(t.right));
  EXPECT_EQ(shown, expected);
  return verdicts;
}

// Five shards of 50 seeds, so that ctest spreads them over the cores.
class Soak : public ::testing::TestWithParam<std::uint32_t> {};
constexpr std::uint32_t kSeedsPerShard = 50;

TEST_P(Soak, RandomKeysKeepTheTraceInvariants) {
  const char* src = std::getenv("GEODRILL_SOURCE");
  const std::filesystem::path voices =
      (src ? std::filesystem::path(src)
           : std::filesystem::path(__FILE__).parent_path().parent_path()) /
      "data" / "voices";
  int normal_ends = 0, verdicts = 0;
  const std::uint32_t first = GetParam() * kSeedsPerShard + 1;
  for (std::uint32_t seed = first; seed < first + kSeedsPerShard; ++seed) {
    std::mt19937 rng(seed);
    const std::string keys = random_script(rng);
    static const char* const kDisplays[] = {"vga", "ega", "cga"};
    CliRun r = run_cli({"--headless", "--seed", std::to_string(seed * 7919), "--display",
                        kDisplays[seed % 3], "--keys", keys, "--voices", voices.string()});
    verdicts += check_run(r, keys);
    normal_ends += r.code == 0;
    if (HasFailure()) break;  // one run's story is enough to read
  }
  // The invariants were exercised, not skipped.
  EXPECT_GT(normal_ends, static_cast<int>(kSeedsPerShard) / 2);
  EXPECT_GT(verdicts, static_cast<int>(kSeedsPerShard));
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Range<std::uint32_t>(0, 5));

}  // namespace
