// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/read_all.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace plat {

ReadAll read_all(int fd, std::size_t most, std::string& out) {
  constexpr std::size_t kChunk = std::size_t{64} * 1024;
  const std::size_t start = out.size();
  for (;;) {
    const std::size_t have = out.size();
    out.resize(have + kChunk);
    const ssize_t n = ::read(fd, out.data() + have, kChunk);
    const int err = errno;
    out.resize(have + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0 && err == EINTR) continue;
    if (n < 0) {
      errno = err;
      return ReadAll::Failed;
    }
    if (n == 0) return ReadAll::Done;
    if (out.size() - start > most) return ReadAll::TooLarge;
  }
}

bool read_input(const std::string& path, const std::string& name, std::size_t most,
                const char* most_text, std::string& out, std::string& error) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = "cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      error = "cannot read " + name + ": " + std::strerror(EISDIR);
      return false;
    }
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= most)
      out.reserve(static_cast<std::size_t>(st.st_size));
  }
  out.clear();
  const ReadAll got = read_all(fd, most, out);
  const int err = errno;
  ::close(fd);
  if (got == ReadAll::Failed) {
    error = "cannot read " + name + ": " + std::strerror(err);
    return false;
  }
  if (got == ReadAll::TooLarge) {
    error = name + " is larger than " + most_text;
    return false;
  }
  return true;
}

}  // namespace plat
