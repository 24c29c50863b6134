// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "app/chapter_table.h"
#include "app/score_table.h"
#include "chapters/kinds.h"
#include "platform/drill_events.h"
#include "platform/grade.h"
#include "platform/output_file.h"
#include "platform/reset.h"
#include "platform/shown.h"
#include "record/csv.h"
#include "record/file.h"
#include "record/format.h"

namespace app::record {

namespace {

using ::record::Column;
using ::record::Layout;
using Fields = std::vector<std::string>;

std::string csv_row(const Fields& fields) {
  std::string out;
  ::record::append_row(out, fields);
  return out;
}

// A name that comes from outside the program (a pupil's, a host's) is kept
// as text: a spreadsheet would run one that starts like a formula.
std::string as_text(std::string s) {
  if (!s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos)
    s.insert(0, "'");
  return s;
}

// What kind of exercise a generator poses, in Hebrew; empty where unknown.
std::string kind_of(std::string_view generator) {
  return std::string(chapters::kind_name(generator));
}

// The machine the session ran on: its host name, or the browser in the page.
std::string machine_name() {
#ifdef __EMSCRIPTEN__
  return "דפדפן";
#else
  std::array<char, 256> buf{};
  if (::gethostname(buf.data(), buf.size() - 1) != 0) return "";
  return buf.data();
#endif
}

// When the session started, as both layouts write it.
struct Start {
  std::string iso;     // 2026-05-04T10:15:00+03:00
  std::string local;   // 2026-05-04 10:15:00, which a spreadsheet takes as a date
  std::string offset;  // +03:00
};

Start start_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char date[40];
  char zone[16];
  Start s;
  if (std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm) == 0 ||
      std::strftime(zone, sizeof zone, "%z", &tm) == 0)
    return s;
  s.offset = zone;
  if (s.offset.size() >= 5) s.offset.insert(s.offset.size() - 2, ":");  // +0300 -> +03:00
  s.local = date;
  s.iso = s.local;
  s.iso[10] = 'T';
  s.iso += s.offset;
  return s;
}

std::string errno_text(int e) {
  return std::strerror(e);
}

// The record's file: the checked output file, appended to in whole synced
// rows, and read back through its one descriptor (a lock taken on a file is
// dropped when any descriptor of it closes).
class RecordFile {
 public:
  explicit RecordFile(const std::string& path)
      : out_("record file", path, plat::OutputFile::Mode::Append, false) {}

  bool open(std::string& error) {
    if (!out_.open(error)) return false;
    struct stat st {};
    regular_ = ::fstat(out_.descriptor(), &st) == 0 && S_ISREG(st.st_mode);
    return true;
  }

  const std::string& path() const { return out_.path(); }
  bool regular() const { return regular_; }

  // Runs that share the file take turns: the whole file is locked for
  // writing (an fcntl lock, which network file systems honour too) from
  // reading it to the end of the rows written. A pipe or a device is not
  // locked.
  bool lock(int& err) { return set_lock(F_WRLCK, err); }
  void unlock() {
    int err = 0;
    set_lock(F_UNLCK, err);
  }

  ::record::ReadAt reader() const {
    return [fd = out_.descriptor()](std::uint64_t offset, char* buf, std::size_t n) -> long {
      for (;;) {
        const ssize_t k = ::pread(fd, buf, n, static_cast<off_t>(offset));
        if (k < 0 && errno == EINTR) continue;
        return static_cast<long>(k);
      }
    };
  }

  // The last byte of a regular file, or -1 for an empty one.
  int last_byte() const {
    struct stat st {};
    char c = 0;
    if (::fstat(out_.descriptor(), &st) != 0 || st.st_size <= 0 ||
        ::pread(out_.descriptor(), &c, 1, st.st_size - 1) != 1)
      return -1;
    return static_cast<unsigned char>(c);
  }

  // A file holding nothing but line ends starts again empty.
  void empty() {
    if (regular_ && ::ftruncate(out_.descriptor(), 0) != 0) {
      // The header then follows the line ends, and still reads.
    }
  }

  // Rows during the run: a failure is reported as every output's is.
  bool append(const std::string& rows, const std::vector<std::size_t>& ends) {
    return out_.append_rows(rows, ends);
  }
  // The header at start-up: a failure is the run's refusal to start.
  int append_unreported(const std::string& rows) {
    return out_.try_append_rows(rows, {rows.size()});
  }

