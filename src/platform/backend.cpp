// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/backend.h"

#include <chrono>
#include <cstdio>

namespace plat {

namespace {
Backend* g_backend = nullptr;
}

void Backend::console_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::int64_t Backend::program_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Backend& backend() {
  return *g_backend;
}
void install_backend(Backend* b) {
  g_backend = b;
}

}  // namespace plat
