// SPDX-License-Identifier: GPL-2.0-or-later
// The window and how frames reach it: its size at a whole scale of the
// framebuffer (EGA shown at 4:3), full screen, and the two present paths,
// the window surface (only what changed is converted and sent) and the GPU
// (the renderer scales a texture).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/sdl/screen_hold.h"
#include "backends/sdl/sdl_backend.h"

namespace backends::sdl {

class Presenter {
 public:
  explicit Presenter(const WindowOptions& opt);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  Presenter(Presenter&&) = delete;
  Presenter& operator=(Presenter&&) = delete;

  // Creates the window, and its renderer where a GPU is likely; false and a
  // one-line cause when SDL cannot.
  bool open(std::string& error);
  // The window and what it holds go; SDL itself stays.
  void close();
  SDL_Window* window() const { return window_; }
  // Full screen kept on the screen (and a kiosk kept there), from the
  // window's last X window on (SdlBackend::open).
  void hold_screen() { hold_.start(window_, fullscreen_, opt_.kiosk); }
  ScreenHold& hold() { return hold_; }

  // Shows the framebuffer when it changed or the window must be painted;
  // whether it did.
  bool present_if_changed();
  void toggle_fullscreen();
  // A point of the window (in its own coordinates, as mouse events give
  // them) as a pixel of the framebuffer shown; false outside the picture.
  bool to_framebuffer(int wx, int wy, int& fx, int& fy) const;
  // A lab's kiosk (WindowOptions::kiosk): full screen that stays.
  bool kiosk() const { return opt_.kiosk; }
  const plat::KeyChord& kiosk_chord() const { return opt_.kiosk_chord; }
  // The window lost its contents: paint it whole at the next present.
  void repaint() { dirty_ = true; }
  // The renderer's device was reset: its textures went with it.
  void device_reset() {
    texture_ = nullptr;
    dirty_ = true;
  }

 private:
  struct Shown {
    int w, h;
  };
  struct Dest {
    int x, y, w, h;
  };

  Shown shown_size(int w, int h) const;
  int window_scale(Shown sh);
  Dest fit(int out_w, int out_h, Shown sh) const;
  void real_out_size(int& w, int& h) const;
  void relayout(int w, int h);
  void present();
  void fill_rgb(int w, int h);
  void present_gpu(int w, int h, Shown sh);
  void present_surface(int w, int h, Shown sh);

  WindowOptions opt_;
  bool fullscreen_;
  bool scale_refused_ = false;  // said once that --scale does not fit
  ScreenHold hold_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0;
  int tex_h_ = 0;
  int layout_w_ = 640;  // framebuffer size the window is laid out for
  int layout_h_ = 480;
  std::vector<std::uint32_t> rgb_;
  // What the window surface shows: the framebuffer's size, where on the
  // surface and through which colour table it was drawn, and the surface it
  // was drawn on. surface_shows_: the surface holds the last picture, so a
  // present draws only what changed since.
  bool surface_shows_ = false;
  int shown_w_ = 0;
  int shown_h_ = 0;
  Dest shown_dest_{};
  std::vector<std::uint32_t> scratch_;  // one widened row
  std::uint32_t shown_lut_[256] = {};
  SDL_Surface* surface_ = nullptr;
  int surface_w_ = 0;
  int surface_h_ = 0;
  std::uint64_t shown_generation_ = 0;
  bool shown_any_ = false;
  bool dirty_ = true;  // the window needs painting whatever the framebuffer says
};

}  // namespace backends::sdl
