// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/read_all.h"
#include "platform/shown.h"
#include "soundcard/sbkit.h"

namespace app {

namespace {

// A settings file is a few lines an administrator writes.
constexpr std::size_t kMaxSettingsBytes = std::size_t{64} * 1024;

constexpr const char* kFileName = "/geodrill/geodrill.conf";

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string home(const Environment& env) {
  if (const char* h = env("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

// An XDG variable holds an absolute path, else its default is taken.
std::string xdg_dir(const Environment& env, const char* name, const char* under_home) {
  if (const char* v = env(name); v && v[0] == '/') return v;
  return home(env) + under_home;
}

// `~`, `~/x`, `$XDG_DATA_HOME/x` and `${XDG_DATA_HOME}/x` at the start of a
// path; anything else is taken as it is.
std::string expand_path(const std::string& value, const Environment& env) {
  auto rest_after = [&value](std::size_t n) -> std::optional<std::string> {
    if (value.size() == n || value[n] == '/') return value.substr(n);
    return std::nullopt;
  };
  if (value.rfind('~', 0) == 0) {
    if (auto rest = rest_after(1)) return home(env) + *rest;
  }
  for (const char* var : {"$XDG_DATA_HOME", "${XDG_DATA_HOME}"}) {
    const std::size_t n = std::strlen(var);
    if (value.compare(0, n, var) == 0) {
      if (auto rest = rest_after(n)) return xdg_dir(env, "XDG_DATA_HOME", "/.local/share") + *rest;
    }
  }
  return value;
}

// The whole file; nullopt when there is none; false with error when there is
// one that cannot be read.
bool read_file(const std::string& path, std::optional<std::string>& text, std::string& error) {
  text.reset();
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    error = "cannot read the settings file " + plat::shown(path) + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "cannot read the settings file " + plat::shown(path) + ": it is not a regular file";
    return false;
  }
  std::string out;
  const plat::ReadAll got = plat::read_all(fd, kMaxSettingsBytes, out);
  const int err = errno;
  ::close(fd);
  if (got == plat::ReadAll::Failed) {
    error = "cannot read the settings file " + plat::shown(path) + ": " + std::strerror(err);
    return false;
  }
  if (got == plat::ReadAll::TooLarge) {
    error = "the settings file " + plat::shown(path) + " is larger than 64 KiB";
    return false;
  }
  text = std::move(out);
  return true;
}

bool headless_in(const std::vector<std::string>& args) {
  std::string error;
  const auto o = parse_options(args, error, Options{}, false);
  return o && o->headless;
}

}  // namespace

std::vector<std::string> settings_files(const Environment& env) {
  std::vector<std::string> dirs;
  const char* list = env("XDG_CONFIG_DIRS");
  std::string all = list && *list ? list : "/etc/xdg";
  for (std::size_t start = 0; start <= all.size();) {
    const std::size_t end = std::min(all.find(':', start), all.size());
    const std::string dir = all.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
    start = end + 1;
  }
  std::vector<std::string> files;
  // The first folder listed matters most, so it comes last.
  for (auto it = dirs.rbegin(); it != dirs.rend(); ++it) files.push_back(*it + kFileName);
  const std::string user = xdg_dir(env, "XDG_CONFIG_HOME", "/.config");
  if (user[0] == '/') files.push_back(user + kFileName);
  return files;
}

bool apply_settings(const std::string& file, const std::string& text, const Environment& env,
                    Options& o, std::vector<SettingOrigin>& origins, std::string& error,
                    OptionsProblem& problem) {
  int number = 0;
  std::size_t start = 0;
  // A byte-order mark that an editor put first.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = plat::shown(file) + " line " + std::to_string(number);
    auto bad = [&](const std::string& why) {
      error = where;
      error += ": ";
      error += why;
      problem = {file, number};
      return false;
    };
    const auto eq = line.find('=');
    if (eq == std::string::npos)
      return bad("expected name = value, not '" + plat::shown(line) + "'");
    const std::string name = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    const OptionRow* row = find_setting(name);
    if (!row) {
      // An option of the command line alone (--help, --headless) is named as such.
      const OptionRow* option = name.empty() || name[0] == '-' ? nullptr : find_option("--" + name);
      if (!option) return bad("unknown setting '" + plat::shown(name) + "'");
      return bad(name + " is no setting, only an option of the command line");
    }
    // A list's file comes after '@' (pupils = @~/class.txt).
    if (row->path && row->kind == OptionRow::Kind::Value && value.size() > 1 && value[0] == '@')
      value = "@" + expand_path(value.substr(1), env);
    else if (row->path)
      value = expand_path(value, env);
    std::string why;
    std::string arg(row->name);
    arg += '=';
    arg += value;
    auto next = parse_options({arg}, why, o, false);
    if (!next) return bad(why);
    // The card's value is read only later, by the kit: a bad one is this
    // line's fault, and said as such.
    if (name == "sound-card" && !sbkit::configure(value, why)) return bad(why);
    o = std::move(*next);
    origins.push_back({row, file, number});
  }
  return true;
}

std::string account_pupil(const char* gecos, const char* login) {
  std::string user = login ? login : "";
  std::string full = gecos ? gecos : "";
  full = trim(full.substr(0, full.find(',')));
  // The old convention: `&` in the full name stands for the login name.
  std::string name;
  for (char c : full) {
    if (c != '&') {
      name += c;
    } else if (!user.empty()) {
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(user[0])));
      name += user.substr(1);
    }
  }
  std::string why;
  if (check_pupil(name, why)) return name;
  if (check_pupil(user, why)) return user;
  return {};
}

std::string account_pupil() {
  const passwd* pw = ::getpwuid(::getuid());
  if (!pw) return {};
  return account_pupil(pw->pw_gecos, pw->pw_name);
}

std::optional<Options> load_options(const std::vector<std::string>& args, const Environment& env,
                                    std::string& error, OptionsProblem& problem) {
  problem = {};
  auto plain = parse_options(args, error);
  if (!plain) return std::nullopt;
  if (plain->help || plain->version || headless_in(args)) return plain;

  Options o;
  std::vector<SettingOrigin> origins;
  for (const std::string& file : settings_files(env)) {
    std::optional<std::string> text;
    if (!read_file(file, text, error)) {
      problem = {file, 0};
      return std::nullopt;
    }
    if (text && !apply_settings(file, *text, env, o, origins, error, problem)) return std::nullopt;
  }
  auto merged = parse_options(args, error, o);
  if (!merged) return std::nullopt;
  // A headless run's own options, from a settings file, in a window run.
  if (!merged->headless) {
    for (const SettingOrigin& set : origins) {
      if (set.option->headless_only) {
        error = plat::shown(set.file) + " line " + std::to_string(set.line) + ": " +
                std::string(set.option->setting) + " needs headless";
        problem = {set.file, set.line};
        return std::nullopt;
      }
    }
  }
#ifndef __EMSCRIPTEN__
  // A school lab where each pupil has an account needs nothing more; the
  // page has no account, and asks for the pupil itself.
  if (!merged->headless && merged->pupil.empty()) merged->pupil = account_pupil();
#endif
  return merged;
}

}  // namespace app
