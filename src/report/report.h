// SPDX-License-Identifier: GPL-2.0-or-later
// The class report from the teacher's record files: the one entry point the
// command and the page share.
#pragma once

#include <string>
#include <vector>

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
  // One line for each file or row that was not read, for the command's stderr.
  std::vector<std::string> problems;
};

ClassReport make_report(const std::vector<RecordFile>& files);

}  // namespace report
