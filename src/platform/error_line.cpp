// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/error_line.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/shown.h"

namespace plat {

namespace {
ErrorListener g_listener;
}

void say_error(std::string_view line) {
  const std::string shown_line = escape_controls(line);
  const std::string text = "geodrill: " + shown_line + "\n";
  std::fputs(text.c_str(), stderr);
  if (g_listener) g_listener(shown_line);
}

void set_error_listener(ErrorListener listener) {
  g_listener = std::move(listener);
}

}  // namespace plat
