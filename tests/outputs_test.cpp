// SPDX-License-Identifier: GPL-2.0-or-later
// The program at its edges, run as a user runs it: bad inputs, outputs that
// cannot be written (a full device, a file-size limit), outputs that would
// destroy an input, and what an error line may echo.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/shown.h"

namespace fs = std::filesystem;

namespace {

const std::string kKeys = "1 21<ans><Enter><Esc><Esc>x";

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

struct Result {
  int code = -1;
  std::string err;
};

// Exit code of a run that could not be set up here (no mount namespace).
constexpr int kNotHere = 77;

// Runs the program in dir with its stdout on `out` ("|closed": a pipe whose
// reader has gone), under a file-size limit when fsize is not 0, with a
// read-only file system on each of `read_only` (in a mount namespace of its
// own).
Result run_program(const std::vector<std::string>& args, const fs::path& dir, rlim_t fsize,
                   const std::string& out, const std::vector<std::string>& read_only = {}) {
  const fs::path err = dir / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    // A run that waits for ever fails the test (SIGALRM, 142) instead of
    // hanging it.
    alarm(60);
    // A window run that cannot start would show its box on a desktop the
    // test runs under; here there is none. Nor any settings file of the
    // machine's or the user's: the run is what its arguments say.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (dir / ".no-settings").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir / ".no-settings").c_str(), 1);
    if (!read_only.empty() && (unshare(CLONE_NEWNS) != 0 ||
                               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
      _exit(kNotHere);
    for (const std::string& ro : read_only)
      if (mount("none", ro.c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) _exit(kNotHere);
    if (fsize != 0) {
      const rlimit lim{fsize, fsize};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    int o = -1;
    if (out == "|closed") {
      int p[2];
      if (pipe(p) == 0) {
        close(p[0]);
        o = p[1];
      }
    } else {
      o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) _exit(126);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    std::string prog = GEODRILL_PROGRAM;
    argv.push_back(prog.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    _exit(127);
  }
  Result r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = slurp(err);
  fs::remove(err);
  return r;
}

enum class Left { Absent, Unchanged, Written };
struct After {
  std::string path;
  Left left;
  std::string tail = "";  // what a written file ends with, when given
};

struct Row {
  const char* what;
  std::vector<std::string> args;
  int code;
  std::string says;  // a piece of the error line
  // Files made first: "dir/" a directory, "|" a pipe, "->x" a symbolic and
  // "=>x" a hard link to x, "ro" an empty read-only file system, else the
  // content.
  std::vector<std::pair<std::string, std::string>> before = {};
  std::vector<After> after = {};
  rlim_t fsize = 0;
  std::string out = ".stdout";
};

void make(const fs::path& dir, const std::string& path, const std::string& content) {
  const fs::path p = dir / path;
  if (path.back() == '/' || content == "ro") {
    fs::create_directories(p);
  } else if (content == "|") {
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
  } else if (content.rfind("->", 0) == 0) {
    fs::create_symlink(content.substr(2), p);
  } else if (content.rfind("=>", 0) == 0) {
    fs::create_hard_link(dir / content.substr(2), p);
  } else {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
}

TEST(Outputs, BadInputsAndFailedWritesEachGetALineAndTheirCode) {
  const std::string exit5 = "{\"ev\":\"exit\",\"code\":5}\n";
  const std::vector<std::string> run = {"--headless", "--sound-card", "none", "--keys", kKeys};
  auto with = [&run](std::vector<std::string> more) {
    std::vector<std::string> a = run;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  // clang-format off
  const Row rows[] = {
      {"a whole run", with({"--trace", "t.jsonl", "--audio-out", "a.wav", "--shots", "shots"}), 0, "", {},
       {{"t.jsonl", Left::Written, "{\"ev\":\"exit\",\"code\":0}\n"}, {"a.wav", Left::Written},
        {"shots/shot-0001.png", Left::Written}}},
      // Outputs that cannot be written whole.
      {"the trace on a full device", with({"--trace", "/dev/full"}), 5,
       "cannot write the trace file /dev/full: No space left on device"},
      {"the trace past a file-size limit", with({"--trace", "t.jsonl"}), 5,
       "cannot write the trace file t.jsonl: File too large", {}, {{"t.jsonl", Left::Written}}, 2000},
      {"the WAV on a full device", with({"--audio-out", "/dev/full", "--trace", "t.jsonl"}), 5,
       "cannot write the audio file /dev/full: No space left on device", {},
       {{"t.jsonl", Left::Written, exit5}}},
      {"the WAV past a file-size limit", with({"--audio-out", "a.wav"}), 5,
       "cannot write the audio file a.wav: File too large", {}, {}, 100000},
      {"a WAV into a pipe", with({"--audio-out", "p"}), 2,
       "cannot write the audio file p: it is a pipe", {{"p", "|"}}},
      // A pipe that no program reads is refused at once: opening it would
      // wait for a reader, and no signal would end that wait.
      {"a record into a pipe nobody reads", with({"--record", "p"}), 2,
       "cannot write the record file p: it is a pipe that no program reads (start its reader first)",
       {{"p", "|"}}},
      {"a trace into a pipe nobody reads", with({"--trace", "p"}), 2,
       "cannot write the trace file p: it is a pipe that no program reads", {{"p", "|"}}},
      {"a record through a link to nothing", with({"--record", "r.csv"}), 2,
       "cannot write the record file r.csv: it is a symbolic link to gone/r.csv, which does not exist",
       {{"r.csv", "->gone/r.csv"}}, {{"gone", Left::Absent}}},
      {"a record in a folder not made yet", with({"--record", "records/class/r.csv"}), 0, "", {},
       {{"records/class/r.csv", Left::Written}}},
      {"a bad key script makes no record folder", {"--headless", "--keys", "<Bogus>", "--record", "new/r.csv"},
       2, "unknown key <Bogus>", {}, {{"new", Left::Absent}}},
      {"a record folder under a file", with({"--record", "f/new/r.csv"}), 2,
       "cannot write the record file f/new/r.csv: Not a directory", {{"f", "x"}}},
      {"a shot past a file-size limit", with({"--shots", "s"}), 5,
       "cannot write the shot s/shot-0001.png: File too large", {}, {}, 1000},
      {"the trace into a closed pipe", with({"--trace", "/dev/stdout"}), 5,
       "cannot write the trace file /dev/stdout: Broken pipe", {}, {}, 0, "|closed"},
      {"the trace on standard output", with({"--trace", "-"}), 0, "", {},
       {{".stdout", Left::Written, "{\"ev\":\"exit\",\"code\":0}\n"}, {"-", Left::Absent}}},
      {"the trace into a closed standard output", with({"--trace", "-"}), 5,
       "cannot write the trace file - (standard output): Broken pipe", {}, {{"-", Left::Absent}}, 0,
       "|closed"},
      {"--help into a closed pipe", {"--help"}, 5, "cannot write the help text: Broken pipe", {}, {}, 0,
       "|closed"},
      {"--help on a full stdout", {"--help"}, 5, "cannot write the help text", {}, {}, 0, "/dev/full"},
      {"--version on a full stdout", {"--version"}, 5, "cannot write the version", {}, {}, 0, "/dev/full"},
      // No input destroyed; nothing opened before every input was read.
      {"the key script as the trace", {"--headless", "--keys-file", "k", "--trace", "k"}, 2,
       "the trace file k is the key script k", {{"k", kKeys}}, {{"k", Left::Unchanged}}},
      {"a hard link to the key script as the WAV", {"--headless", "--keys-file", "k", "--audio-out", "l"}, 2,
       "is the key script k", {{"k", kKeys}, {"l", "=>k"}}, {{"k", Left::Unchanged}}},
      {"the key script as the record", {"--headless", "--keys-file", "k", "--record", "k"}, 2,
       "the record file k is the key script k", {{"k", kKeys}}, {{"k", Left::Unchanged}}},
      {"a voice file as the WAV", with({"--voices", "v", "--audio-out", "v/tov.voc"}), 2,
       "is the voice file", {{"v/tov.voc", "voice"}}, {{"v/tov.voc", Left::Unchanged}}},
      {"two outputs on one file", with({"--trace", "x", "--audio-out", "./x"}), 2,
       "the audio file ./x is also the trace file x", {}, {{"x", Left::Absent}}},
      {"the record as the trace", with({"--trace", "x", "--record", "x"}), 2,
       "the record file x is also the trace file x", {}, {{"x", Left::Absent}}},
      {"a missing key script keeps the old trace", {"--headless", "--keys-file", "missing", "--trace", "t.jsonl"}, 2,
       "cannot read the key script missing: No such file or directory", {{"t.jsonl", "old\n"}},
       {{"t.jsonl", Left::Unchanged}}},
      {"a bad key script keeps the old trace", {"--headless", "--keys", "<Bogus>", "--trace", "t.jsonl"}, 2,
       "unknown key <Bogus>", {{"t.jsonl", "old\n"}}, {{"t.jsonl", Left::Unchanged}}},
      {"a bad key script makes no record", {"--headless", "--keys", "<Bogus>", "--record", "r.csv"}, 2,
       "unknown key <Bogus>", {}, {{"r.csv", Left::Absent}}},
      {"the trace inside the shots directory", with({"--shots", "s", "--trace", "s/t.jsonl"}), 2,
       "is inside the shots directory s", {}, {{"s", Left::Absent}}},
      {"a shots directory holding other files", with({"--shots", "s"}), 2,
       "the shots directory s holds other files than shots (notes.txt)", {{"s/notes.txt", "mine"}},
       {{"s/notes.txt", Left::Unchanged}}},
      {"shots on a read-only file system", with({"--shots", "ro/s"}), 2,
       "cannot make the shots directory ro/s: Read-only file system", {{"ro", "ro"}}},
      {"a trace on a read-only file system", with({"--trace", "ro/t.jsonl"}), 2,
       "cannot write the trace file ro/t.jsonl: Read-only file system", {{"ro", "ro"}}},
      {"earlier shots make way", with({"--shots", "s"}), 0, "", {{"s/shot-0099.png", "old"}},
       {{"s/shot-0099.png", Left::Absent}, {"s/shot-0001.png", Left::Written}}},
      // Inputs that cannot be read, values out of range.
      {"a directory as the key script", {"--headless", "--keys-file", "."}, 2,
       "cannot read the key script .: Is a directory"},
      {"an unreadable key script", {"--headless", "--keys-file", "/proc/self/mem"}, 2,
       "cannot read the key script /proc/self/mem: Input/output error"},
      {"an endless key script", {"--headless", "--keys-file", "/dev/zero"}, 2,
       "the key script /dev/zero is larger than 16 MiB"},
      {"a file as the voice directory", {"--voices", "f"}, 2,
       "cannot read the voice directory f: Not a directory", {{"f", "x"}}},
      {"a missing voice directory", {"--voices", "nowhere"}, 2,
       "cannot read the voice directory nowhere: No such file or directory"},
      {"an empty trace name", with({"--trace", ""}), 2, "option --trace needs a file name"},
      {"a virtual time limit beyond the clock", with({"--max-virtual-s", "1e13"}), 2,
       "bad value for --max-virtual-s: '1e13'"},
      // What an error line echoes: control bytes escaped, long values cut.
      {"a terminal escape as the card", {"--sound-card", "\x1b]0;pwned\a"}, 2,
       "bad sound card setting \"\\x1b]0;pwned\\x07\""},
      {"a 100 kB value", {"--display", std::string(100000, 'a')}, 2,
       "'" + std::string(80, 'a') + "...' (vga, ega or cga)"},
      {"a NUL byte in a key script", {"--headless", "--keys-file", "k"}, 2,
       "a NUL byte in the key script at offset 1 is no key", {{"k", std::string("x\0x", 3)}}},
      {"binary bytes in a key script", {"--headless", "--keys-file", "k"}, 2,
       "unknown key <\\x1b[2J\\x9b\\x00> in key script", {{"k", std::string("ab<\x1b[2J\x9b\0>", 10)}}},
  };
  // clang-format on
  const fs::path base =
      fs::temp_directory_path() / ("geodrill-outputs-" + std::to_string(getpid()));
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path dir = base / std::to_string(++n);
    fs::create_directories(dir);
    for (const auto& [path, content] : row.before) make(dir, path, content);
    std::vector<std::string> read_only;
    for (const auto& [path, content] : row.before)
      if (content == "ro") read_only.push_back((dir / path).string());
    const Result r = run_program(row.args, dir, row.fsize, row.out, read_only);
    if (r.code == kNotHere && !read_only.empty()) {
      std::printf("skipped: %s (no read-only file system can be made here)\n", row.what);
      continue;
    }
    EXPECT_EQ(r.code, row.code) << r.err;
    if (!row.says.empty()) {
      EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
    }
    // A short line, no raw control byte, whatever the input.
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < r.err.size(); ++i) {
      const auto c = static_cast<unsigned char>(r.err[i]);
      EXPECT_TRUE(c >= 0x20 || c == '\n') << "raw byte " << int{c} << " in " << r.err;
      if (c == '\n') {
        EXPECT_LT(i - line_start, 300u) << r.err;
        line_start = i + 1;
      }
    }
    for (const After& a : row.after) {
      const fs::path p = dir / a.path;
      std::error_code ec;
      switch (a.left) {
        case Left::Absent:
          EXPECT_FALSE(fs::exists(p, ec)) << a.path;
          break;
        case Left::Unchanged:
          for (const auto& [path, content] : row.before) {
            if (path == a.path) {
              EXPECT_EQ(slurp(p), content) << a.path;
            }
          }
          break;
        case Left::Written: {
          const std::string got = slurp(p);
          EXPECT_FALSE(got.empty()) << a.path;
          if (!a.tail.empty() && got.size() >= a.tail.size()) {
            EXPECT_EQ(got.substr(got.size() - a.tail.size()), a.tail) << a.path;
          }
          break;
        }
      }
    }
  }
  fs::remove_all(base);
}

// --help names the guide where it is: installed, or in the source tree of a
// program run from its build tree; never a place where there is none.
TEST(Outputs, HelpNamesOnlyAGuideThatExists) {
  const fs::path dir = fs::temp_directory_path() / ("geodrill-help-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const Result r = run_program({"--help"}, dir, 0, ".stdout");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string text = slurp(dir / ".stdout");
  const std::string mark = "in Hebrew: ";
  const std::size_t at = text.find(mark);
  ASSERT_NE(at, std::string::npos) << text;
  const std::size_t from = at + mark.size();
  const std::string guide = text.substr(from, text.find('\n', from) - from);
  EXPECT_TRUE(fs::is_regular_file(guide)) << guide;
  fs::remove_all(dir);
}

TEST(Outputs, ValuesAreShownEscapedAndCut) {
  struct Case {
    std::string value, shown;
  } cases[] = {
      {"A220 I7", "A220 I7"},
      {"\x1b]0;pwned\a", "\\x1b]0;pwned\\x07"},
      {"a\tb\x7f", "a\\x09b\\x7f"},
      {"\x9b"
       "31m",
       "\\x9b31m"},  // a raw C1 byte
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},                    // the same, encoded in UTF-8
      {"שלום", "שלום"},                     // Hebrew passes
      {"\xd7", "\\xd7"},                    // a sequence cut short
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {std::string(81, 'x'), std::string(80, 'x') + "..."},
      {std::string(80, 'x'), std::string(80, 'x')},
      {std::string(79, 'x') + "שש", std::string(79, 'x') + "ש..."},  // cut between characters
  };
  for (const auto& c : cases) EXPECT_EQ(plat::shown(c.value), c.shown) << c.value;
}

}  // namespace