  // Takes back a file this run made and could not start with.
  void remove_if_created() {
    struct stat ours {};
    struct stat named {};
    if (out_.created() && ::fstat(out_.descriptor(), &ours) == 0 &&
        ::stat(path().c_str(), &named) == 0 && ours.st_dev == named.st_dev &&
        ours.st_ino == named.st_ino)
      ::unlink(path().c_str());
  }

  bool close() { return out_.close(); }

 private:
  bool set_lock(short type, int& err) {
    if (!regular_) return true;
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    while (::fcntl(out_.descriptor(), F_SETLKW, &fl) != 0) {
      if (errno == EINTR) continue;
      // A file system without locks still takes the rows.
      if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return true;
      err = errno;
      return false;
    }
    return true;
  }

  plat::OutputFile out_;
  bool regular_ = false;
};

// Writes the rows of one session. The session's number is taken when its
// first rows are written, under the file's lock, one above the highest the
// file holds; every batch of rows is written whole under that lock and
// synced. A damaged last row (a power cut inside a quoted field, a bare CR)
// is closed first, so the rows that follow read as rows of their own.
//
// The rows are written on a thread of the writer's own, so the answer's
// verdict is never kept waiting for the disk; a row reaches it a moment
// after it is judged. The page has no threads and writes at once.
class Writer {
 public:
  Writer(std::unique_ptr<RecordFile> file, Layout layout)
      : file_(std::move(file)),
        layout_(layout),
        column_(*::record::position(layout, Column::Session)) {
#ifndef __EMSCRIPTEN__
    thread_ = std::thread([this] { loop(); });
#endif
  }
  ~Writer() {
    finish();
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  Writer(Writer&&) = delete;
  Writer& operator=(Writer&&) = delete;

  void push(Fields row) {
#ifdef __EMSCRIPTEN__
    std::vector<Fields> rows;
    rows.push_back(std::move(row));
    write_rows(rows);
#else
    {
      const std::lock_guard<std::mutex> hold(mu_);
      queue_.push_back(std::move(row));
    }
    cv_.notify_one();
#endif
  }

  // Every row pushed is written; the file is closed.
  void finish() {
#ifndef __EMSCRIPTEN__
    if (thread_.joinable()) {
      {
        const std::lock_guard<std::mutex> hold(mu_);
        stop_ = true;
      }
      cv_.notify_one();
      thread_.join();
    }
#endif
    if (!file_) return;
    file_->close();  // a failure is said and marked by the file itself
    file_.reset();
  }

 private:
#ifndef __EMSCRIPTEN__
  void loop() {
    std::vector<Fields> rows;
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(mu_);
        cv_.wait(hold, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopped, every row written
        rows.swap(queue_);
      }
      write_rows(rows);
      rows.clear();
    }
  }
#endif

  // A file that cannot be locked or read back fails as a write does: said
  // once and marked as every output's failure, the rest of the session left
  // out, so the file keeps whole rows only.
  void fail(int err) {
    failed_ = true;
    plat::report_output_failure("record file", file_->path(), err);
  }

  void write_rows(std::vector<Fields>& rows) {
    if (failed_ || rows.empty()) return;
    int err = 0;
    if (!file_->lock(err)) {
      fail(err);
      return;
    }
    std::string data;
    if (file_->regular() && (session_ == 0 || file_->last_byte() != '\n')) {
      const ::record::Tail tail = ::record::read_tail(file_->reader(), layout_);
      if (!tail.ok) {
        file_->unlock();
        fail(tail.err);
        return;
      }
      if (session_ == 0) session_ = tail.next_session;
      data = tail.closing;
    }
    if (session_ == 0) session_ = 1;  // a pipe or a device holds no earlier session
    const std::string number = std::to_string(session_);
    std::vector<std::size_t> ends;  // where each row ends in data
    for (Fields& row : rows) {
      if (row.size() > column_) row[column_] = number;
      data += csv_row(row);
      ends.push_back(data.size());
    }
    if (!file_->append(data, ends)) failed_ = true;
    file_->unlock();
  }

