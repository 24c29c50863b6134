// SPDX-License-Identifier: GPL-2.0-or-later
// Writes into DIR, for every layout of the record, a file holding what the
// drill starts such a file with (the byte-order mark and the header row):
// layout-1.csv, layout-2.csv, ... The page's reader is tested against them.
#include <cstdio>
#include <fstream>
#include <string>

#include "record/csv.h"
#include "record/format.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_headers DIR\n");
    return 2;
  }
  for (const record::Layout layout : record::kLayouts) {
    std::string text(record::kBom);
    record::append_row(text, record::header(layout));
    const std::string path =
        std::string(argv[1]) + "/layout-" + std::to_string(record::index_of(layout) + 1) + ".csv";
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
      std::fprintf(stderr, "record_headers: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
