// SPDX-License-Identifier: GPL-2.0-or-later
// The checked output file: written whole or reported. Its first failed
// write or close says one line naming it (error_line.h), later writes are
// dropped, the run goes on without it and ends with kOutputFailed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_code.h"

namespace plat {

// Has an output of this run failed? The run goes on without that output,
// in the window as headless, and ends with kOutputFailed.
bool output_failed();
// Says "cannot write the <what> <path>: <reason of errnum>" and marks the
// run's outputs as failed.
void report_output_failure(std::string_view what, std::string_view path, int errnum);
// Marks the run's outputs as failed, for a failure its owner said in a line
// of its own (a record that cannot be opened again).
void mark_output_failed();
// A fresh run: no output has failed.
void reset_output_failures();

// Opens a file for writing (open(2)'s flags and mode) without waiting: a
// pipe that no program reads is refused at once (ENXIO) instead of waiting
// for a reader, a wait that no signal would end, as the run's handlers
// restart what they interrupt. The descriptor returned blocks as usual; -1
// and errno when it cannot be opened.
int open_without_waiting(const std::string& path, int flags, unsigned mode);
// Why an output could not be opened, for "cannot write the <what> <path>: ...":
// a pipe that no program reads, a symbolic link to nothing, else errno's text.
std::string open_failure(const std::string& path, int errnum);
// Is `path` a symbolic link to nothing? `target` gets what it names.
bool dangling_link(const std::string& path, std::string& target);

class OutputFile {
 public:
  enum class Mode { Truncate, Append };
  // With `dash_is_stdout`, the path "-" means the standard output, as it
  // does to most Unix tools.
  OutputFile(std::string what, std::string path, Mode mode, bool needs_seek,
             bool dash_is_stdout = false);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  OutputFile(OutputFile&&) = delete;
  OutputFile& operator=(OutputFile&&) = delete;

  const std::string& what() const { return what_; }
  const std::string& path() const { return path_; }
  // The standard output, not a file of that name?
  bool is_stdout() const { return stdout_; }
  // The path as messages name it ("- (standard output)").
  const std::string& label() const { return label_; }
  Mode mode() const { return mode_; }
  bool needs_seek() const { return needs_seek_; }

  // Creates (or truncates, or opens for appending) the file; false and a
  // one-line cause when it cannot. For appending, a regular file is opened
  // for reading too, so that its owner can read back what it holds.
  bool open(std::string& error);
  // Did open() make the file?
  bool created() const { return created_; }
  // The open descriptor (-1 when closed), for an owner that reads the file
  // back or locks it; writes go through the calls below.
  int descriptor() const { return fd_; }
  // Buffered; a failure is reported once and later writes are dropped.
  void write(std::string_view bytes);
  void write(const void* data, std::size_t n);
  // Writes at a byte offset (a header filled in at the end); the file must
  // be seekable.
  void write_at(std::uint64_t offset, const void* data, std::size_t n);
  // Rows, for a file that must keep whole rows only (the record): appends
  // `rows` at once, unbuffered, and syncs them to the disk. `row_ends` are
  // the offsets in `rows` where each row ends. When a write fails, the piece
  // of a row it left is taken back, so the file ends after a whole row. A
  // failure is reported once and later writes are dropped; false then.
  bool append_rows(std::string_view rows, const std::vector<std::size_t>& row_ends);
  // The same, for a run that has not started: the cause is returned (0 when
  // written) instead of reported, and the file stays open.
  int try_append_rows(std::string_view rows, const std::vector<std::size_t>& row_ends);
  // Writes what is buffered and closes; false if anything failed, ever.
  bool close();
  bool failed() const { return failed_; }

 private:
  void flush_buffer();
  void fail(int errnum);
  bool open_for_appending();

  std::string what_, path_;
  Mode mode_;
  bool needs_seek_;
  bool stdout_;
  std::string label_;
  int fd_ = -1;
  std::string buffer_;
  bool failed_ = false;
  bool created_ = false;
};

}  // namespace plat
