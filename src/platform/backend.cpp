// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/backend.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/run_end.h"

namespace plat {

namespace {
Backend* g_backend = nullptr;
}

void Backend::console_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::uint32_t Backend::clock_ms() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::int64_t seconds = (tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec;
  return static_cast<std::uint32_t>(seconds * 1000 + ms);
}

std::int64_t Backend::program_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void end_run(int code, std::string message) {
#if defined(__cpp_exceptions)
  throw RunEnd{code, std::move(message)};
#else
  end_run_now(code, message);
#endif
}

Backend& backend() {
  return *g_backend;
}
void install_backend(Backend* b) {
  g_backend = b;
}

}  // namespace plat
