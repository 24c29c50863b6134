// SPDX-License-Identifier: GPL-2.0-or-later
/* Key presses from outside, as a pupil's would come, and the time to what
   they cause. For bench/run.sh, on a virtual display.

     xprobe keys NAME KEY...
         presses each key (X keysym names: 1, Return, space, ...) into the
         window titled NAME, 300 ms apart
     xprobe frame NAME N KEY_A KEY_B
         N times, KEY_A and KEY_B in turn: the time from the press to the
         window's next damage (its changed frame on the X server)
     xprobe tone NAME FIFO BUFFER N PRE KEY POST [SILENCE_MS]
         reads the audio stream (mono 16-bit, 44100 Hz) that SDL's disk driver
         writes into FIFO, BUFFER samples a write (or a recorder of the sound
         server's output: BUFFER 1, each sample at the read that brings it); N times: presses PRE
   (or
         "-" for none), then KEY, and takes the time from KEY's press to its
         first non-silent sample, at the moment the device plays it (the write
         that holds it, plus its place in that buffer); waits for the sound to
         end and presses POST ("-": none); with SILENCE_MS, waits that long
         in silence before each PRE

     xprobe first CMD [ARG...]
         starts CMD and takes the time from its start to the X server's first
         Damage event on the screen (its first frame; nothing else may draw on
         the display meanwhile); prints that time, then the peak memory of CMD
         in KiB once it ends

   Each time is printed in microseconds, one a line. */
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): for the POSIX calls
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static void sleep_ms(int ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, NULL);
}

// The window whose title or class (the program's name, where its title is
// another language's) is `name`.
static Window find_named(Display* d, Window w, const char* name) {
  char* n = NULL;
  if (XFetchName(d, w, &n) && n) {
    int same = strcmp(n, name) == 0;
    XFree(n);
    if (same) return w;
  }
  XClassHint c = {NULL, NULL};
  if (XGetClassHint(d, w, &c)) {
    int same = (c.res_name && strcmp(c.res_name, name) == 0) ||
               (c.res_class && strcmp(c.res_class, name) == 0);
    if (c.res_name) XFree(c.res_name);
    if (c.res_class) XFree(c.res_class);
    if (same) return w;
  }
  Window root = 0, parent = 0, *kids = NULL;
  unsigned nk = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &nk)) {
    for (unsigned i = 0; i < nk && !found; ++i) found = find_named(d, kids[i], name);
    if (kids) XFree(kids);
  }
  return found;
}

static Window wait_window(Display* d, const char* name) {
  for (int i = 0; i < 200; ++i) {
    Window w = find_named(d, DefaultRootWindow(d), name);
    if (w) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    sleep_ms(50);
  }
  fprintf(stderr, "xprobe: no window named %s\n", name);
  exit(1);
}

static void press(Display* d, const char* key, int release) {
  KeySym ks = XStringToKeysym(key);
  KeyCode kc = ks == NoSymbol ? 0 : XKeysymToKeycode(d, ks);
  if (!kc) {
    fprintf(stderr, "xprobe: unknown key %s\n", key);
    exit(2);
  }
  XTestFakeKeyEvent(d, kc, True, 0);
  if (release) XTestFakeKeyEvent(d, kc, False, 0);
  XFlush(d);
}

static void release_key(Display* d, const char* key) {
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(key)), False, 0);
  XFlush(d);
}

/* --- frame */

static int damage_event;

static void drain_damage(Display* d, Damage dmg) {
  XSync(d, False);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
  }
  XDamageSubtract(d, dmg, None, None);
  XSync(d, False);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

static int wait_damage(Display* d, Damage dmg, int timeout_ms) {
  const double end = now_us() + timeout_ms * 1e3;
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == damage_event + XDamageNotify) {
        XDamageSubtract(d, dmg, None, None);
        XFlush(d);
        return 1;
      }
    }
    const double left = end - now_us();
    if (left <= 0) return 0;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, (int)(left / 1000) + 1);
  }
}

static int frame(Display* d, Window w, int n, const char* a, const char* b) {
  int err_base = 0;
  if (!XDamageQueryExtension(d, &damage_event, &err_base)) {
    fprintf(stderr, "xprobe: no Damage extension\n");
    return 1;
  }
  Damage dmg = XDamageCreate(d, w, XDamageReportNonEmpty);
  for (int i = 0; i < n; ++i) {
    const char* key = i % 2 ? b : a;
    sleep_ms(40);
    drain_damage(d, dmg);
    const double t0 = now_us();
    press(d, key, 0);
    const int got = wait_damage(d, dmg, 2000);
    const double t1 = now_us();
    release_key(d, key);
    if (!got) {
      fprintf(stderr, "xprobe: no frame after key %d\n", i);
      return 1;
    }
    printf("%.0f\n", t1 - t0);
    fflush(stdout);
  }
  return 0;
}

/* --- tone */

static pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t cv = PTHREAD_COND_INITIALIZER;
static double armed_at;   /* 0: not armed */
static double heard_at;   /* first non-silent sample after armed_at */
static double last_sound; /* time of the last non-silent sample */
static int buffer_samples = 256;
static const char* fifo_path;

