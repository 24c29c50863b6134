// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/kiosk_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/shown.h"

namespace plat {

namespace {

// The open lock file, kept open (and so locked) until the process ends.
int g_lock_fd = -1;

}  // namespace

std::string kiosk_lock_name(const std::string& display) {
  std::string d = display;
  // The host part of a local display, and the screen after the number.
  if (d.rfind("unix:", 0) == 0) d.erase(0, 4);
  const auto colon = d.rfind(':');
  if (colon != std::string::npos) {
    const auto dot = d.find('.', colon);
    if (dot != std::string::npos) d.erase(dot);
  }
  std::string out = "geodrill-kiosk-";
  for (const char c : d) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
        std::strchr(".-_:", c) != nullptr) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out + ".lock";
}

KioskLock take_kiosk_lock(std::string& error) {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
  if (g_lock_fd >= 0) return KioskLock::Taken;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') {
    error = "XDG_RUNTIME_DIR is not set: a second kiosk on this display is not kept out";
    return KioskLock::Unknown;
  }
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string display = x && *x ? x : wayland && *wayland ? wayland : "";
  const std::string path = std::string(runtime) + "/" + kiosk_lock_name(display);
  // The runtime directory is the account's own (mode 0700); the file is not
  // followed through a link, and is never written.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot make the kiosk's lock " + shown(path) + ": " + std::strerror(errno) +
            "; a second kiosk on this display is not kept out";
    return KioskLock::Unknown;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    close(fd);
    if (e == EWOULDBLOCK) return KioskLock::Held;
    error = "cannot lock " + shown(path) + ": " + std::strerror(e) +
            "; a second kiosk on this display is not kept out";
    return KioskLock::Unknown;
  }
  g_lock_fd = fd;
  return KioskLock::Taken;
#else
  (void)error;
  return KioskLock::Taken;
#endif
}

}  // namespace plat