  std::unique_ptr<RecordFile> file_;
  Layout layout_;
  std::size_t column_;
  std::int64_t session_ = 0;  // 0 until the first rows are written
  bool failed_ = false;       // a row failed: the rest of the session is left out
#ifndef __EMSCRIPTEN__
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<Fields> queue_;
  bool stop_ = false;
  std::thread thread_;
#endif
};

class Recorder : public drill::Listener {
 public:
  Recorder(std::unique_ptr<RecordFile> file, Layout layout, const std::string& pupil)
      : writer_(std::move(file), layout),
        layout_(layout),
        start_(start_now()),
        pupil_(as_text(pupil)),
        machine_(::record::position(layout, Column::Machine) ? as_text(machine_name())
                                                             : std::string()) {}

  // The exercise on the screen, for its row if the run ends before its answer.
  void exercise_posed(const drill::ExercisePosed& e) override {
    pending_ = Pending{e.chapter, std::string(e.exercise), e.answer};
  }

  void answer_judged(const drill::AnswerJudged& a) override {
    // An answer whose exercise came before the record opened has no row.
    if (!pending_) return;
    pending_.reset();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(a.took_us) / 1e6);
    writer_.push(exercise_row(Pending{a.chapter, std::string(a.exercise), a.answer},
                              std::string(a.typed), a.right ? Result::Right : Result::Wrong,
                              seconds));
    // Counted here, as the row is made: the run may end before the drill's
    // own tally counts this answer (during the verdict's voice).
    if (a.chapter >= 1 && a.chapter < static_cast<int>(tally_.size())) {
      auto& t = tally_[static_cast<std::size_t>(a.chapter)];
      ++t.asked;
      if (a.right) ++t.right;
    }
  }

  // The summary follows the score table, or the run's end when the table
  // never came. It counts the record's own rows: the table's counts are
  // 16 bits, as the drill's always were, and a chapter whose count wrapped
  // is left out of the table.
  void scores_shown(const std::vector<ScoreRow>& /*rows*/) override { summary(); }

  void summary() {
    if (summary_written_) return;
    summary_written_ = true;
    for (const auto& r : counted()) writer_.push(summary_row(r));
  }

  std::vector<ScoreRow> counted() const {
    std::vector<ScoreRow> rows;
    for (std::size_t k = 1; k < tally_.size(); ++k) {
      const Count& t = tally_[k];
      if (t.asked > 0)
        rows.push_back({static_cast<int>(k), t.asked, t.right, grade::of(t.asked, t.right),
                        chapter_name(static_cast<int>(k))});
    }
    return rows;
  }

  // The exercise on the screen when the run ended has no answer.
  void unanswered() {
    if (!pending_) return;
    writer_.push(exercise_row(*pending_, "", Result::Unanswered, ""));
    pending_.reset();
  }

  void finish() { writer_.finish(); }

 private:
  enum class Result { Right, Wrong, Unanswered };
  struct Pending {
    int chapter;
    std::string exercise;
    std::int32_t answer;
  };
  struct Count {
    std::int32_t asked = 0;
    std::int32_t right = 0;
  };

  // What one row says: an exercise's (with its answer) or a chapter's summary.
  struct Facts {
    int chapter = 0;
    const Pending* exercise = nullptr;
    std::string typed;
    Result result = Result::Unanswered;
    std::string seconds;
    const ScoreRow* summary = nullptr;
  };

  std::string word(Result r) const {
    const ::record::Words w = ::record::words(layout_);
    switch (r) {
      case Result::Right:
        return std::string(w.right);
      case Result::Wrong:
        return std::string(w.wrong);
      case Result::Unanswered:
        break;
    }
    return std::string(w.unanswered);
  }

  // Every column's value for a row; the layout writes those it has. The
  // session's number is left empty here: the writer fills it in.
  std::string value(Column column, const Facts& f) const {
    const auto of_summary = [&](std::int32_t ScoreRow::*n) {
      return f.summary != nullptr ? std::to_string(f.summary->*n) : std::string();
    };
    switch (column) {
      case Column::Start:
        return ::record::words(layout_).start_with_offset ? start_.iso : start_.local;
      case Column::Offset:
        return start_.offset;
      case Column::Session:
        return "";
      case Column::Pupil:
        return pupil_;
      case Column::Machine:
        return machine_;
      case Column::Chapter:
        return std::to_string(f.chapter);
      case Column::ChapterName:
        return chapter_name(f.chapter);
      case Column::Exercise:
        return f.exercise != nullptr ? f.exercise->exercise
                                     : std::string(::record::words(layout_).summary);
      case Column::Kind:
        return f.exercise != nullptr ? kind_of(f.exercise->exercise) : std::string();
      case Column::Right:
        return f.exercise != nullptr ? std::to_string(f.exercise->answer) : std::string();
      case Column::Typed:
        return f.typed;
      case Column::Result:
        return f.exercise != nullptr ? word(f.result) : std::string();
      case Column::Seconds:
        return f.seconds;
      case Column::Asked:
        return of_summary(&ScoreRow::asked);
      case Column::RightCount:
        return of_summary(&ScoreRow::right);
      case Column::Grade:
        return of_summary(&ScoreRow::grade);
    }
    return "";
  }

  Fields row_of(const Facts& f) const {
    ::record::Values values;
    for (const auto& c : ::record::kColumns)
      values[static_cast<std::size_t>(c.column)] = value(c.column, f);
    return ::record::row(layout_, values);
  }

  Fields exercise_row(const Pending& p, const std::string& typed, Result result,
                      const std::string& seconds) const {
    Facts f;
    f.chapter = p.chapter;
    f.exercise = &p;
    f.typed = typed;
    f.result = result;
    f.seconds = seconds;
    return row_of(f);
  }

  Fields summary_row(const ScoreRow& r) const {
    Facts f;
    f.chapter = r.chapter;
    f.summary = &r;
    return row_of(f);
  }

  Writer writer_;
  Layout layout_;
  Start start_;
  std::string pupil_;
  std::string machine_;
  bool summary_written_ = false;
  std::optional<Pending> pending_;
  std::array<Count, 15> tally_{};
};

