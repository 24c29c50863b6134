// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/report.h"

#include "report/html.h"
#include "report/records.h"
#include "report/summary.h"

namespace report {

namespace {

std::string rows_text(std::int64_t n) {
  return std::to_string(n) + (n == 1 ? " row" : " rows");
}

// Which fields of the note count depends on its kind: count is a number of rows for some and of
// sessions for Copies and Joined. The switch has no default, so a Note::What added without a case
// here drops to the last return and shows as the bare file name.
std::string english(const Note& n) {
  const std::string& f = n.file;
  switch (n.what) {
    case Note::What::Unreadable:
      return f + ": cannot read" + (n.detail.empty() ? "" : " (" + n.detail + ")") + ", skipped";
    case Note::What::NotRegular:
      return f + ": not a regular file, skipped";
    case Note::What::Empty:
      return f + ": empty, skipped";
    case Note::What::NotRecord:
      return f + ": not a record file, skipped";
    case Note::What::Rows:
      // The parenthesis needs a known first line: with line at 0 the text ends at "skipped" and
      // detail is not shown.
      return f + ": " + rows_text(n.count) + (n.count == 1 ? " does" : " do") +
             " not parse, skipped" +
             (n.line > 0
                  ? " (the first on line " + std::to_string(n.line) + ": its " + n.detail + ")"
                  : "");
    case Note::What::Offset:
      return f + ": the time zone of " + rows_text(n.count) +
             " is not readable (a spreadsheet took it for a time of day); read without it";
    case Note::What::MonthFirst:
      return f + ": dates are month first (US style), read so";
    case Note::What::DayFirstGuess:
      return f + ": dates could be day or month first; read day first";
    case Note::What::MixedDates:
      return f + ": " + rows_text(n.count) + " with dates the other way round, skipped";
    case Note::What::Copies:
      return f + ": " + std::to_string(n.count) +
             (n.count == 1 ? " session is a copy" : " sessions are copies") + " of " + n.other +
             "'s, counted once";
    case Note::What::Joined:
      return f + " and " + n.other + ": " + std::to_string(n.count) +
             (n.count == 1 ? " session" : " sessions") + " split between them, joined";
    case Note::What::Overlap:
      return f + " and " + n.other + ": " + rows_text(n.count) +
             " in both parts of a joined session, counted twice";
    case Note::What::RowLimit:
      return f + ": reading stopped at " + rows_text(n.count) + ", the report's limit";
    case Note::What::SessionLimit:
      // In this note, line carries the limit on sessions, not a place in the file.
      return f + ": " + rows_text(n.count) + " of sessions past the report's limit of " +
             std::to_string(n.line) + " not read";
  }
  return f;
}

}  // namespace

// The records are moved into summarise, so all that follows reads the summary, notes included. A
// session that summarise passes over, with no answer and no score, counts in neither pupils nor
// sessions.
ClassReport make_report(Records records) {
  const ClassSummary summary = summarise(std::move(records));
  ClassReport out;
  out.html = render_html(summary);
  out.csv = render_class_csv(summary);
  out.pupils = static_cast<int>(summary.pupils.size());
  out.sessions = summary.sessions;
  for (const Note& n : summary.notes) out.problems.push_back(english(n));
  out.notes = note_lines(summary);
  return out;
}

ClassReport make_report(const std::vector<RecordFile>& files) {
  Reader reader;
  // One Reader takes all the files, so that copies and split sessions can be matched across them;
  // finish() does that matching and must come after the last add.
  for (const RecordFile& f : files) reader.add(f.name, ::record::over(f.text));
  return make_report(reader.finish());
}

}  // namespace report
