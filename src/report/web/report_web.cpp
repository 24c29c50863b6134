// SPDX-License-Identifier: GPL-2.0-or-later
// The class report in the page (report.html): the page hands over each file
// it was given, read at once so that only one file's bytes are held at a
// time, then asks for the report, made by the same code as the command's.
#include <memory>
#include <string>

#include "record/csv.h"
#include "report/records.h"
#include "report/report.h"

namespace {

std::unique_ptr<report::Reader>& reader() {
  static std::unique_ptr<report::Reader> r = std::make_unique<report::Reader>();
  return r;
}

report::ClassReport& made() {
  static report::ClassReport r;
  return r;
}

std::string& notes() {
  static std::string n;
  return n;
}

}  // namespace

extern "C" {

void report_clear() {
  reader() = std::make_unique<report::Reader>();
  made() = {};
  notes().clear();
}

// name: NUL-terminated UTF-8; data: the file's bytes, read before this returns.
void report_add(const char* name, const char* data, int size) {
  reader()->add(
      name, record::over(std::string_view(data, size > 0 ? static_cast<std::size_t>(size) : 0)));
}

int report_make() {
  made() = report::make_report(reader()->finish());
  reader() = std::make_unique<report::Reader>();
  notes().clear();
  for (const std::string& line : made().notes) notes() += line + "\n";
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
// What the report says at its top about the files, one line each.
const char* report_notes() {
  return notes().data();
}
int report_notes_size() {
  return static_cast<int>(notes().size());
}
}
