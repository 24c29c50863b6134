// SPDX-License-Identifier: GPL-2.0-or-later
// The class report in the page (report.html): the page hands over each file
// it was given, then asks for the report, made by the same code as the
// command's.
#include <string>
#include <vector>

#include "report/report.h"

namespace {

std::vector<report::RecordFile>& files() {
  static std::vector<report::RecordFile> f;
  return f;
}

report::ClassReport& made() {
  static report::ClassReport r;
  return r;
}

}  // namespace

extern "C" {

void report_clear() {
  files().clear();
  made() = {};
}

// name: NUL-terminated UTF-8; data: the file's bytes.
void report_add(const char* name, const char* data, int size) {
  files().push_back({name, std::string(data, size > 0 ? static_cast<std::size_t>(size) : 0)});
}

int report_make() {
  made() = report::make_report(files());
  return made().pupils;
}

const char* report_html() {
  return made().html.data();
}
int report_html_size() {
  return static_cast<int>(made().html.size());
}
const char* report_csv() {
  return made().csv.data();
}
int report_csv_size() {
  return static_cast<int>(made().csv.size());
}
int report_sessions() {
  return made().sessions;
}
}
