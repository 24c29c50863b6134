// SPDX-License-Identifier: GPL-2.0-or-later
// The checked output file: written whole or reported. Its first failed
// write or close says one line naming it (error_line.h), later writes are
// dropped, the run goes on without it and ends with kOutputFailed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Exit code of a run whose outputs are not all whole.
constexpr int kOutputFailed = 5;

// Has an output of this run failed? The run goes on without that output,
// in the window as headless, and ends with kOutputFailed.
bool output_failed();
// Says "cannot write the <what> <path>: <reason of errnum>" and marks the
// run's outputs as failed.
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
  OutputFile(OutputFile&&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;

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

}  // namespace plat
