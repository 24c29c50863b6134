// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__unix__)
#include <sys/wait.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "backends/sdl/display.h"
#include "platform/utf8.h"

namespace backends::sdl {

namespace {

std::vector<std::uint32_t> decode(const std::string& s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length; a byte that starts no sequence stands for itself. For Alef,
    // D7 90, the lead keeps 0x17, and (0x17 << 6) | 0x10 is 0x5D0.
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    std::uint32_t cp = len == 1 ? b : b & (0x7Fu >> len);
    // A sequence cut off by the end of the string uses the bytes there are.
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

// Latin letters, digits and what a path or a number holds.
bool left_to_right(std::uint32_t c) {
  // strchr also finds the terminating zero, so character 0 has to be excluded by hand. The last
  // range stops where the Hebrew block begins.
  return (c < 0x80 && std::isalnum(static_cast<int>(c))) ||
         (c < 0x80 && std::strchr("/._-~:\\", static_cast<int>(c)) && c != 0) ||
         (c >= 0xC0 && c < 0x590);
}

std::uint32_t mirrored(std::uint32_t c) {
  switch (c) {
    case '(':
      return ')';
    case ')':
      return '(';
    case '[':
      return ']';
    case ']':
      return '[';
    case '<':
      return '>';
    case '>':
      return '<';
    default:
      return c;
  }
}

}  // namespace

std::string visual_order(const std::string& line) {
  const std::vector<std::uint32_t> cps = decode(line);
  // Runs of one direction; a space between two left-to-right characters
  // belongs to their run.
  struct Run {
    std::size_t begin, end;
    bool ltr;
  };
  std::vector<Run> runs;
  for (std::size_t i = 0; i < cps.size();) {
    const bool ltr = left_to_right(cps[i]);
    std::size_t j = i + 1;
    while (j < cps.size()) {
      if (left_to_right(cps[j]) == ltr) {
        // The space and the character after it are taken together, so "a b" stays one run; with
        // two spaces between them the run ends.
        ++j;
      } else if (ltr && cps[j] == ' ' && j + 1 < cps.size() && left_to_right(cps[j + 1])) {
        j += 2;
      } else {
        break;
      }
    }
    runs.push_back({i, j, ltr});
    i = j;
  }
  std::string out;
  // The last run comes first. Left-to-right runs keep their inner order, the others are reversed
  // and their brackets turned: Alef, space, "a b" comes out as "a b", space, Alef.
  for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
    if (r->ltr) {
      for (std::size_t i = r->begin; i < r->end; ++i) utf8::append(out, cps[i]);
    } else {
      for (std::size_t i = r->end; i > r->begin; --i) utf8::append(out, mirrored(cps[i - 1]));
    }
  }
  return out;
}

namespace {

// SDL's video, on a display that shows something: false where there is none.
bool open_video() {
  // An X server that resets refuses whoever connects meanwhile, and SDL
  // takes that for no display (display.h): asked again, as the window does.
  for (int wait_ms = 10;; wait_ms *= 2) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* drv = SDL_GetCurrentVideoDriver();
    if (drv && std::strcmp(drv, "offscreen") != 0 && std::strcmp(drv, "dummy") != 0) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (wait_ms > kResetWaitLastMs || !x_server_socket_there()) return false;
    SDL_Delay(static_cast<Uint32>(wait_ms));
  }
}

void show_box(const std::string& title, const std::string& text) {
  if (!open_video()) return;
  const char* drv = SDL_GetCurrentVideoDriver();
  // SDL's X11 box draws a line's characters as they come, left-aligned;
  // on Wayland the box is zenity's, and GTK lays the text out itself.
  const bool drawn_as_is = std::strcmp(drv, "wayland") != 0;
  std::string body = text;
  const std::string ok = drawn_as_is ? visual_order("אישור") : "אישור";
  if (drawn_as_is) {
    std::vector<std::string> lines;
    std::size_t widest = 0;
    for (std::size_t start = 0;;) {
      const std::size_t end = text.find('\n', start);
      lines.push_back(visual_order(text.substr(start, end - start)));
      widest = std::max(widest, decode(lines.back()).size());
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // Right-aligned by spaces: exactly so in the fixed font X uses.
    body.clear();
    for (const std::string& l : lines) {
      if (!body.empty()) body += '\n';
      if (!l.empty()) body += std::string(widest - decode(l).size(), ' ') + l;
    }
  }
  SDL_MessageBoxButtonData button{};
  button.flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  button.buttonid = 0;
  button.text = ok.c_str();
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_RIGHT_TO_LEFT;
  box.title = title.c_str();
  box.message = body.c_str();
  box.numbuttons = 1;
  box.buttons = &button;
  int pressed = -1;
  SDL_ShowMessageBox(&box, &pressed);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

#if defined(__unix__)

// The box is shown by a child process of ours in a process group of its own
// (SDL's X box forks again, and waits for that child): an end signal to the
// program is passed on to the group, and the child ends with the program
// however the program ends, so no box outlives the run.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t g_box_group = 0;

extern "C" void pass_to_box(int /*sig*/) {
  if (g_box_group > 0) kill(-static_cast<pid_t>(g_box_group), SIGTERM);
}

// In the box's group: the signal, as it would by default, ends the whole
// group, the process that draws the box among it.
extern "C" void end_box_group(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  kill(0, sig);
}

void show_box_in_child(const std::string& title, const std::string& text, int close_after_s) {
  sigset_t ends, before_mask;
  sigemptyset(&ends);
  for (int sig : kEndSignals) sigaddset(&ends, sig);
  // No end signal is lost while the child is made: they wait for the
  // forwarding to be in place.
  sigprocmask(SIG_BLOCK, &ends, &before_mask);
  struct sigaction before[3] = {};
  bool taken[3] = {};
  for (int i = 0; i < 3; ++i) {
    struct sigaction sa {};
    sa.sa_handler = &pass_to_box;
    sigemptyset(&sa.sa_mask);
    // An ignored signal (nohup) stays ignored.
    taken[i] = sigaction(kEndSignals[i], nullptr, &before[i]) == 0 &&
               before[i].sa_handler != SIG_IGN && sigaction(kEndSignals[i], &sa, nullptr) == 0;
  }
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    for (int i = 0; i < 3; ++i) {
      if (!taken[i]) continue;
      struct sigaction sa {};
      sa.sa_handler = &end_box_group;
      sigemptyset(&sa.sa_mask);
      sigaction(kEndSignals[i], &sa, nullptr);
    }
#if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (getppid() != parent) _exit(0);
    if (close_after_s > 0) {
      struct sigaction sa {};
      sa.sa_handler = &end_box_group;
      sigemptyset(&sa.sa_mask);
      sigaction(SIGALRM, &sa, nullptr);
      alarm(static_cast<unsigned>(close_after_s));
    }
    sigprocmask(SIG_SETMASK, &before_mask, nullptr);
    // SDL leaves the handlers above as they are.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    show_box(title, text);
    _exit(0);
  }
  if (child > 0) {
    setpgid(child, child);
    g_box_group = child;
  }
  sigprocmask(SIG_SETMASK, &before_mask, nullptr);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  g_box_group = 0;
  for (int i = 0; i < 3; ++i)
    if (taken[i]) sigaction(kEndSignals[i], &before[i], nullptr);
  // No child to show it (fork failed): shown here, as best it can be.
  if (child < 0) show_box(title, text);
}

#endif

}  // namespace

void show_start_error(const std::string& title, const std::string& text, int close_after_s) {
  // SDL's own drivers that show nothing mean no display; so does none named.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && (std::strcmp(asked, "dummy") == 0 || std::strcmp(asked, "offscreen") == 0)) return;
  if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) return;
#if defined(__unix__)
  show_box_in_child(title, text, close_after_s);
#else
  (void)close_after_s;
  show_box(title, text);
#endif
}

}  // namespace backends::sdl
