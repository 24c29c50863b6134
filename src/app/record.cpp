// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/chapter_table.h"
#include "app/score_table.h"
#include "platform/backend.h"
#include "platform/drill_events.h"
#include "platform/error_line.h"
#include "platform/reset.h"
#include "platform/shown.h"

namespace app::record {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

const std::vector<std::string>& header() {
  static const std::vector<std::string> kHeader = {
      "Session start", "Session", "Chapter", "Chapter name", "Exercise", "Correct answer",
      "Typed answer",  "Result",  "Seconds", "Asked",        "Right",    "Grade"};
  return kHeader;
}

// RFC 4180: a field with a comma, a quote or a line end is quoted, its
// quotes doubled.
std::string csv_field(std::string_view f) {
  if (f.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(f);
  std::string out = "\"";
  for (char c : f) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csv_row(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += csv_field(fields[i]);
  }
  return out + "\r\n";
}

// The rows of a CSV text, read as RFC 4180 (CRLF or LF line ends, so a file
// saved again by a spreadsheet still reads).
std::vector<std::vector<std::string>> csv_parse(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    any = true;
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      any = false;
    } else {
      field += c;
    }
  }
  if (any) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Now, as local ISO 8601 time with its offset: 2026-05-04T10:15:00+03:00.
std::string local_iso8601_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  if (std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm) == 0) return "";
  std::string s = buf;
  if (s.size() >= 5) s.insert(s.size() - 2, ":");  // +0300 -> +03:00
  return s;
}

std::string errno_text(int e) {
  return std::strerror(e);
}

bool write_all(int fd, std::string_view data, int& err) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  // A row answered must outlive a power cut. A pipe or a terminal cannot be
  // synced, and needs not be.
  if (::fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    err = errno;
    return false;
  }
  return true;
}

bool read_whole(const std::string& path, std::string& out, int& err) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return false;
  }
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

class Recorder : public drill::Listener {
 public:
  Recorder(std::string path, int fd, std::string session, bool needs_line_end)
      : path_(std::move(path)),
        fd_(fd),
        start_(local_iso8601_now()),
        session_(std::move(session)),
        needs_line_end_(needs_line_end) {}
  ~Recorder() override {
    if (fd_ >= 0) ::close(fd_);
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  Recorder(Recorder&&) = delete;
  Recorder& operator=(Recorder&&) = delete;

  // Writes one piece of the file; the first failure is said once, and the
  // rest of the session is then left out, so the file keeps whole rows only.
  bool put(std::string data) {
    if (failed_) return false;
    if (needs_line_end_) data.insert(0, "\r\n");
    const off_t before = ::lseek(fd_, 0, SEEK_END);
    int err = 0;
    if (write_all(fd_, data, err)) {
      needs_line_end_ = false;
      return true;
    }
    failed_ = true;
    // A piece of a row would join the next session's first row: take it back.
    if (before >= 0 && ::ftruncate(fd_, before) != 0) {
      // Not a regular file, or not ours to shorten: nothing more to do.
    }
    plat::say_error("cannot write the record file " + plat::shown(path_) + ": " + errno_text(err) +
                    "; the rest of this session is not recorded");
    return false;
  }

  void exercise_posed(const drill::ExercisePosed& e) override {
    pending_ = Pending{e.chapter, std::string(e.exercise), e.answer, plat::backend().program_us()};
  }

  void answer_judged(const drill::AnswerJudged& a) override {
    if (!pending_) return;
    const std::int64_t took_us = plat::backend().program_us() - pending_->shown_us;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(took_us) / 1e6);
    put(exercise_row(*pending_, std::string(a.typed), a.right ? "right" : "wrong", seconds));
    pending_.reset();
  }

  void scores_shown(const std::vector<ScoreRow>& rows) override { summary(rows); }

