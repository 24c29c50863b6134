// SPDX-License-Identifier: GPL-2.0-or-later
// geodrill-report: the class report from the teacher's record files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "record/format.h"
#include "report/report.h"

namespace {

constexpr const char* kUsage =
    "Usage: geodrill-report [--out FILE] [--csv FILE] RECORD.csv...\n"
    "Makes the class report from the record files geodrill writes: one HTML\n"
    "file, in Hebrew, that any browser opens offline and prints on A4.\n"
    "\n"
    "  --out FILE   the report (default report.html; - writes it to stdout)\n"
    "  --csv FILE   also the class table as CSV (pupils by chapters; - to stdout)\n"
    "  --help       this text; --version the version\n";

// A value shown in an error line: control bytes as \xNN, cut after 80.
std::string shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (out.size() >= 80) return out + "...";
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Whether a file's first bytes can begin a record: its header's first field
// in any layout, after a byte-order mark and perhaps a quote.
bool may_be_record(std::string_view head) {
  if (head.substr(0, record::kBom.size()) == record::kBom) head.remove_prefix(record::kBom.size());
  if (!head.empty() && head[0] == '"') head.remove_prefix(1);
  for (const record::Layout layout : record::kLayouts) {
    const std::string_view first = record::header(layout).front();
    if (head.substr(0, first.size()) == first.substr(0, head.size())) return true;
  }
  return false;
}

// The whole file, or only its first bytes when those cannot begin a record
// (a picture or a film given by mistake is not read through).
bool read_whole(const std::string& path, std::string& out, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    why = "is a directory";
    return false;
  }
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (!may_be_record(out)) break;
  }
  ::close(fd);
  return true;
}

// All of text to a descriptor; false and errno's text when a write fails.
bool write_all(int fd, const std::string& text, std::string& why) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// An output's name in a message: "-" is the standard output.
std::string named(const std::string& path) {
  return path == "-" ? "the standard output" : shown(path);
}

// Writes the whole text to a new file beside the target, then renames it
// over the target: a failed write leaves the old file as it was. "-" is
// the standard output.
bool write_whole(const std::string& path, const std::string& text, std::string& why) {
  if (path == "-") return write_all(STDOUT_FILENO, text, why);
  const std::string tmp = path + ".part";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!write_all(fd, text, why)) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

int bad(const std::string& line) {
  std::cerr << "geodrill-report: " << line << "\n";
  return 2;
}

// --help and --version on the standard output: a failed write is no success.
int print(const std::string& text, const char* what) {
  std::string why;
  if (write_all(STDOUT_FILENO, text, why)) return 0;
  std::cerr << "geodrill-report: cannot write the " << what << ": " << why << "\n";
  return 5;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that has gone (`--out - | head -c1`) makes a write fail, which
  // is said, instead of the signal ending the program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  std::string out_path = "report.html";
  std::string csv_path;
  std::vector<std::string> inputs;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (!options_end && (a == "--out" || a == "--csv")) {
      if (i + 1 >= argc) return bad(a + " needs a file name");
      (a == "--out" ? out_path : csv_path) = argv[++i];
      if ((a == "--out" ? out_path : csv_path).empty()) return bad(a + " needs a file name");
    } else if (!options_end && a == "--help") {
      return print(kUsage, "help text");
    } else if (!options_end && a == "--version") {
      return print("geodrill-report " GEODRILL_VERSION "\n", "version");
    } else if (!options_end && a == "--") {
      options_end = true;
    } else if (!options_end && a.size() > 1 && a[0] == '-') {
      return bad("unknown option " + shown(a) + " (--help lists them)");
    } else {
      inputs.push_back(a);
    }
  }
  if (inputs.empty()) return bad("no record files given (--help)");
  for (const std::string* o : {&out_path, &csv_path}) {
    if (o->empty() || *o == "-") continue;
    for (const std::string& in : inputs)
      if (same_file(*o, in)) return bad("the output " + shown(*o) + " is one of the record files");
  }
  if (!csv_path.empty() && csv_path == out_path) return bad("--out and --csv name the same file");

  std::vector<report::RecordFile> files;
  int unreadable = 0;
  for (const std::string& in : inputs) {
    report::RecordFile f{in, {}};
    std::string why;
    if (!read_whole(in, f.text, why)) {
      std::cerr << "geodrill-report: cannot read " << shown(in) << ": " << why << "; skipped\n";
      ++unreadable;
      continue;
    }
    files.push_back(std::move(f));
  }
  const report::ClassReport r = report::make_report(files);
  for (const std::string& p : r.problems) std::cerr << "geodrill-report: " << shown(p) << "\n";
  // Nothing read that makes a report: no empty one over an older.
  if (r.pupils == 0 && (unreadable > 0 || !r.problems.empty()))
    return bad("no session could be read from the record files; no report written");
  std::string why;
  if (!write_whole(out_path, r.html, why)) {
    std::cerr << "geodrill-report: cannot write " << named(out_path) << ": " << why << "\n";
    return 5;
  }
  if (!csv_path.empty() && !write_whole(csv_path, r.csv, why)) {
    std::cerr << "geodrill-report: cannot write " << named(csv_path) << ": " << why << "\n";
    return 5;
  }
  if (out_path != "-")
    std::cerr << "geodrill-report: " << r.pupils << (r.pupils == 1 ? " pupil, " : " pupils, ")
              << r.sessions << (r.sessions == 1 ? " session" : " sessions") << " from "
              << files.size() << (files.size() == 1 ? " file" : " files") << " in "
              << shown(out_path) << "\n";
  return 0;
}
