// SPDX-License-Identifier: GPL-2.0-or-later
// The program's module, which index.html makes and geodrill.js fills, and
// the parts of emscripten's runtime the page reads: geodrill.js defines
// them as globals of the window once it runs (they are not there before).
export const Module = globalThis.Module;

// The program's memory as 16-bit samples (a new view after each growth).
export const heap16 = () => globalThis.HEAP16;
// The program's file system.
export const fileSystem = () => globalThis.FS;
// Whether the program is asleep in a wait (Asyncify has saved its stack).
export const sleeping = () => Boolean(globalThis.Asyncify && globalThis.Asyncify.currData);
// Whether a thrown value is the program's exit.
export const isExit = (value) =>
  typeof globalThis.ExitStatus === 'function' && value instanceof globalThis.ExitStatus;
