// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/error_line.h"
#include "platform/reset.h"
#include "platform/shown.h"

namespace plat {

namespace {

// Rows may be written on a thread of their own (the record's writer).
std::atomic<bool> g_failed{false};

void reset() {
  g_failed = false;
}
const ResetHook reset_hook(Layer::Platform, &reset);

constexpr std::size_t kBufferBytes = std::size_t{64} * 1024;

std::string cannot_write(std::string_view what, std::string_view path, int errnum) {
  return "cannot write the " + std::string(what) + " " + shown(path) + ": " + std::strerror(errnum);
}

}  // namespace

int open_without_waiting(const std::string& path, int flags, unsigned mode) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  const int now = ::fcntl(fd, F_GETFL);
  if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

bool dangling_link(const std::string& path, std::string& target) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return false;
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
  if (n < 0) return false;
  target = buf.substr(0, static_cast<std::size_t>(n));
  return true;
}

std::string open_failure(const std::string& path, int errnum) {
  struct stat st {};
  if (errnum == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
    return "it is a pipe that no program reads (start its reader first)";
  if (std::string target; errnum == ENOENT && dangling_link(path, target))
    return "it is a symbolic link to " + shown(target) + ", which does not exist";
  return std::strerror(errnum);
}

bool output_failed() {
  return g_failed;
}

void report_output_failure(std::string_view what, std::string_view path, int errnum) {
  g_failed = true;
  say_error(cannot_write(what, path, errnum));
}

void mark_output_failed() {
  g_failed = true;
}

void reset_output_failures() {
  g_failed = false;
}

OutputFile::OutputFile(std::string what, std::string path, Mode mode, bool needs_seek,
                       bool dash_is_stdout)
    : what_(std::move(what)),
      path_(std::move(path)),
      mode_(mode),
      needs_seek_(needs_seek),
      stdout_(dash_is_stdout && path_ == "-"),
      label_(stdout_ ? "- (standard output)" : path_) {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::open(std::string& error) {
  if (stdout_) {
    // A descriptor of its own, closed at the end like a file's; the
    // standard output stays as it was (appending, blocking).
    fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd_ < 0) {
      error = cannot_write(what_, label_, errno);
      return false;
    }
  } else if (mode_ == Mode::Append) {
    open_for_appending();
  } else {
    fd_ = open_without_waiting(path_, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  }
  if (fd_ < 0) {
    error = "cannot write the " + what_ + " " + shown(label_) + ": " + open_failure(path_, errno);
    return false;
  }
  buffer_.reserve(kBufferBytes);
  return true;
}

// Made here (created_) or opened as it is: a regular file for reading and
// appending, a pipe or a device for writing only.
bool OutputFile::open_for_appending() {
  for (int tries = 0; tries < 8; ++tries) {
    fd_ = open_without_waiting(path_, O_RDWR | O_APPEND | O_CREAT | O_EXCL, 0666);
    if (fd_ >= 0) {
      created_ = true;
      return true;
    }
    if (errno != EEXIST) return false;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
      const int err = errno;
      // A link to nothing stays one: O_EXCL does not follow it.
      if (std::string target; err == ENOENT && !dangling_link(path_, target))
        continue;  // removed in between: make it again
      errno = err;
      return false;
    }
    fd_ = open_without_waiting(path_, (S_ISREG(st.st_mode) ? O_RDWR : O_WRONLY) | O_APPEND, 0);
    if (fd_ >= 0) return true;
    if (errno != ENOENT) return false;
  }
  return false;
}

void OutputFile::write(std::string_view bytes) {
  if (failed_ || fd_ < 0) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferBytes) flush_buffer();
}

void OutputFile::write(const void* data, std::size_t n) {
  write(std::string_view(static_cast<const char*>(data), n));
}

void OutputFile::flush_buffer() {
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : EIO);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t n) {
  if (failed_ || fd_ < 0) return;
  flush_buffer();
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (!failed_ && done < n) {
    const ssize_t k = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      fail(k < 0 ? errno : EIO);
      break;
    }
    done += static_cast<std::size_t>(k);
  }
}

int OutputFile::try_append_rows(std::string_view rows, const std::vector<std::size_t>& row_ends) {
  if (fd_ < 0) return EBADF;
  flush_buffer();
  struct stat st {};
  const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  std::size_t done = 0;
  while (done < rows.size()) {
    const ssize_t n = ::write(fd_, rows.data() + done, rows.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      // The rows written whole stay; the piece of the next one goes.
      std::size_t keep = 0;
      for (const std::size_t end : row_ends)
        if (end <= done) keep = end;
      if (regular && ::ftruncate(fd_, st.st_size + static_cast<off_t>(keep)) != 0) {
        // Not ours to shorten: nothing more to do.
      }
      return err;
    }
    done += static_cast<std::size_t>(n);
  }
  // A pipe or a terminal cannot be synced, and needs not be.
  if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) return errno;
  return 0;
}

bool OutputFile::append_rows(std::string_view rows, const std::vector<std::size_t>& row_ends) {
  if (failed_ || fd_ < 0) return false;
  const int err = try_append_rows(rows, row_ends);
  if (err != 0) fail(err);
  return err == 0;
}

bool OutputFile::close() {
  if (fd_ < 0) return !failed_;
  if (!failed_) flush_buffer();
  // Linux closes the descriptor even when close() reports an error; it is
  // not retried.
  if (::close(fd_) != 0 && !failed_) fail(errno);
  fd_ = -1;
  return !failed_;
}

void OutputFile::fail(int errnum) {
  if (failed_) return;
  failed_ = true;
  buffer_.clear();
  report_output_failure(what_, label_, errnum);
}

}  // namespace plat
