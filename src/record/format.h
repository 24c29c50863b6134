// SPDX-License-Identifier: GPL-2.0-or-later
// The teacher's record file: its columns and its layouts, in one table that
// the drill writes by (app/record.cpp) and the class report reads by
// (report/records.cpp).
//
// A layout is the set of columns a file was started with: its header row
// names them, and every row appended to the file later keeps them, however
// old the file. So a layout never changes once files exist in it. A new
// column comes with a new layout: a column of its own below, a name in the
// new layout's place of each row of kColumns, and the new layout's width in
// width(); new files are then started in kNewest. The static_assert below
// refuses a column added to a layout that files were already written in.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace record {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

// What a row can say. Each layout writes some of these, in this order.
enum class Column {
  Start,        // when the session started
  Offset,       // its UTC offset, +02:00
  Session,      // the session's number in its file
  Pupil,        // the pupil's name, as given
  Machine,      // the computer it ran on
  Chapter,      // 1..9
  ChapterName,  // as the menu names it
  Exercise,     // the generator's name; the summary word on a summary row
  Kind,         // what kind of exercise, in Hebrew
  Right,        // the right answer
  Typed,        // the digits typed
  Result,       // right, wrong or unanswered, in the layout's words
  Seconds,      // the time to the answer
  Asked,        // summary: exercises asked in the chapter
  RightCount,   // summary: of them answered right
  Grade,        // summary: the grade
};
inline constexpr std::size_t kColumnCount = 16;

enum class Layout { First, Second };
inline constexpr std::size_t kLayoutCount = 2;
inline constexpr std::array<Layout, kLayoutCount> kLayouts = {Layout::First, Layout::Second};
// The layout a new file is started in.
inline constexpr Layout kNewest = Layout::Second;

struct ColumnNames {
  Column column = Column::Start;
  // Its name in each layout's header, by layout; empty where that layout
  // has no such column.
  std::array<std::string_view, kLayoutCount> names;
};

// The one table of the record's columns.
inline constexpr std::array<ColumnNames, kColumnCount> kColumns = {{
    {Column::Start, {"Session start", "תאריך ושעה"}},
    {Column::Offset, {"", "אזור זמן"}},
    {Column::Session, {"Session", "מפגש"}},
    {Column::Pupil, {"", "תלמיד"}},
    {Column::Machine, {"", "מחשב"}},
    {Column::Chapter, {"Chapter", "פרק"}},
    {Column::ChapterName, {"Chapter name", "שם הפרק"}},
    {Column::Exercise, {"Exercise", "תרגיל"}},
    {Column::Kind, {"", "סוג התרגיל"}},
    {Column::Right, {"Correct answer", "תשובה נכונה"}},
    {Column::Typed, {"Typed answer", "תשובה שהוקלדה"}},
    {Column::Result, {"Result", "תוצאה"}},
    {Column::Seconds, {"Seconds", "שניות"}},
    {Column::Asked, {"Asked", "נשאלו"}},
    {Column::RightCount, {"Right", "נכונות"}},
    {Column::Grade, {"Grade", "ציון"}},
}};

// How many columns each layout had when its first files were written; these
// never change (see the top of this file).
constexpr std::size_t width(Layout layout) {
  switch (layout) {
    case Layout::First:
      return 12;
    case Layout::Second:
      return 16;
  }
  return 0;
}

constexpr std::size_t index_of(Layout layout) {
  return static_cast<std::size_t>(layout);
}

// Where a column stands in a layout's rows; nullopt where the layout has none.
constexpr std::optional<std::size_t> position(Layout layout, Column column) {
  std::size_t at = 0;
  for (const ColumnNames& c : kColumns) {
    const bool here = !c.names[index_of(layout)].empty();
    if (c.column == column) return here ? std::optional<std::size_t>(at) : std::nullopt;
    if (here) ++at;
  }
  return std::nullopt;
}

namespace detail {
constexpr bool table_in_order() {
  for (std::size_t i = 0; i < kColumns.size(); ++i)
    if (static_cast<std::size_t>(kColumns[i].column) != i) return false;
  return true;
}
constexpr bool layouts_in_order() {
  for (std::size_t i = 0; i < kLayouts.size(); ++i)
    if (static_cast<std::size_t>(kLayouts[i]) != i) return false;
  return true;
}
constexpr bool widths_kept() {
  for (const Layout l : kLayouts) {
    std::size_t n = 0;
    for (const ColumnNames& c : kColumns) n += c.names[index_of(l)].empty() ? 0 : 1;
    if (n != width(l)) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::table_in_order(), "kColumns lists every Column once, in the enum's order");
static_assert(detail::layouts_in_order(),
              "kLayouts lists every Layout once, in the enum's order (kLayoutCount of them)");
static_assert(detail::widths_kept(),
              "a layout's columns are fixed once files exist in it: a new column needs a new "
              "layout (see the top of record/format.h)");

// What a layout writes besides its columns.
struct Words {
  std::string_view right, wrong, unanswered;  // the Result column
  std::string_view summary;                   // the Exercise column of a summary row
  // The Start column: with its offset (2026-05-04T10:15:00+03:00), or
  // local (2026-05-04 10:15:00, which a spreadsheet takes as a date) when
  // the offset has a column of its own.
  bool start_with_offset;
};
constexpr Words words(Layout layout) {
  switch (layout) {
    case Layout::First:
      return {"right", "wrong", "unanswered", "summary", true};
    case Layout::Second:
      return {"נכון", "שגוי", "לא נענה", "סיכום", false};
  }
  return {};
}

// A layout's header row.
const std::vector<std::string>& header(Layout layout);

// One row of a layout from the values of every column (by Column); those
// the layout has no column for are left out.
using Values = std::array<std::string, kColumnCount>;
std::vector<std::string> row(Layout layout, const Values& values);

// The layout a header row names. Exact: the fields as the drill writes them.
// Saved again: as a spreadsheet
// may save the file again, spaces around a name and empty fields after the
// last allowed.
enum class Match { Exact, SavedAgain };
std::optional<Layout> layout_of(const std::vector<std::string>& header_row, Match match);

}  // namespace record
