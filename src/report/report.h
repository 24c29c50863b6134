// SPDX-License-Identifier: GPL-2.0-or-later
// The class report from the teacher's record files: the one entry point the
// command and the page share.
#pragma once

#include <string>
#include <vector>

#include "report/records.h"

namespace report {

struct RecordFile {
  std::string name;  // as the teacher knows it: its file name
  std::string text;  // its bytes
};

struct ClassReport {
  std::string html;
  std::string csv;  // the class table
  int pupils = 0;
  int sessions = 0;
  // One line for each thing the report says about the files (skipped,
  // merged, guessed): in English for the command's stderr, in Hebrew for
  // the page's status line.
  std::vector<std::string> problems;
  std::vector<std::string> notes;
};

// From what a Reader read.
ClassReport make_report(Records records);
// From whole files, in any order.
ClassReport make_report(const std::vector<RecordFile>& files);

}  // namespace report
