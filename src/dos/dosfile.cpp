// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/reset.h"

namespace dosfile {

namespace {

// Handles 0 to 4 belong to the standard devices; files get 5 and up, and as
// many as DOS gives with FILES=20.
constexpr int kFirstHandle = 5;
constexpr int kMaxHandles = 20;

// Guards fds and search_dirs, which the voice driver's thread and the program share.
std::mutex mu;
// Slot i holds the descriptor behind handle kFirstHandle + i. Free slots are -1, since 0 is a
// valid descriptor.
std::array<int, kMaxHandles> fds = [] {
  std::array<int, kMaxHandles> a{};
  a.fill(-1);
  return a;
}();
std::vector<std::string> search_dirs{""};

bool bare_name(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find(':') == std::string_view::npos;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

int dos_error_of(int e) {
  switch (e) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      return kAccessDenied;
  }
}

// Opens a regular file read-only; -1 with errno's DOS error in err. A pipe
// or a device is never waited on: it is opened without blocking, looked at,
// and refused.
int open_file(const std::string& path, int& err) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    err = dos_error_of(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    err = kAccessDenied;  // what DOS says to opening a directory
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Tries the exact name first and scans the directory only if that gives kFileNotFound, so a file
// that exists but cannot be opened is not replaced by one in another case. If several names differ
// only in case, the first one the iterator yields is taken. A directory that cannot be listed
// leaves err at kFileNotFound.
int open_in_dir(const std::string& dir, const std::string& name, int& err) {
  std::filesystem::path base =
      dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
  int fd = open_file((base / name).string(), err);
  if (fd >= 0 || err != kFileNotFound) return fd;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
    std::string found = entry.path().filename().string();
    if (same_ignoring_case(found, name)) return open_file(entry.path().string(), err);
  }
  return -1;
}

// Takes no lock itself: the caller must hold mu for as long as it uses the descriptor. Handle 5
// maps to slot 0 and handle 24 to slot 19; anything outside that range gives -1, as a free slot
// does.
int fd_of(std::uint16_t handle) {
  int i = static_cast<int>(handle) - kFirstHandle;
  if (i < 0 || i >= kMaxHandles) return -1;
  return fds[i];
}

}  // namespace

std::uint16_t open_read(std::string_view name, bool& error, int* dos_error) {
  std::string n(name.substr(0, name.find('\0')));
  // Stands as the result for an empty name, which skips both lookups below.
  int err = kFileNotFound;
  int fd = -1;
  if (!n.empty()) {
    if (bare_name(n)) {
      std::vector<std::string> dirs;
      {
        // Copied so that the directory searches run without the lock and do not hold up a read_at
        // on another thread.
        std::lock_guard<std::mutex> lock(mu);
        dirs = search_dirs;
      }
      for (const std::string& d : dirs) {
        fd = open_in_dir(d, n, err);
        // Only kFileNotFound moves on to the next directory; any other error ends the search and
        // is the one reported.
        if (fd >= 0 || err != kFileNotFound) break;
      }
    } else {
      fd = open_file(n, err);
    }
  }
  if (fd >= 0) {
    std::lock_guard<std::mutex> lock(mu);
    // The lowest free slot wins, so the number of a closed handle is given out again by a later
    // open.
    for (int i = 0; i < kMaxHandles; ++i) {
      if (fds[i] < 0) {
        fds[i] = fd;
        error = false;
        if (dos_error) *dos_error = 0;
        return static_cast<std::uint16_t>(kFirstHandle + i);
      }
    }
    ::close(fd);
    // All slots are taken: the file did open, so its descriptor is closed first, or it would leak.
    err = kTooManyOpenFiles;
  }
  error = true;
  if (dos_error) *dos_error = err;
  return 0;
}

void close(std::uint16_t handle) {
  std::lock_guard<std::mutex> lock(mu);
  int i = static_cast<int>(handle) - kFirstHandle;
  if (i < 0 || i >= kMaxHandles || fds[i] < 0) return;
  ::close(fds[i]);
  fds[i] = -1;
}

bool size(std::uint16_t handle, std::uint64_t& bytes) {
  std::lock_guard<std::mutex> lock(mu);
  int fd = fd_of(handle);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  bytes = static_cast<std::uint64_t>(st.st_size);
  return true;
}

long read_at(std::uint16_t handle, std::uint64_t off, void* buf, std::size_t n, int& dos_error) {
  // Held across the read so that a close cannot pull the file away under it.
  std::lock_guard<std::mutex> lock(mu);
  int fd = fd_of(handle);
  if (fd < 0) {
    dos_error = kInvalidHandle;
    return -1;
  }
  // pread takes its own offset and leaves the file position alone, so reads need no order. Fewer
  // than n bytes, or 0 at the end of the file, is returned as a count and not as an error.
  ssize_t r = ::pread(fd, buf, n, static_cast<off_t>(off));
  if (r < 0) {
    dos_error = 30;  // read fault
    return -1;
  }
  return static_cast<long>(r);
}

void set_search_dirs(std::vector<std::string> dirs) {
  std::lock_guard<std::mutex> lock(mu);
  search_dirs = std::move(dirs);
  // With no entry at all the loop in open_read would never run and every bare name would fail.
  if (search_dirs.empty()) search_dirs.push_back("");
}

void reset() {
  std::lock_guard<std::mutex> lock(mu);
  for (int& fd : fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  search_dirs = {""};
}

}  // namespace dosfile

namespace {
const plat::ResetHook reset_hook(plat::Layer::Dos, &dosfile::reset);
}  // namespace
