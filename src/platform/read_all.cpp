// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/read_all.h"

#include <unistd.h>

#include <cerrno>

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

}  // namespace plat
