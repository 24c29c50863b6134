// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/outside.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <csignal>

#include "platform/run_end.h"

namespace backends::sdl {

namespace {

struct sigaction g_old_hup {};
bool g_hup_taken = false;

// SIGTERM's handler is SDL's (or, with SDL's handlers switched off, the
// default): raising it makes a hangup whatever SIGTERM is.
void on_hangup(int /*sig*/) {
  std::raise(SIGTERM);
}

void take_hangup() {
  struct sigaction cur {};
  // nohup (or a parent) that ignores hangups keeps its choice.
  if (sigaction(SIGHUP, nullptr, &cur) != 0 || cur.sa_handler != SIG_DFL) return;
  struct sigaction sa {};
  sa.sa_handler = &on_hangup;
  sigemptyset(&sa.sa_mask);
  if (sigaction(SIGHUP, &sa, &g_old_hup) == 0) g_hup_taken = true;
}

void give_back_hangup() {
  if (g_hup_taken) sigaction(SIGHUP, &g_old_hup, nullptr);
  g_hup_taken = false;
}

#if defined(SDL_VIDEO_DRIVER_X11)

// Xlib's own handlers print and exit(1), the code of "no display", with the
// outputs unwritten. Xlib is SDL's, loaded at run time; its two setters are
// looked up there instead of linking it a second time.
using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IOErrorHandler = int (*)(Display*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);

void* g_xlib = nullptr;
SetErrorHandler g_set_error = nullptr;
SetIOErrorHandler g_set_io_error = nullptr;
ErrorHandler g_old_error = nullptr;
IOErrorHandler g_old_io_error = nullptr;
Window g_window = 0;
SDL_Window* g_sdl_window = nullptr;

[[noreturn]] void window_destroyed() {
  plat::end_run_now(kDisplayLost, "the window was destroyed from outside");
}

int on_x_error(Display* d, XErrorEvent* e) {
  // Once the window is gone, the next request that names it fails.
  if (g_window != 0 && e->resourceid == g_window &&
      (e->error_code == BadWindow || e->error_code == BadDrawable)) {
    window_destroyed();
  }
  return g_old_error ? g_old_error(d, e) : 0;
}

// Xlib ends the process if this returns.
int on_x_io_error(Display* /*d*/) {
  plat::end_run_now(kDisplayLost, "the connection to the display was lost");
}

void watch_x11(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  g_xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!g_xlib) return;
  g_set_error = reinterpret_cast<SetErrorHandler>(dlsym(g_xlib, "XSetErrorHandler"));
  g_set_io_error = reinterpret_cast<SetIOErrorHandler>(dlsym(g_xlib, "XSetIOErrorHandler"));
  if (!g_set_error || !g_set_io_error) {
    dlclose(g_xlib);
    g_xlib = nullptr;
    return;
  }
  g_window = info.info.x11.window;
  g_sdl_window = window;
  g_old_error = g_set_error(&on_x_error);
  g_old_io_error = g_set_io_error(&on_x_io_error);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void unwatch_x11() {
  if (!g_xlib) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  g_set_error(g_old_error);
  g_set_io_error(g_old_io_error);
  g_window = 0;
  g_sdl_window = nullptr;
  dlclose(g_xlib);
  g_xlib = nullptr;
}

// The X window SDL draws in now; 0 if it cannot say.
Window current_x11_window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void check_x11_event(const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (g_window == 0 || x.type != DestroyNotify || x.xdestroywindow.window != g_window) return;
  // SDL may have put a new X window in place of the one watched (a renderer
  // that needs another kind of window does): that one's end is SDL's own.
  const Window now = current_x11_window(g_sdl_window);
  if (now != 0 && now != g_window) {
    g_window = now;
    return;
  }
  window_destroyed();
}

#else

void watch_x11(SDL_Window* /*window*/) {}
void unwatch_x11() {}
void check_x11_event(const SDL_Event& /*e*/) {}

#endif

}  // namespace

void watch_outside(SDL_Window* window) {
  take_hangup();
  watch_x11(window);
}

void unwatch_outside() {
  unwatch_x11();
  give_back_hangup();
}

void check_outside_event(const SDL_Event& e) {
  check_x11_event(e);
}

}  // namespace backends::sdl
