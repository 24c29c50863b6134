// SPDX-License-Identifier: GPL-2.0-or-later
/* The yardstick for start-up: the least an SDL2 program does to show one
   frame through the window surface, then exit. Usage: bare_sdl [W H].
   It ends as geodrill does when asked to stop at its first frame: at once,
   without tearing the window down. */
#include <SDL.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  int w = argc > 2 ? atoi(argv[1]) : 640;
  int h = argc > 2 ? atoi(argv[2]) : 480;
  /* A plain software surface; SDL_FRAMEBUFFER_ACCELERATION=1 in the
     environment gives SDL's GL-backed surface instead, for comparison. */
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("SDL_Init: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_SHOWN);
  SDL_Surface* s = win ? SDL_GetWindowSurface(win) : NULL;
  if (!s) {
    SDL_Log("window: %s", SDL_GetError());
    return 1;
  }
  SDL_FillRect(s, NULL, SDL_MapRGB(s->format, 0, 0, 0xAA));
  SDL_UpdateWindowSurface(win);
  _Exit(0);
}
