// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/screen_hold.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <dlfcn.h>
#endif

namespace backends::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// A window manager that keeps refusing is asked this often, this many times;
// the next change from outside starts the count again.
constexpr int kRetryMs = 100;
constexpr int kMaxTries = 50;

// Requests about a window that may just have gone from the screen fail;
// they are tried again, never taken for the display lost.
int ignore_x_error(Display* /*d*/, XErrorEvent* /*e*/) {
  return 0;
}

}  // namespace

// Xlib is SDL's, loaded at run time: its calls are looked up there instead of
// linking it a second time.
struct ScreenHold::X {
  void* lib = nullptr;
  SDL_Window* sdl_window = nullptr;
  Display* dpy = nullptr;
  Window win = 0;
  Window root = 0;
  Atom net_wm_state = 0, state_fullscreen = 0, net_active_window = 0;
  Atom net_wm_desktop = 0, net_current_desktop = 0;
  bool on_every_desktop = false;  // asked of the window manager once

  decltype(&::XGetWindowAttributes) get_attributes = nullptr;
  decltype(&::XTranslateCoordinates) translate = nullptr;
  decltype(&::XMoveResizeWindow) move_resize = nullptr;
  decltype(&::XRaiseWindow) raise = nullptr;
  decltype(&::XMapRaised) map_raised = nullptr;
  decltype(&::XSetInputFocus) set_input_focus = nullptr;
  decltype(&::XGetInputFocus) get_input_focus = nullptr;
  decltype(&::XSendEvent) send_event = nullptr;
  decltype(&::XInternAtom) intern = nullptr;
  decltype(&::XGetWindowProperty) get_property = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XGrabKeyboard) grab_keyboard = nullptr;
  decltype(&::XGrabPointer) grab_pointer = nullptr;
  decltype(&::XSync) sync = nullptr;
  decltype(&::XFlush) flush = nullptr;
  decltype(&::XSetErrorHandler) set_error_handler = nullptr;

  bool fullscreen = false;
  bool kiosk = false;
  bool pending = false;
  int tries = 0;
  bool keyboard_held = false;
  bool pointer_held = false;
  int width = 0, height = 0;

  template <typename F>
  bool find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
  }

  bool load() {
    lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return false;
    return find(get_attributes, "XGetWindowAttributes") &&
           find(translate, "XTranslateCoordinates") && find(move_resize, "XMoveResizeWindow") &&
           find(raise, "XRaiseWindow") && find(map_raised, "XMapRaised") &&
           find(set_input_focus, "XSetInputFocus") && find(get_input_focus, "XGetInputFocus") &&
           find(send_event, "XSendEvent") && find(intern, "XInternAtom") &&
           find(get_property, "XGetWindowProperty") && find(free, "XFree") &&
           find(grab_keyboard, "XGrabKeyboard") && find(grab_pointer, "XGrabPointer") &&
           find(sync, "XSync") && find(flush, "XFlush") &&
           find(set_error_handler, "XSetErrorHandler");
  }

  ~X() {
    if (lib) dlclose(lib);
  }
  X() = default;
  X(const X&) = delete;
  X& operator=(const X&) = delete;
  X(X&&) = delete;
  X& operator=(X&&) = delete;

  void poke() {
    if (fullscreen || kiosk) pending = true;
  }

  // The keyboard's focus to the window, unless it is there: a focus set
  // again would come back as an event, and settle again.
  void focus() {
    Window now = 0;
    int revert = 0;
    get_input_focus(dpy, &now, &revert);
    if (now != win) set_input_focus(dpy, win, RevertToParent, CurrentTime);
  }

  // Does any client redirect the root window's children? That is what a
  // window manager is, whether it speaks the desktop's protocol or not.
  bool window_manager_runs() {
    XWindowAttributes a{};
    return get_attributes(dpy, root, &a) && (a.all_event_masks & SubstructureRedirectMask) != 0;
  }

  bool has_fullscreen_state() {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (get_property(dpy, win, net_wm_state, 0, 64, False, XA_ATOM, &type, &format, &n, &after,
                     &data) == Success &&
        data) {
      if (type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < n; ++i) found |= atoms[i] == state_fullscreen;
      }
      free(data);
    }
    return found;
  }

  // A CARDINAL property's value; -1 when it is not there.
  long cardinal(Window w, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (get_property(dpy, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                     &data) == Success &&
        data) {
      if (type == XA_CARDINAL && format == 32 && n == 1)
        value = static_cast<long>(*reinterpret_cast<const unsigned long*>(data) & 0xFFFFFFFFul);
      free(data);
    }
    return value;
  }

  // A message to the window manager about our window (or, for the
  // desktop shown, about the screen), as a pager sends it.
  void tell_window_manager(Atom what, long a0, long a1, Window about = 0) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = about ? about : win;
    e.xclient.message_type = what;
    e.xclient.format = 32;
    e.xclient.data.l[0] = a0;
    e.xclient.data.l[1] = a1;
    e.xclient.data.l[2] = 0;
    e.xclient.data.l[3] = 0;
    send_event(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }

  // True when all is as it should be.
  bool settle() {
    XWindowAttributes a{};
    if (!get_attributes(dpy, win, &a)) return false;
    width = a.width;
    height = a.height;
    const bool viewable = a.map_state == IsViewable;
    const bool wm = window_manager_runs();
    bool done = true;
    if (kiosk && wm && !on_every_desktop) {
      // Shown on every desktop: a switch of desktops does not hide it.
      tell_window_manager(net_wm_desktop, 0xFFFFFFFFL, 2);
      on_every_desktop = true;
    }
    if (kiosk && !viewable) {
      // Minimised (or hidden) from outside: shown again, its desktop
      // brought back, and asked to be the active window.
      keyboard_held = pointer_held = false;
      map_raised(dpy, win);
      if (wm) {
        const long desktop = cardinal(win, net_wm_desktop);
        if (desktop >= 0 && desktop != 0xFFFFFFFFL &&
            desktop != cardinal(root, net_current_desktop))
          tell_window_manager(net_current_desktop, desktop, CurrentTime, root);
        tell_window_manager(net_active_window, 2, CurrentTime);
      }
      done = false;
    }
    if (fullscreen && !wm) {
      // Nobody to honour the full-screen state: the window takes the
      // screen's place and size itself.
      SDL_Rect b{};
      int x = 0, y = 0;
      Window child = 0;
      if (SDL_GetDisplayBounds(SDL_max(0, SDL_GetWindowDisplayIndex(sdl_window)), &b) == 0 &&
          translate(dpy, win, root, 0, 0, &x, &y, &child) &&
          (x != b.x || y != b.y || a.width != b.w || a.height != b.h)) {
        move_resize(dpy, win, b.x, b.y, static_cast<unsigned>(b.w), static_cast<unsigned>(b.h));
        raise(dpy, win);
        done = false;
      }
      if (viewable) focus();
    } else if (fullscreen && kiosk && viewable && !has_fullscreen_state()) {
      tell_window_manager(net_wm_state, 1 /* add */, static_cast<long>(state_fullscreen));
      done = false;
    }
    if (kiosk && viewable) {
      if (!keyboard_held) {
        keyboard_held =
            grab_keyboard(dpy, win, True, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (keyboard_held) focus();
      }
      if (!pointer_held) {
        const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        pointer_held = grab_pointer(dpy, win, True, mask, GrabModeAsync, GrabModeAsync, win, None,
                                    CurrentTime) == GrabSuccess;
      }
      done = done && keyboard_held && pointer_held;
    }
    return done;
  }
};

