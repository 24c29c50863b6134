// SPDX-License-Identifier: GPL-2.0-or-later
// CPU per present of geodrill's window: the real window backend, the
// framebuffer changed between presents as the program changes it.
//
//   present_bench SCALE|full N whole|text
//
// whole: every pixel changes (a new screen); text: one answer digit changes.
// Prints the CPU time of this thread, the wall time, the window's size and
// the X server's CPU (XSERVER_PID, else 0) per present, in us.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "dos/graph.h"

namespace {

double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double wall_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The X server's CPU so far (the scheduler's account of all its threads):
// a present's work is shared between the program and the server.
double xserver_cpu_us() {
  const char* pid = std::getenv("XSERVER_PID");
  if (!pid || !*pid) return 0;
  std::FILE* f = std::fopen((std::string("/proc/") + pid + "/schedstat").c_str(), "r");
  if (!f) return 0;
  unsigned long long ns = 0;
  if (std::fscanf(f, "%llu", &ns) != 1) ns = 0;
  std::fclose(f);
  return static_cast<double>(ns) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: present_bench SCALE|full N whole|text\n");
    return 2;
  }
  backends::sdl::WindowOptions o;
  o.fullscreen = std::strcmp(argv[1], "full") == 0;
  o.scale = o.fullscreen ? 0 : std::atoi(argv[1]);
  o.want_audio = false;
  const int n = std::atoi(argv[2]);
  const bool whole = std::strcmp(argv[3], "whole") == 0;
  std::string error;
  auto b = backends::sdl::open_window(o, error);
  if (!b) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  plat::install_backend(b.get());
  int driver = VGA, mode = VGAHi;
  InitGraph(driver, mode, "");
  SetBkColor(1);
  SetTextStyle(DefaultFont, HorizDir, 2);
  // Let the window be mapped and shown before timing.
  for (int i = 0; i < 20; ++i) {
    b->key_waiting();
    SDL_Delay(5);
  }
  double cpu = 0, wall = 0, xcpu = 0;
  for (int i = 0; i < n; ++i) {
    if (whole) {
      SetFillStyle(SolidFill, 1 + i % 15);
      Bar(0, 0, GetMaxX(), GetMaxY());
    } else {
      SetFillStyle(SolidFill, 0);
      Bar(300, 232, 340, 248);
      SetColor(14);
      OutTextXY(300, 232, i % 2 ? "12" : "34");
    }
    const double c0 = thread_cpu_us(), w0 = wall_us(), x0 = xserver_cpu_us();
    b->key_waiting();  // presents what changed
    cpu += thread_cpu_us() - c0;
    wall += wall_us() - w0;
    xcpu += xserver_cpu_us() - x0;
  }
  int w = 0, h = 0;
  if (SDL_Window* win = SDL_GetWindowFromID(1)) SDL_GetWindowSize(win, &w, &h);
  std::printf("%.1f %.1f %dx%d %.1f\n", cpu / n, wall / n, w, h, xcpu / n);
  plat::install_backend(nullptr);
  return 0;
}
