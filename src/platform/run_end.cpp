// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/run_end.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/error_line.h"
#include "platform/reset.h"

namespace plat {

namespace {

RunCloser g_closer;

void reset() {
  g_closer = {};
}
const ResetHook reset_hook(Layer::Platform, &reset);

}  // namespace

void set_run_closer(RunCloser closer) {
  g_closer = std::move(closer);
}

void end_run_now(int code, std::string_view line) {
  if (!line.empty()) say_error(line);
  if (g_closer) code = g_closer(code);
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace plat