ScreenHold::ScreenHold() = default;

ScreenHold::~ScreenHold() {
  stop();
}

void ScreenHold::start(SDL_Window* window, bool fullscreen, bool kiosk) {
  stop();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  auto x = std::make_unique<X>();
  if (!x->load()) return;
  x->sdl_window = window;
  x->dpy = info.info.x11.display;
  x->win = info.info.x11.window;
  XWindowAttributes a{};
  if (!x->get_attributes(x->dpy, x->win, &a)) return;
  x->root = a.root;
  x->width = a.width;
  x->height = a.height;
  x->net_wm_state = x->intern(x->dpy, "_NET_WM_STATE", False);
  x->state_fullscreen = x->intern(x->dpy, "_NET_WM_STATE_FULLSCREEN", False);
  x->net_active_window = x->intern(x->dpy, "_NET_ACTIVE_WINDOW", False);
  x->net_wm_desktop = x->intern(x->dpy, "_NET_WM_DESKTOP", False);
  x->net_current_desktop = x->intern(x->dpy, "_NET_CURRENT_DESKTOP", False);
  x->fullscreen = fullscreen || kiosk;
  x->kiosk = kiosk;
  x->poke();
  x_ = std::move(x);
  // The X events come to see() as SDL_SYSWMEVENT.
  if (x_->pending) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  settle();
}