/* A device closed while it has nothing to play (geodrill's, after its idle
   time) closes its end of the FIFO, and the next one opens it again: the
   reader does the same, its buffers counted from that device's first. */
static void* reader(void* arg) {
  (void)arg;
  static int16_t buf[1 << 15];
  int fd = -1;
  long long pos = 0; /* samples read so far from this device */
  for (;;) {
    if (fd < 0) {
      fd = open(fifo_path, O_RDONLY);
      if (fd < 0) {
        perror("xprobe: fifo");
        exit(1);
      }
      pos = 0;
    }
    ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(fd);
      fd = -1;
      continue;
    }
    const double t = now_us();
    const long n = got / 2;
    long first = -1;
    for (long k = 0; k < n; ++k)
      if (buf[k] != 0) {
        first = k;
        break;
      }
    pthread_mutex_lock(&mu);
    if (first >= 0) {
      last_sound = t;
      if (armed_at > 0 && heard_at == 0) {
        /* The write that holds it began playing at t; the sample comes its
           place in that buffer later. */
        const long in_buffer = (long)((pos + first) % buffer_samples);
        heard_at = t + (double)in_buffer * 1e6 / 44100.0;
        pthread_cond_signal(&cv);
      }
    }
    pthread_mutex_unlock(&mu);
    pos += n;
  }
  return NULL;
}

static int tone(Display* d, int n, const char* pre, const char* key, const char* post,
                int silence_ms) {
  pthread_t th = 0;
  pthread_create(&th, NULL, reader, NULL);
  sleep_ms(1000); /* the device opens once it has a reader */
  for (int i = 0; i < n; ++i) {
    if (silence_ms > 0) sleep_ms(silence_ms);
    if (strcmp(pre, "-") != 0) {
      press(d, pre, 1);
      sleep_ms(250);
    }
    pthread_mutex_lock(&mu);
    heard_at = 0;
    armed_at = now_us();
    pthread_mutex_unlock(&mu);
    press(d, key, 0);
    pthread_mutex_lock(&mu);
    const double t0 = armed_at;
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 5;
    while (heard_at == 0)
      if (pthread_cond_timedwait(&cv, &mu, &until) != 0) break;
    const double t1 = heard_at;
    armed_at = 0;
    pthread_mutex_unlock(&mu);
    release_key(d, key);
    if (t1 == 0) {
      fprintf(stderr, "xprobe: no sound after key %d\n", i);
      return 1;
    }
    printf("%.0f\n", t1 - t0);
    fflush(stdout);
    /* Until the sound has ended: 400 ms without a non-silent sample. */
    for (;;) {
      sleep_ms(50);
      pthread_mutex_lock(&mu);
      const double quiet = now_us() - last_sound;
      pthread_mutex_unlock(&mu);
      if (quiet > 400e3) break;
    }
    if (strcmp(post, "-") != 0) {
      press(d, post, 1);
      sleep_ms(300);
    }
  }
  return 0;
}

/* --- first */

/* The screen's Damage, watched on the root window from before the program
   starts: the first change on the screen after the start is the program's
   first frame (nothing else draws on the bench's own display). */
static int first_frame(Display* d, char** cmd) {
  int err_base = 0;
  if (!XDamageQueryExtension(d, &damage_event, &err_base)) {
    fprintf(stderr, "xprobe: no Damage extension\n");
    return 1;
  }
  Damage dmg = XDamageCreate(d, DefaultRootWindow(d), XDamageReportNonEmpty);
  drain_damage(d, dmg);
  const double t0 = now_us();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(cmd[0], cmd);
    _exit(127);
  }
  const int got = wait_damage(d, dmg, 10000);
  const double t1 = now_us();
  int status = 0;
  struct rusage ru;
  memset(&ru, 0, sizeof ru);
  if (!got) kill(pid, SIGKILL);
  wait4(pid, &status, 0, &ru);
  if (!got) {
    fprintf(stderr, "xprobe: no frame from %s\n", cmd[0]);
    return 1;
  }
  printf("%.0f\n%ld\n", t1 - t0, ru.ru_maxrss);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: see bench/xprobe.c\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "xprobe: cannot open the display\n");
    return 1;
  }
  int ev = 0, er = 0, maj = 0, min = 0;
  if (!XTestQueryExtension(d, &ev, &er, &maj, &min)) {
    fprintf(stderr, "xprobe: no XTest extension\n");
    return 1;
  }
  if (strcmp(argv[1], "first") == 0) return first_frame(d, argv + 2);
  Window w = wait_window(d, argv[2]);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  if (strcmp(argv[1], "keys") == 0) {
    for (int i = 3; i < argc; ++i) {
      press(d, argv[i], 1);
      sleep_ms(300);
    }
    return 0;
  }
  if (strcmp(argv[1], "frame") == 0 && argc == 6)
    return frame(d, w, atoi(argv[3]), argv[4], argv[5]);
  if (strcmp(argv[1], "tone") == 0 && (argc == 9 || argc == 10)) {
    fifo_path = argv[3];
    buffer_samples = atoi(argv[4]);
    return tone(d, atoi(argv[5]), argv[6], argv[7], argv[8], argc == 10 ? atoi(argv[9]) : 0);
  }
  fprintf(stderr, "usage: see bench/xprobe.c\n");
  return 2;
}
