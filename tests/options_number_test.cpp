// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "app/options.h"

namespace {

// --max-virtual-s takes a real number; it is read without std::from_chars,
// which the browser build's library lacks, and must accept what that would.
TEST(OptionsNumber, MaxVirtualSecondsReadsTheFormsFromCharsReads) {
  const struct {
    const char* text;
    double value;  // 0: refused
  } cases[] = {
      {"3600", 3600}, {"0.2", 0.2}, {"2.5e-1", 0.25}, {"1E3", 1000}, {".5", 0.5}, {"7.", 7},
      {"", 0},        {"+1", 0},    {" 1", 0},        {"1 ", 0},     {"1e", 0},   {"1,5", 0},
      {"abc", 0},     {"inf", 0},   {"nan", 0},       {"0", 0},      {"-1", 0},   {"0x10", 0},
  };
  for (const auto& c : cases) {
    std::string error;
    auto o = app::parse_options({"--headless", "--max-virtual-s", c.text}, error);
    if (c.value == 0) {
      EXPECT_FALSE(o) << "'" << c.text << "'";
      EXPECT_NE(error.find("--max-virtual-s"), std::string::npos) << c.text;
    } else {
      ASSERT_TRUE(o) << "'" << c.text << "': " << error;
      EXPECT_DOUBLE_EQ(o->max_virtual_s, c.value) << c.text;
    }
  }
}

}  // namespace
