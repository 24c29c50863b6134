// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/display.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace backends::sdl {

// Judges from the environment, and for a local X display from its socket file, whether a display
// is there; it never connects.
bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

bool x_server_socket_there() {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) return false;
  const std::string display = d;
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  // ":0.1" gives "0"; without a dot the length runs past the end and substr takes the rest.
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  std::error_code ec;
  // With ec, a failed lookup gives false instead of throwing.
  return std::filesystem::exists("/tmp/.X11-unix/X" + number, ec);
}

}  // namespace backends::sdl
