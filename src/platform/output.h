// SPDX-License-Identifier: GPL-2.0-or-later
// What a run reads and writes, and how its outputs fail.
//
// A run names every file it reads (inputs) and writes (outputs) in one
// RunFiles before it opens any output: check() refuses an output that is the
// same file as an input or as another output and one that cannot be
// created, all without touching a file; open_outputs() then creates them.
// An output is written whole or reported: its first failed write or close
// prints one line naming it, and the run ends with kOutputFailed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Exit code of a run whose outputs are not all whole.
constexpr int kOutputFailed = 5;

// Has an output of this run failed? The run goes on without that output,
// in the window as headless, and ends with kOutputFailed.
bool output_failed();
// Prints "geodrill: cannot write the <what> <path>: <reason of errnum>" and
// marks the run's outputs as failed.
void report_output_failure(std::string_view what, std::string_view path, int errnum);
// A fresh run: no output has failed.
void reset_output_failures();

class OutputFile {
 public:
  enum class Mode { Truncate, Append };
  OutputFile(std::string what, std::string path, Mode mode, bool needs_seek);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& what() const { return what_; }
  const std::string& path() const { return path_; }
  Mode mode() const { return mode_; }
  bool needs_seek() const { return needs_seek_; }

  // Creates (or truncates, or opens for appending) the file; false and a
  // one-line cause when it cannot.
  bool open(std::string& error);
  // Buffered; a failure is reported once and later writes are dropped.
  void write(std::string_view bytes);
  void write(const void* data, std::size_t n);
  // Writes at a byte offset (a header filled in at the end); the file must
  // be seekable.
  void write_at(std::uint64_t offset, const void* data, std::size_t n);
  // Writes what is buffered and closes; false if anything failed, ever.
  bool close();
  bool failed() const { return failed_; }

 private:
  void flush_buffer();
  void fail(int errnum);

  std::string what_, path_;
  Mode mode_;
  bool needs_seek_;
  int fd_ = -1;
  std::string buffer_;
  bool failed_ = false;
};

class RunFiles {
 public:
  // A file the run reads; no output may be the same file.
  void input(std::string what, std::string path);
  // A file the run writes; `what` names it in messages ("trace file").
  OutputFile& output(std::string what, std::string path,
                     OutputFile::Mode mode = OutputFile::Mode::Truncate, bool needs_seek = false);
  // A file that its own module opens and writes (the record, appended to):
  // checked with the outputs, opened by its owner once check() has passed.
  void external_output(std::string what, std::string path);
  // The shots directory: after open_outputs() it holds this run's shots
  // alone. Earlier shots (shot-NNNN.png) are removed; a directory holding
  // anything else is refused.
  void shots_dir(std::string path);

  // Every refusal, before any output is opened; changes nothing on disk.
  bool check(std::string& error) const;
  // Creates the shots directory (clearing earlier shots) and opens the files.
  bool open_outputs(std::string& error);
  // Closes every output but `last` (the trace, whose last line says how the
  // run ended); false if any of them failed.
  bool close_outputs(const OutputFile* last = nullptr);

 private:
  struct Input {
    std::string what, path;
  };
  std::vector<Input> inputs_;
  std::vector<std::unique_ptr<OutputFile>> outputs_;
  std::vector<std::unique_ptr<OutputFile>> externals_;  // never opened here
  std::string shots_dir_;
};

// Is this a shot's file name, shot-0001.png and on?
bool is_shot_name(std::string_view name);

// For a run that cannot unwind to its normal end (the display vanished
// under a library call): prints the line (if any), lets the run close its outputs
// through the installed closer, and ends the process with the exit code the
// closer returns.
using RunCloser = std::function<int(int code)>;
void set_run_closer(RunCloser closer);
[[noreturn]] void end_run_now(int code, std::string_view line);

}  // namespace plat
