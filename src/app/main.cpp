// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>
#include <vector>

#include "app/run.h"

#ifdef GEODRILL_HAVE_SDL
#include "backends/sdl/message_box.h"
#include "backends/sdl/sdl_backend.h"
#endif
#ifdef GEODRILL_HAVE_WEB
#include "backends/web/page_events.h"
#include "backends/web/web_backend.h"
#include "chapters/kinds.h"
#endif

// Turns the arguments after the program's name into strings and hands them to app::run with a
// factory that opens the window from the parsed options. The build fixes which one: a browser
// page, an SDL window, or an empty factory where neither is built in. The result of app::run is
// the exit code.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::WindowFactory factory;
#ifdef GEODRILL_HAVE_SDL
  factory = [](const app::Options& o, std::string& error) {
    backends::sdl::WindowOptions w;
    w.width = o.display == graph::Display::CGA ? 320 : 640;
    w.height = o.display == graph::Display::VGA   ? 480
               : o.display == graph::Display::EGA ? 350
                                                  : 200;
    w.aspect_4_3_stretch = o.display != graph::Display::VGA;
    w.scale = o.scale;
    w.fullscreen = o.fullscreen;
    w.kiosk = o.kiosk;
    w.kiosk_chord = o.kiosk_chord;
    return backends::sdl::open_window(w, error);
  };
#endif
#ifdef GEODRILL_HAVE_WEB
  factory = [](const app::Options& o, std::string& error) {
    backends::web::hand_events_to_page(&chapters::kind_name);
    return backends::web::open_page(o.scale, error);
  };
  backends::web::forward_errors();
  // Kept in a variable so that run_ended can pass the code on before main returns it.
  const int code = app::run(args, factory);
  backends::web::run_ended(code);
  return code;
#elif defined(GEODRILL_HAVE_SDL)
  return app::run(args, factory, &backends::sdl::show_start_error);
#else
  return app::run(args, factory);
#endif
}
