// SPDX-License-Identifier: GPL-2.0-or-later
// The page's side of the program's calls (Module.page; web_backend.cpp is
// the program's side), shared by the page's modules and the scripts that
// hook in through it (record.js, pupils.js, scorm.js): the run's options,
// its keys, and its waits for them.
import { Module } from './runtime.js';
import { argsFromQuery, optionValue, switchOn } from './options.js';
import { MAX_QUEUED_KEYS, keyCode } from './keys.js';
import { WAIT_CHOICE } from './waits.js';

const query = new URLSearchParams(location.search);

export const page = {
  args: argsFromQuery(location.search),
  traceWanted: query.has('trace'),
  traceTones: query.has('trace-tones'),
  keys: [],
  waker: null,
  readingKey: false, // the program sleeps until a key comes
  keyWaits: 0, // how often it has done so
  waitingFor: WAIT_CHOICE, // set by the program before each wait (page_waits.h)
  gestures: 0, // keys and taps so far (a refused audio start waits for the next)
  scale: 0,
  canvas: null,
  context: null,
  audio: null,
  audioSuspended: false,
  audioPeak: 0, // the loudest sample played so far (tests read it)
  firstFrameMs: 0,
  running: false,
  starting: false,
  ended: false, // a run has ended and its last screen stays
  canRestart: false,
  presented: false, // this run has shown a screen
  output: [], // this run's lines on stdout
  lastError: '',
  wantFullscreen: false,
  keyCode,
  optionValue,
  // Run before each run, in order, with the run's arguments (record.js,
  // pupils.js); each may change them. A hook that resolves to false stops
  // the start.
  beforeRun: [],
  // Told at every key wait (the record keeps what was written) and when a
  // run has ended (with its exit code).
  onKeyWait: [],
  onRunEnded: [],
  // Told the drill's events (events.js), each as a plain object: the
  // learning platform's side listens here.
  onDrillEvent: [],
};
// A lab's kiosk (?kiosk): full screen from the first key or tap and again
// after the browser left it, no full-screen toggle, a run's end starting the
// next; Ctrl+Alt+Shift+Q (END_KEY) ends the run.
page.kiosk = switchOn(page.args, 'kiosk');
page.wantFullscreen = switchOn(page.args, 'fullscreen') || page.kiosk;

// A line for the pupil under the picture (the scale that did not fit, a
// learning platform that refused the start); each one on a line of its own.
page.note = function (text) {
  const note = document.getElementById('note');
  note.textContent = note.textContent ? note.textContent + '\n' + text : text;
  note.hidden = false;
};

export const REST_FILE = 'geodrill.deferred.wasm';

export function wake() {
  if (page.waker) page.waker();
}

// The keys the program may read now: none before the voices and the rest
// of the program are in place (a key may lead straight to them), so that
// it never looks for one that is still on its way.
page.keysWaiting = () => (page.voicesIn && page.restIn ? page.keys.length : 0);

// A key for the program (a DOS key code), kept while it runs.
export function press(code) {
  if (!page.running || !code) return;
  if (page.keys.length < MAX_QUEUED_KEYS) page.keys.push(code);
  if (page.keysWaiting()) wake();
}

// The voices, a file package of their own (geodrill.data, put in place by
// voices.js), are fetched once the first picture is shown, and before a
// run that would read them without a key (a headless one). A package that
// does not come leaves the program without voices, never without keys.
page.voicesIn = false;
let voicesAsked = null;
page.loadVoices = function () {
  if (!voicesAsked) {
    voicesAsked = fetch('geodrill.data')
      .then((r) => {
        if (!r.ok) throw new Error('geodrill.data: ' + r.status);
        return r.arrayBuffer();
      })
      .then(
        (data) =>
          new Promise((resolve, reject) => {
            Module.getPreloadedPackage = () => data;
            const script = document.createElement('script');
            script.src = 'voices.js';
            script.onload = resolve;
            script.onerror = () => reject(new Error('voices.js did not load'));
            document.head.appendChild(script);
          }),
      )
      .catch((e) => console.warn('geodrill: no voices: ' + e.message))
      .then(() => {
        page.voicesIn = true;
        wake();
      });
  }
  return voicesAsked;
};

// The program comes in two parts when the build splits it: geodrill.wasm,
// all that runs until the title waits for a key, and the rest,
// geodrill.deferred.wasm (its calls go through the first part's
// placeholders). The rest is fetched and compiled once the first picture
// is shown, and a key waits for it: what a key leads to runs there. A call
// into it before then (a start the title's list did not foresee) loads it
// at once (modules/program.js).
page.restIn = false;
page.rest = null; // the rest, compiled
page.restEarly = ''; // the placeholder that first needed it before it came
let restAsked = null;
page.loadRest = function () {
  if (!restAsked) {
    restAsked = Promise.resolve(Module.wasmCompiling)
      .then((whole) => {
        const split = whole && WebAssembly.Module.imports(whole).some((i) => i.module === 'placeholder');
        if (!split || page.rest) return;
        // (As index.html does for the first part: a server that does not
        // call it application/wasm still gives it, compiled once it is in.)
        return WebAssembly.compileStreaming(fetch(REST_FILE))
          .catch(() =>
            fetch(REST_FILE)
              .then((r) => {
                if (!r.ok) throw new Error(REST_FILE + ': ' + r.status);
                return r.arrayBuffer();
              })
              .then((b) => WebAssembly.compile(b)),
          )
          .then((rest) => {
            page.rest = page.rest || rest;
          });
      })
      .catch((e) => console.warn('geodrill: the rest of the program comes at its first call: ' + e.message))
      .then(() => {
        page.restIn = true;
        wake();
      });
  }
  return restAsked;
};

// Sleeps the program until a key is waiting or ms have passed (< 0: until a key).
page.wait = function (ms) {
  return new Promise((resolve) => {
    if (page.keysWaiting()) {
      resolve();
      return;
    }
    let timer = 0;
    const done = () => {
      clearTimeout(timer);
      page.waker = null;
      page.readingKey = false;
      resolve();
    };
    page.waker = done;
    if (ms >= 0) {
      timer = setTimeout(done, ms);
    } else {
      // The first screen is whole once the program first waits for a key.
      if (!page.keyWaits) performance.mark('geodrill-first-key-wait');
      for (const hook of page.onKeyWait) hook();
      page.readingKey = true;
      page.keyWaits++;
    }
  });
};
