// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/report.h"

#include <algorithm>

#include "report/html.h"
#include "report/records.h"
#include "report/summary.h"

namespace report {

ClassReport make_report(const std::vector<RecordFile>& files) {
  // In the order of their names, so the report is the same whichever order
  // the files were given in (the command's arguments, the page's choice).
  std::vector<const RecordFile*> order;
  order.reserve(files.size());
  for (const RecordFile& f : files) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(), [](const RecordFile* a, const RecordFile* b) {
    return name_less(a->name, b->name);
  });
  Records records;
  for (const RecordFile* f : order) read_record(f->name, f->text, records);
  drop_repeated_sessions(records);
  const ClassSummary summary = summarise(std::move(records));
  ClassReport out;
  out.html = render_html(summary);
  out.csv = render_class_csv(summary);
  out.pupils = static_cast<int>(summary.pupils.size());
  out.sessions = summary.sessions;
  for (const Records::Skipped& f : summary.not_records)
    out.problems.push_back(f.file +
                           (f.empty ? ": empty, skipped" : ": not a record file, skipped"));
  for (const auto& [file, n] : summary.skipped_rows)
    out.problems.push_back(file + ": " + std::to_string(n) +
                           (n == 1 ? " row does not parse" : " rows do not parse") + ", skipped");
  return out;
}

}  // namespace report
