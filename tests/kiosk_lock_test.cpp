// SPDX-License-Identifier: GPL-2.0-or-later
// The kiosk's lock: one name for every way of writing a display, held by
// the first process that takes it, refused to another, and given back when
// that process ends.
#include "platform/kiosk_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(KioskLock, OneNameForEachDisplay) {
  const struct {
    const char* display;
    const char* name;
  } cases[] = {
      {":0", "geodrill-kiosk-:0.lock"},
      {":0.0", "geodrill-kiosk-:0.lock"},
      {"unix:0.1", "geodrill-kiosk-:0.lock"},
      {":12", "geodrill-kiosk-:12.lock"},
      {"host.example:10.0", "geodrill-kiosk-host.example:10.lock"},
      {"wayland-0", "geodrill-kiosk-wayland-0.lock"},
      {"", "geodrill-kiosk-.lock"},
      {"../x/y", "geodrill-kiosk-..%2Fx%2Fy.lock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    EXPECT_EQ(plat::kiosk_lock_name(c.display), c.name);
  }
}

// What take_kiosk_lock gives in a new process, as its exit code; with
// `hold`, the process keeps the lock until `release` is closed, and this
// returns at once with its answer.
int in_a_process(pid_t* hold = nullptr, int* release = nullptr) {
  int answer[2], keep[2];
  if (pipe(answer) != 0 || pipe(keep) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    std::string error;
    const char got = static_cast<char>(plat::take_kiosk_lock(error));
    if (write(answer[1], &got, 1) != 1) _exit(1);
    close(keep[1]);
    char c = 0;
    if (hold) (void)!read(keep[0], &c, 1);
    _exit(0);
  }
  close(answer[1]);
  close(keep[0]);
  char got = -1;
  if (read(answer[0], &got, 1) != 1) got = -1;
  close(answer[0]);
  if (hold) {
    *hold = child;
    *release = keep[1];
  } else {
    close(keep[1]);
    waitpid(child, nullptr, 0);
  }
  return got;
}

constexpr int kTaken = static_cast<int>(plat::KioskLock::Taken);
constexpr int kHeld = static_cast<int>(plat::KioskLock::Held);
constexpr int kUnknown = static_cast<int>(plat::KioskLock::Unknown);

TEST(KioskLock, HeldByOneProcessOnADisplay) {
  const fs::path dir = fs::temp_directory_path() / ("kiosk-lock-" + std::to_string(getpid()));
  fs::create_directories(dir);
  setenv("DISPLAY", ":77.0", 1);
  // No runtime directory: no lock, and not a kiosk running.
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(in_a_process(), kUnknown);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);

  pid_t first = 0;
  int release = -1;
  ASSERT_EQ(in_a_process(&first, &release), kTaken);
  EXPECT_TRUE(fs::exists(dir / "geodrill-kiosk-:77.lock"));
  EXPECT_EQ(in_a_process(), kHeld);
  setenv("DISPLAY", "unix:77", 1);  // the same display
  EXPECT_EQ(in_a_process(), kHeld);
  setenv("DISPLAY", ":78", 1);  // another one
  EXPECT_EQ(in_a_process(), kTaken);
  // The first ends (the lock is not given back by hand): the next takes it.
  close(release);
  waitpid(first, nullptr, 0);
  setenv("DISPLAY", ":77", 1);
  EXPECT_EQ(in_a_process(), kTaken);
  fs::remove_all(dir);
}

}  // namespace
