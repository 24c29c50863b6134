// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/sdl/present.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "backends/sdl/widen_row.h"
#include "backends/sdl/window_icon.h"
#include "dos/graph.h"
#include "platform/error_line.h"

namespace backends::sdl {

namespace {

// Room left under the desktop's usable height for the window's title bar.
constexpr int kDecorationAllowance = 40;
// The program's name, as its title screen and the desktop entry give it.
constexpr const char* kWindowTitle = "גאומטון";

bool env_equals(const char* name, const char* value) {
  const char* v = SDL_getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// How frames reach the screen.
//
// By default through the window surface: the image is scaled on the CPU and
// handed over by SDL's shared-memory upload, and OpenGL is never touched. On
// Linux SDL would otherwise open a hidden GL window to ask the driver's vendor
// whether to back the surface with a texture; on a machine without a GPU (a
// virtual display) that alone costs about 130 ms and 90 MiB before the first
// frame, for a 640x480 picture that changes a few times a minute. So the
// surface path sets SDL_HINT_FRAMEBUFFER_ACCELERATION to 0 unless the user set
// it.
//
// An accelerated renderer (the GPU scales the framebuffer) is used only where
// a GPU is likely: on Linux, under X11, Wayland or KMS, when the kernel offers
// a DRM render node. Elsewhere SDL's window surface goes through the GPU by
// itself (Windows, macOS). GEODRILL_PRESENT=surface or =gpu overrides the
// guess, e.g. for Xvfb on a machine that has a GPU.
bool want_gpu_renderer() {
  if (env_equals("GEODRILL_PRESENT", "gpu")) return true;
  if (env_equals("GEODRILL_PRESENT", "surface")) return false;
#if defined(__linux__)
  const char* drv = SDL_GetCurrentVideoDriver();
  if (!drv || (std::strcmp(drv, "x11") != 0 && std::strcmp(drv, "wayland") != 0 &&
               std::strcmp(drv, "kmsdrm") != 0)) {
    return false;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return false;
#endif
}

}  // namespace

Presenter::Presenter(const WindowOptions& opt)
    : opt_(opt), fullscreen_(opt.fullscreen || opt.kiosk) {}

Presenter::~Presenter() {
  close();
}

bool Presenter::open(std::string& error) {
  layout_w_ = std::max(1, opt_.width);
  layout_h_ = std::max(1, opt_.height);
  const Shown sh = shown_size(layout_w_, layout_h_);
  const int s = window_scale(sh);
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The title is the name the desktop's menu gives; the window's class
  // stays the program's, which the desktop entry names.
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, sh.w * s,
                             sh.h * s, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  set_window_icon(window_);
  // Under the kiosk's grab the desktop's own shortcuts (Alt+Tab, Alt+F4)
  // come to the window, which ignores them.
  if (opt_.kiosk) SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
  if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);

  const bool gpu = want_gpu_renderer();
#if defined(__linux__)
  if (!gpu) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
#endif
  if (gpu) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info;
    if (renderer_ &&
        (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  return true;
}

void Presenter::close() {
  hold_.stop();
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

// EGA's 640x350 was shown on a 4:3 monitor; so is any mode when asked.
Presenter::Shown Presenter::shown_size(int w, int h) const {
  const bool stretch = opt_.aspect_4_3_stretch || (w == 640 && h == 350);
  if (stretch && w * 3 != h * 4) return {w, w * 3 / 4};
  return {w, h};
}

// --scale, unless it does not fit the desktop; else the largest that fits.
int Presenter::window_scale(Shown sh) {
  SDL_Rect r;
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDisplayUsableBounds(display, &r) != 0) return opt_.scale > 0 ? opt_.scale : 1;
  const int fits = std::max(1, std::min(r.w / sh.w, (r.h - kDecorationAllowance) / sh.h));
  if (opt_.scale <= 0) return fits;
  if (opt_.scale <= fits) return opt_.scale;
  if (!scale_refused_) {
    plat::say_error("--scale " + std::to_string(opt_.scale) + " does not fit the desktop (" +
                    std::to_string(r.w) + "x" + std::to_string(r.h) + "); using " +
                    std::to_string(fits));
    scale_refused_ = true;
  }
  return fits;
}

// The largest whole multiple of the shown size that fits, centred.
Presenter::Dest Presenter::fit(int out_w, int out_h, Shown sh) const {
  const int s = std::max(1, std::min(out_w / sh.w, out_h / sh.h));
  const int w = sh.w * s;
  const int h = sh.h * s;
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

// What of the window surface the window shows: a window the X server has
// smaller than SDL thinks (full screen asked and not given) shows the
// surface's top left corner, its own size.
void Presenter::real_out_size(int& w, int& h) const {
  int rw = 0, rh = 0;
  if (!hold_.real_size(rw, rh)) return;
  w = std::min(w, rw);
  h = std::min(h, rh);
}

bool Presenter::to_framebuffer(int wx, int wy, int& fx, int& fy) const {
  if (!window_) return false;
  const auto& fb = graph::framebuffer();
  const int w = std::max(1, fb.width);
  const int h = std::max(1, fb.height);
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  } else {
    ow = ww;
    oh = wh;
    real_out_size(ow, oh);
  }
  if (ww <= 0 || wh <= 0 || ow <= 0 || oh <= 0) return false;
  // A high-density display has more output pixels than window points.
  const int px = static_cast<int>(static_cast<long long>(wx) * ow / ww);
  const int py = static_cast<int>(static_cast<long long>(wy) * oh / wh);
  const Dest d = fit(ow, oh, shown_size(w, h));
  if (px < d.x || py < d.y || px >= d.x + d.w || py >= d.y + d.h) return false;
  fx = static_cast<int>(static_cast<long long>(px - d.x) * w / d.w);
  fy = static_cast<int>(static_cast<long long>(py - d.y) * h / d.h);
  return true;
}

// InitGraph may choose another mode after the window opened.
void Presenter::relayout(int w, int h) {
  layout_w_ = w;
  layout_h_ = h;
  if (fullscreen_) return;
  const Shown sh = shown_size(w, h);
  const int s = window_scale(sh);
  SDL_SetWindowSize(window_, sh.w * s, sh.h * s);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Presenter::toggle_fullscreen() {
  const bool on = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = on;
  hold_.set_fullscreen(on);
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  if (!on) relayout(layout_w_, layout_h_);
  dirty_ = true;
}

bool Presenter::present_if_changed() {
  if (!dirty_ && shown_any_ && graph::framebuffer().generation == shown_generation_) return false;
  present();
  return true;
}

void Presenter::present() {
  const auto& fb = graph::framebuffer();
  const int w = std::max(1, fb.width);
  const int h = std::max(1, fb.height);
  if (w != layout_w_ || h != layout_h_) relayout(w, h);
  const Shown sh = shown_size(w, h);
  if (renderer_) {
    present_gpu(w, h, sh);
  } else {
    present_surface(w, h, sh);
  }
  shown_generation_ = fb.generation;
  shown_any_ = true;
  dirty_ = false;
}

// The framebuffer as 0xRRGGBB pixels, for the paths that upload an image.
void Presenter::fill_rgb(int w, int h) {
  graph::to_rgb(rgb_);
  if (rgb_.size() != static_cast<std::size_t>(w) * h)
    rgb_.assign(static_cast<std::size_t>(w) * h, 0);
}

void Presenter::present_gpu(int w, int h, Shown sh) {
  fill_rgb(w, h);
  if (!texture_ || tex_w_ != w || tex_h_ != h) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    tex_w_ = w;
    tex_h_ = h;
    if (!texture_) return;
  }
  SDL_UpdateTexture(texture_, nullptr, rgb_.data(), w * 4);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  const Dest d = fit(ow, oh, sh);
  const SDL_Rect dst{d.x, d.y, d.w, d.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void Presenter::present_surface(int w, int h, Shown sh) {
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return;
  int out_w = s->w, out_h = s->h;
  real_out_size(out_w, out_h);
  const Dest d = fit(out_w, out_h, sh);
  // A new surface (the window's size changed, or SDL made it anew) or a
  // window that lost its contents: the borders are painted and the picture
  // drawn and sent whole. Otherwise the borders are there already.
  const bool fresh = dirty_ || s != surface_ || s->w != surface_w_ || s->h != surface_h_;
  if (fresh) {
    surface_ = s;
    surface_w_ = s->w;
    surface_h_ = s->h;
    if (d.x > 0 || d.y > 0 || d.w < s->w || d.h < s->h)
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  }
  if (s->format->BytesPerPixel != 4 || d.w % w != 0) {
    // Uncommon surface formats: let SDL convert and scale (nearest).
    fill_rgb(w, h);
    SDL_Surface* src =
        SDL_CreateRGBSurfaceWithFormatFrom(rgb_.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
    if (src) {
      SDL_Rect dst{d.x, d.y, d.w, d.h};
      SDL_BlitScaled(src, nullptr, s, &dst);
      SDL_FreeSurface(src);
    }
    SDL_UpdateWindowSurface(window_);
    surface_shows_ = false;
    return;
  }
  const auto& fb = graph::framebuffer();
  if (fb.pixels.size() < static_cast<std::size_t>(w) * h) return;

  // The colour table, mapped once to the surface's format.
  std::uint32_t lut[256];
  graph::display_lut(lut);
  for (auto& c : lut)
    c = SDL_MapRGB(s->format, static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                   static_cast<Uint8>(c));
  const RowWidener widener(lut);

  // Whole multiples across; down, EGA's rows are stretched to 4:3, so a
  // source row covers the destination rows that map back to it.
  const int sx = d.w / w;
  const auto first_row = [&](int src_y) {
    return static_cast<int>((std::int64_t{src_y} * d.h + h - 1) / h);
  };
  auto* base = static_cast<std::uint8_t*>(s->pixels);
  const auto row_at = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * s->pitch);
  };

  // Only the part that differs from what the window shows is converted and
  // sent, unless the picture must be drawn whole: what the kernel drew on
  // since, less what the surface shows already. The surface itself is the
  // copy of what was shown; where the window cuts the picture at its edges,
  // what the kernel drew on is sent as it is.
  const std::uint8_t* pix = fb.pixels.data();
  const graph::Rect drawn = graph::take_changed();
  const bool inside = d.x >= 0 && d.y >= 0 && d.x + d.w <= s->w && d.y + d.h <= s->h;
  const bool whole = fresh || !surface_shows_ || w != shown_w_ || h != shown_h_ ||
                     d.x != shown_dest_.x || d.y != shown_dest_.y || d.w != shown_dest_.w ||
                     d.h != shown_dest_.h || std::memcmp(lut, shown_lut_, sizeof lut) != 0;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  int ax = 0, ay = 0, bx = w, by = h;  // the changed rectangle, [a, b)
  if (!whole) {
    ax = std::clamp(drawn.x0, 0, w);
    bx = std::clamp(drawn.x1, 0, w);
    ay = std::clamp(drawn.y0, 0, h);
    by = std::clamp(drawn.y1, 0, h);
    if (inside && ax < bx) {
      // Narrowed to the rows and columns that show otherwise: the first and
      // the last row that does, then the rows between until the columns
      // span all that was drawn on.
      const int rx0 = ax, rx1 = bx;
      const int shown_x = d.x + rx0 * sx;  // where column rx0 is on the surface
      const auto span = [&](int y, int& l, int& r) {
        return widener.changed_span(pix + static_cast<std::size_t>(y) * w + rx0, rx1 - rx0, sx,
                                    row_at(d.y + first_row(y)) + shown_x, l, r);
      };
      // A small rectangle is asked of the memory at once (the surface went
      // past the caches when it was written): its rows are compared whole.
      if (static_cast<std::int64_t>(by - ay) * (rx1 - rx0) * sx <= 16384) {
        for (int y = ay; y < by; ++y) {
          const auto* p = reinterpret_cast<const char*>(row_at(d.y + first_row(y)) + shown_x);
          for (int b = 0; b < (rx1 - rx0) * sx * 4; b += 64) __builtin_prefetch(p + b);
        }
      }
      int l = 0, r = 0;
      while (ay < by && !span(ay, l, r)) ++ay;
      ax = rx0 + l;
      bx = rx0 + r;
      while (by - 1 > ay && !span(by - 1, l, r)) --by;
      if (by - 1 > ay) {
        ax = std::min(ax, rx0 + l);
        bx = std::max(bx, rx0 + r);
      }
      for (int y = ay + 1; y < by - 1 && (ax > rx0 || bx < rx1); ++y) {
        if (!span(y, l, r)) continue;
        ax = std::min(ax, rx0 + l);
        bx = std::max(bx, rx0 + r);
      }
    }
    if (ay >= by || ax >= bx) {
      if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
      return;
    }
  }
  surface_shows_ = true;
  shown_w_ = w;
  shown_h_ = h;
  shown_dest_ = d;
  std::memcpy(shown_lut_, lut, sizeof lut);

  const int dx0 = d.x + ax * sx;
  const int dx1 = d.x + bx * sx;
  const int dy0 = d.y + first_row(ay);
  const int dy1 = d.y + first_row(by);
  const int cx0 = std::max(0, dx0), cx1 = std::min(s->w, dx1);
  const int cy0 = std::max(0, dy0), cy1 = std::min(s->h, dy1);
  if (cx0 >= cx1 || cy0 >= cy1) {
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return;
  }
  for (int src_y = ay; src_y < by; ++src_y) {
    const int y0 = std::max(cy0, d.y + first_row(src_y));
    const int y1 = std::min(cy1, d.y + first_row(src_y + 1));
    if (y0 >= y1) continue;
    std::uint32_t* row = row_at(y0);
    const std::uint8_t* src = pix + static_cast<std::size_t>(src_y) * w;
    if (cx0 != dx0 || cx1 != dx1) {
      // A window smaller than the picture: cut at its edges.
      for (int x = cx0; x < cx1; ++x) row[x] = lut[src[(x - d.x) / sx]];
      for (int y = y0 + 1; y < y1; ++y) copy_row(row_at(y) + cx0, row + cx0, cx1 - cx0);
    } else if (y1 - y0 == 1 && sx == 1) {
      // One window row: widened into it, past the caches.
      widener.widen_stream(src + ax, bx - ax, row + dx0);
    } else {
      // Widened once in a row of our own, which stays in the cache, then
      // copied to each window row it covers, past the caches.
      scratch_.resize(static_cast<std::size_t>(dx1 - dx0));
      widener.widen(src + ax, bx - ax, sx, scratch_.data());
      for (int y = y0; y < y1; ++y) copy_row(row_at(y) + dx0, scratch_.data(), dx1 - dx0);
    }
  }
  copy_rows_done();
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (fresh) {
    SDL_UpdateWindowSurface(window_);
  } else {
    const SDL_Rect r{cx0, cy0, cx1 - cx0, cy1 - cy0};
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }
}

}  // namespace backends::sdl
