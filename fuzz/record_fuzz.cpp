// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds any bytes to the record reader as a record file: the header check,
// the whole-file pass for the next session, and the closing of a damaged
// last row, which must let a row appended after it read as a row of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "record/csv.h"
#include "record/file.h"
#include "record/format.h"

namespace {

using fuzz::check;

record::ReadAt over(const std::string& text) {
  return [&text](std::uint64_t offset, char* buf, std::size_t n) -> long {
    if (offset >= text.size()) return 0;
    const std::size_t k = std::min<std::size_t>(n, text.size() - offset);
    std::copy_n(text.data() + offset, k, buf);
    return static_cast<long>(k);
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using record::Layout;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const record::Head head = record::read_head(over(text));
  check(head.kind != record::Head::Kind::Unreadable);
  // Any file is read to its end, as a record of every layout.
  for (const Layout layout : record::kLayouts) {
    const record::Tail tail = record::read_tail(over(text), layout);
    check(tail.ok && tail.next_session >= 1 && tail.next_session <= 100000000);
    check(tail.closing.empty() || tail.closing == "\n" || tail.closing == "\r\n" ||
          tail.closing == "\"\r\n");
    const std::string more = text + tail.closing + "a,b,7,\"c,\"\"d\"\"\"\r\n";
    std::vector<std::string> last;
    record::CsvReader reader(record::over(more));
    for (std::vector<std::string> row; reader.next_row(row);) last = row;
    check(last == std::vector<std::string>{"a", "b", "7", "c,\"d\""});
    check(record::read_tail(over(more), layout).closing.empty());
    const std::int64_t next = record::read_tail(over(more), layout).next_session;
    // The row added says 7 in the third field: the session's in a layout
    // that has it there.
    const bool seven_is_a_session = record::position(layout, record::Column::Session) == 2;
    check(next >= tail.next_session && next >= (seven_is_a_session ? 8 : 1));
  }
  return 0;
}
