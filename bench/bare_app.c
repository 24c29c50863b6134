// SPDX-License-Identifier: GPL-2.0-or-later
/* The yardsticks for bench/run.sh: the least an SDL2 program does for each
   figure, through the same window surface and audio driver as geodrill.

     bare_app idle W H [SAMPLES]    window (and audio device, unless SAMPLES is 0) open,
                                    waits for events
     bare_app frame W H             each key paints one 16x16 text cell and sends that rect
     bare_app tone W H SAMPLES      each key starts a 440 Hz tone at the device's next buffer
     bare_app present W H N [full|window [X Y RW RH]]
                                    N times: fill the whole surface, or the rectangle at
                                    (X, Y) of RW x RH, and upload that; prints the CPU of
                                    this thread, the wall time, the window's size and the
                                    X server's CPU (XSERVER_PID, else 0) per present
*/
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static SDL_atomic_t g_tone_request;
static int g_tone_left; /* samples still to play; the callback's own */
static double g_phase;

static void SDLCALL callback(void* user, Uint8* stream, int len) {
  (void)user;
  Sint16* out = (Sint16*)stream;
  int n = len / 2;
  if (SDL_AtomicSet(&g_tone_request, 0)) g_tone_left = 4410; /* 100 ms */
  for (int i = 0; i < n; ++i) {
    Sint16 v = 0;
    if (g_tone_left > 0) {
      v = g_phase < 0.5 ? 6000 : -6000;
      g_phase += 440.0 / 44100.0;
      if (g_phase >= 1.0) g_phase -= 1.0;
      --g_tone_left;
    }
    out[i] = v;
  }
}

static SDL_AudioDeviceID open_audio(int samples) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = (Uint16)samples;
  want.callback = callback;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
  if (dev) SDL_PauseAudioDevice(dev, 0);
  return dev;
}

static double thread_cpu_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

/* The X server's CPU so far (the scheduler's account of all its threads):
   a present's work is shared between the program and the server. */
static double xserver_cpu_us(void) {
  const char* pid = getenv("XSERVER_PID");
  if (!pid || !*pid) return 0;
  char path[64];
  snprintf(path, sizeof path, "/proc/%s/schedstat", pid);
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  unsigned long long ns = 0;
  if (fscanf(f, "%llu", &ns) != 1) ns = 0;
  fclose(f);
  return (double)ns / 1e3;
}

static double wall_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr,
            "usage: bare_app idle|frame|tone|present W H [ARG] [full|window [X Y RW RH]]\n");
    return 2;
  }
  const char* mode = argv[1];
  int w = atoi(argv[2]), h = atoi(argv[3]);
  int full = argc > 5 && strcmp(argv[5], "full") == 0;
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("SDL_Init: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_SHOWN | (full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  SDL_Surface* s = win ? SDL_GetWindowSurface(win) : NULL;
  if (!s) {
    SDL_Log("window: %s", SDL_GetError());
    return 1;
  }
  SDL_FillRect(s, NULL, SDL_MapRGB(s->format, 0, 0, 0xAA));
  SDL_UpdateWindowSurface(win);

  if (strcmp(mode, "present") == 0) {
    int n = argc > 4 ? atoi(argv[4]) : 200;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    s = SDL_GetWindowSurface(win);
    SDL_Rect part = {0, 0, s->w, s->h};
    if (argc > 9) {
      part.x = atoi(argv[6]);
      part.y = atoi(argv[7]);
      part.w = atoi(argv[8]);
      part.h = atoi(argv[9]);
    }
    const int whole = part.x == 0 && part.y == 0 && part.w == s->w && part.h == s->h;
    double cpu = 0, wall = 0, xcpu = 0;
    for (int i = 0; i < n; ++i) {
      Uint32 c = SDL_MapRGB(s->format, (Uint8)i, 0, 0xAA);
      double c0 = thread_cpu_us(), w0 = wall_us(), x0 = xserver_cpu_us();
      SDL_FillRect(s, &part, c);
      if (whole)
        SDL_UpdateWindowSurface(win);
      else
        SDL_UpdateWindowSurfaceRects(win, &part, 1);
      cpu += thread_cpu_us() - c0;
      wall += wall_us() - w0;
      xcpu += xserver_cpu_us() - x0;
    }
    printf("%.1f %.1f %dx%d %.1f\n", cpu / n, wall / n, s->w, s->h, xcpu / n);
    return 0;
  }

  int samples = argc > 4 ? atoi(argv[4]) : 256;
  if ((strcmp(mode, "idle") == 0 || strcmp(mode, "tone") == 0) && samples > 0) open_audio(samples);
  int colour = 0;
  SDL_Event e;
  while (SDL_WaitEvent(&e)) {
    if (e.type == SDL_QUIT) break;
    if (e.type != SDL_KEYDOWN) continue;
    if (strcmp(mode, "tone") == 0) {
      SDL_AtomicSet(&g_tone_request, 1);
    } else if (strcmp(mode, "frame") == 0) {
      SDL_Rect r = {w / 2, h / 2, 16, 16};
      colour ^= 1;
      SDL_FillRect(s, &r, SDL_MapRGB(s->format, colour ? 0xFF : 0, 0xFF, 0x55));
      SDL_UpdateWindowSurfaceRects(win, &r, 1);
    }
  }
  _Exit(0);
}