void ScreenHold::stop() {
  x_.reset();
}

void ScreenHold::set_fullscreen(bool on) {
  if (!x_ || x_->kiosk) return;
  x_->fullscreen = on;
  if (on) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  x_->poke();
  x_->tries = 0;
}

bool ScreenHold::see(const SDL_Event& e) {
  if (!x_) return false;
  X& x = *x_;
  if (e.type == SDL_WINDOWEVENT) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        // SDL lets the grabs go when the focus moves, and the pointer's when
        // it comes back.
        x.keyboard_held = x.pointer_held = false;
        x.poke();
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_MOVED:
        x.poke();
        break;
      default:
        break;
    }
    return false;
  }
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& ev = e.syswm.msg->msg.x11.event;
  switch (ev.type) {
    case ConfigureNotify: {
      if (ev.xconfigure.window != x.win) return false;
      const bool changed = x.width != ev.xconfigure.width || x.height != ev.xconfigure.height;
      x.width = ev.xconfigure.width;
      x.height = ev.xconfigure.height;
      x.poke();
      return changed;
    }
    case UnmapNotify:
      if (ev.xunmap.window != x.win) return false;
      x.keyboard_held = x.pointer_held = false;
      x.poke();
      return false;
    case MapNotify:
      if (ev.xmap.window == x.win) x.poke();
      return false;
    case FocusIn:
    case FocusOut:
      // A grab's own focus events (ours or another client's) say nothing
      // of where the focus is.
      if (ev.xfocus.window != x.win || ev.xfocus.mode == NotifyGrab ||
          ev.xfocus.mode == NotifyUngrab)
        return false;
      x.keyboard_held = x.pointer_held = false;
      x.poke();
      return false;
    case PropertyNotify:
      if (ev.xproperty.window == x.win && ev.xproperty.atom == x.net_wm_state) x.poke();
      return false;
    default:
      return false;
  }
}

void ScreenHold::settle() {
  if (!x_ || !x_->pending) return;
  X& x = *x_;
  x.pending = false;
  x.sync(x.dpy, False);
  const auto old = x.set_error_handler(&ignore_x_error);
  const bool done = x.settle();
  x.sync(x.dpy, False);
  x.set_error_handler(old);
  if (done) {
    x.tries = 0;
  } else if (++x.tries < kMaxTries) {
    x.pending = true;
  }
}

int ScreenHold::retry_ms() const {
  return x_ && x_->pending ? kRetryMs : -1;
}

bool ScreenHold::real_size(int& w, int& h) const {
  if (!x_ || x_->width <= 0 || x_->height <= 0) return false;
  w = x_->width;
  h = x_->height;
  return true;
}

#else

struct ScreenHold::X {};
ScreenHold::ScreenHold() = default;
ScreenHold::~ScreenHold() = default;
void ScreenHold::start(SDL_Window* /*window*/, bool /*fullscreen*/, bool /*kiosk*/) {}
void ScreenHold::stop() {}
void ScreenHold::set_fullscreen(bool /*on*/) {}
bool ScreenHold::see(const SDL_Event& /*e*/) {
  return false;
}
void ScreenHold::settle() {}
int ScreenHold::retry_ms() const {
  return -1;
}
bool ScreenHold::real_size(int& /*w*/, int& /*h*/) const {
  return false;
}

#endif

}  // namespace backends::sdl