  void summary(const std::vector<ScoreRow>& rows) {
    if (summary_written_) return;
    summary_written_ = true;
    std::string data;
    for (const auto& r : rows) {
      data += csv_row({start_, session_, std::to_string(r.chapter), name_of(r.chapter), "summary",
                       "", "", "", "", std::to_string(r.asked), std::to_string(r.right),
                       std::to_string(r.grade)});
    }
    if (!data.empty()) put(data);
  }

  // The exercise on the screen when the run ended has no answer.
  void unanswered() {
    if (!pending_) return;
    put(exercise_row(*pending_, "", "unanswered", ""));
    pending_.reset();
  }

  bool finish() {
    int err = 0;
    const bool closed = ::close(fd_) == 0;
    if (!closed) err = errno;
    fd_ = -1;
    if (!closed && !failed_) {
      plat::say_error("cannot write the record file " + plat::shown(path_) + ": " +
                      errno_text(err));
      failed_ = true;
    }
    return !failed_;
  }

 private:
  struct Pending {
    int chapter;
    std::string exercise;
    std::int32_t answer;
    std::int64_t shown_us;
  };

  static std::string name_of(int chapter) { return chapter_name(chapter); }

  std::string exercise_row(const Pending& p, const std::string& typed, const char* result,
                           const std::string& seconds) const {
    return csv_row({start_, session_, std::to_string(p.chapter), name_of(p.chapter), p.exercise,
                    std::to_string(p.answer), typed, result, seconds, "", "", ""});
  }

  std::string path_;
  int fd_;
  std::string start_;
  std::string session_;
  bool needs_line_end_;
  bool failed_ = false;
  bool summary_written_ = false;
  std::optional<Pending> pending_;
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

bool open(const std::string& path, std::string& error) {
  g_record.reset();
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open the record file " + plat::shown(path) + ": " + errno_text(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = "cannot open the record file " + plat::shown(path) + ": " + errno_text(errno);
    ::close(fd);
    return false;
  }
  // A regular file with something in it must be a record already: its rows
  // are kept, and the session goes on from its highest number.
  int session = 1;
  bool needs_line_end = false;
  std::string start;  // what a new or empty file begins with
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    std::string text;
    int err = 0;
    if (!read_whole(path, text, err)) {
      error = "cannot read the record file " + plat::shown(path) + ": " + errno_text(err);
      ::close(fd);
      return false;
    }
    std::string_view body = text;
    const bool has_bom = body.substr(0, kBom.size()) == kBom;
    if (has_bom) body.remove_prefix(kBom.size());
    if (body.find_first_not_of("\r\n") == std::string_view::npos) {
      start = (has_bom ? "" : std::string(kBom)) + csv_row(header());
    } else {
      const auto rows = csv_parse(body);
      if (rows.empty() || rows.front() != header()) {
        error = plat::shown(path) +
                " is not a record file (its first row is not the record's header); "
                "name a new file or an earlier record";
        ::close(fd);
        return false;
      }
      for (std::size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].size() < 2) continue;
        const std::string& f = rows[r][1];
        if (f.empty() || f.size() > 8 || f.find_first_not_of("0123456789") != std::string::npos)
          continue;
        session = std::max(session, std::stoi(f) + 1);
      }
      needs_line_end = text.back() != '\n';
    }
  } else {
    start = std::string(kBom) + csv_row(header());
  }
  int err = 0;
  if (!start.empty() && !write_all(fd, start, err)) {
    error = "cannot write the record file " + plat::shown(path) + ": " + errno_text(err);
    if (::ftruncate(fd, st.st_size) != 0) {
      // Not a regular file: nothing to take back.
    }
    ::close(fd);
    return false;
  }
  g_record = std::make_unique<Recorder>(path, fd, std::to_string(session), needs_line_end);
  drill::subscribe(*g_record);
  return true;
}

bool close() {
  if (!g_record) return true;
  drill::unsubscribe(*g_record);
  g_record->unanswered();
  g_record->summary(score_rows());
  const bool ok = g_record->finish();
  g_record.reset();
  return ok;
}

}  // namespace app::record