std::unique_ptr<Recorder> g_record;

// A record a run left open is dropped as it stands; a run closes its own
// (run.cpp), so this is for runs that never reached their end.
void reset() {
  if (!g_record) return;
  drill::unsubscribe(*g_record);
  g_record.reset();
}
const plat::ResetHook reset_hook(plat::Layer::App, &reset);

}  // namespace

bool open(const std::string& path, const std::string& pupil, std::string& error) {
  g_record.reset();
  auto file = std::make_unique<RecordFile>(path);
  if (!file->open(error)) return false;
  auto refuse = [&](std::string line) {
    error = std::move(line);
    file->remove_if_created();
    return false;
  };
  int err = 0;
  // A regular file with something in it must be a record already: its rows
  // are kept and appended to in its own layout. One holding nothing (or
  // nothing but line ends) becomes a record of the second layout.
  Layout layout = ::record::kNewest;
  bool needs_header = true;
  if (!file->lock(err))
    return refuse("cannot open the record file " + plat::shown(path) + ": " + errno_text(err));
  if (file->regular()) {
    using ::record::Head;
    const Head head = ::record::read_head(file->reader());
    switch (head.kind) {
      case Head::Kind::Unreadable:
        return refuse("cannot read the record file " + plat::shown(path) + ": " +
                      errno_text(head.err));
      case Head::Kind::NotRecord:
        return refuse(plat::shown(path) +
                      " is not a record file (its first row is not the record's header); "
                      "name a new file or an earlier record");
      case Head::Kind::Record:
        layout = head.layout;
        needs_header = false;
        break;
      case Head::Kind::Blank:
        file->empty();
        break;
    }
  }
  if (needs_header) {
    err = file->append_unreported(std::string(::record::kBom) + csv_row(::record::header(layout)));
    if (err != 0)
      return refuse("cannot write the record file " + plat::shown(path) + ": " + errno_text(err));
  }
  file->unlock();
  g_record = std::make_unique<Recorder>(std::move(file), layout, pupil);
  drill::subscribe(*g_record);
  return true;
}

void close() {
  if (!g_record) return;
  drill::unsubscribe(*g_record);
  g_record->unanswered();
  g_record->summary();
  g_record->finish();
  g_record.reset();
}

}  // namespace app::record
