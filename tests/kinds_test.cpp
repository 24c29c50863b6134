// SPDX-License-Identifier: GPL-2.0-or-later
#include "chapters/kinds.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/chapter_table.h"
#include "chapters/chapters.h"
#include "dos/graph.h"
#include "screen/screen.h"
#include "support/harness.h"

using testing_support::Harness;

namespace {

// Logical order of a UTF-8 text the trace gives in visual order: its code
// points reversed (the titles hold Hebrew words and spaces only).
std::string reversed(const std::string& s) {
  std::string out;
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    out += s.substr(start, end - start);
    end = start;
  }
  return out;
}

// The title the generator writes over its exercise, in logical order.
std::string title_of(app::Generator gen) {
  Harness h;  // no keys: the run ends at the answer's first key read
  h.run(gen);
  for (const auto& t : h.texts())
    if (t.y == 2 * TVY + 4 && t.x == GetMaxX() / 2) return reversed(t.text);
  return "";
}

TEST(KindName, EveryGeneratorHasOneDistinctInItsChapterAndNamedByItsTitle) {
  std::vector<std::string> walked;  // the generators, chapter by chapter
  for (int c = 1; c <= 9; ++c) {
    std::map<std::string, std::string> seen;  // name -> generator
    for (const app::Exercise& e : app::chapter(c).exercises) {
      const std::string name(chapters::kind_name(e.name));
      SCOPED_TRACE(std::string(e.name) + " " + name);
      ASSERT_FALSE(name.empty());
      auto [at, fresh] = seen.emplace(name, e.name);
      EXPECT_TRUE(fresh) << "the same name as " << at->second;
      // The first word is what the title asks for ("זוית" in "חשב את
      // הזוית הצמודה"): a name in visual order, or another generator's, fails.
      const std::string title = title_of(e.run);
      ASSERT_FALSE(title.empty());
      EXPECT_NE(title.find(name.substr(0, name.find(' '))), std::string::npos) << title;
      walked.emplace_back(e.name);
    }
  }
  // Every entry of the chapters' lists, the clock in both of its chapters.
#define ENTRY(generator, kind) #generator,
#define ENTRIES(list) list(ENTRY)
  const std::vector<std::string> listed = {GEODRILL_CHAPTERS(ENTRIES)};
#undef ENTRIES
#undef ENTRY
  EXPECT_EQ(walked, listed);
}

TEST(KindName, UnknownIdsHaveNone) {
  for (const char* id : {"", "QZ0", "QZ", "qz1", "QZ1 ", "QMG2", "סיכום"})
    EXPECT_TRUE(chapters::kind_name(id).empty()) << id;
  EXPECT_EQ(chapters::kind_name("QZ5"), "זוית בין מחוגי השעון");
}

}  // namespace
