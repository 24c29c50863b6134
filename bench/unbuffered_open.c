// SPDX-License-Identifier: GPL-2.0-or-later
/* LD_PRELOAD shim for the key-to-tone bench: the file named by
   SDL_DISKAUDIOFILE is opened unbuffered, so that every buffer SDL's disk
   audio driver plays reaches the reading end of the pipe the moment it is
   written, as a sound card would take it. */
#define _GNU_SOURCE  // NOLINT(bugprone-reserved-identifier): for RTLD_NEXT
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE* unbuffered(FILE* f, const char* path) {
  const char* want = getenv("SDL_DISKAUDIOFILE");
  if (f && want && strcmp(path, want) == 0) setvbuf(f, NULL, _IONBF, 0);
  return f;
}

FILE* fopen(const char* path, const char* mode) {
  FILE* (*real)(const char*, const char*) = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
  return unbuffered(real(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode) {
  FILE* (*real)(const char*, const char*) =
      (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
  return unbuffered(real(path, mode), path);
}
