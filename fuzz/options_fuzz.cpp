// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds any bytes to the command line's parser and to the settings files'.
// The first byte says which: even, the rest is the arguments split at NUL
// bytes; odd, it is a settings file's text. What is taken is in range; what
// is refused gets one line that echoes nothing raw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/settings.h"
#include "check.h"

namespace {

using fuzz::check;
using fuzz::check_line;

void check_options(const app::Options& o) {
  check(o.scale >= 0 && o.scale <= 16);
  check(o.max_virtual_s > 0 && o.max_virtual_s <= 1e8);
  std::string why;
  check(o.pupil.empty() || app::check_pupil(o.pupil, why));
  check(!(o.keys && o.keys_file));
}

const char* fake_env(const char* name) {
  const std::string n = name;
  if (n == "HOME") return "/home/pupil";
  if (n == "XDG_DATA_HOME") return "/data";
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string error;
  if ((data[0] & 1) == 0) {
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
      if (i == rest.size() || rest[i] == '\0') {
        args.push_back(rest.substr(start, i - start));
        start = i + 1;
      }
    }
    const auto o = app::parse_options(args, error);
    if (o)
      check_options(*o);
    else
      check_line(error);
    return 0;
  }
  app::Options o;
  std::vector<app::SettingOrigin> origins;
  app::OptionsProblem problem;
  if (app::apply_settings("/etc/xdg/geodrill/geodrill.conf", rest, &fake_env, o, origins, error,
                          problem)) {
    check_options(o);
    check(error.empty());
  } else {
    check_line(error);
    check(problem.line >= 1);
  }
  return 0;
}
