// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program (run before it starts, as Module's set-up):
// options from the query string, the picture fitted to the space the page's
// controls leave, keys, taps and the touch keypad, Web Audio, what the page
// shows when a run has ended, and the offline copy. The program's side of
// these calls is web_backend.cpp; the teacher's record kept in the browser
// is record.js, the pupil picker pupils.js (both hook in through Module.page).
(function () {
  'use strict';

  const byId = (id) => document.getElementById(id);
  const query = new URLSearchParams(location.search);

  // The query string is the command line: ?display=ega&sound-card=none gives
  // --display=ega --sound-card=none; a name without '=' (?fullscreen) is a
  // switch, and ?record= an empty value, refused as such, never the option
  // after it. trace is the page's own: each trace event as one JSON line on
  // the console (trace-tones adds the tone events); pupils is the picker's.
  const PAGE_OPTIONS = new Set(['trace', 'trace-tones', 'pupils']);
  function argsFromQuery(search) {
    const decode = (s) => {
      try {
        return decodeURIComponent(s.replace(/\+/g, ' '));
      } catch (e) {
        return s;
      }
    };
    // (No destructuring here: the build's JavaScript optimiser does not know it.)
    const args = [];
    search.replace(/^\?/, '').split('&').forEach((part) => {
      if (part === '') return;
      const eq = part.indexOf('=');
      const name = decode(eq < 0 ? part : part.slice(0, eq));
      if (PAGE_OPTIONS.has(name)) return;
      args.push(eq < 0 ? '--' + name : '--' + name + '=' + decode(part.slice(eq + 1)));
    });
    return args;
  }
  // An option's value among those arguments ('' for a bare switch), the
  // last one given winning; null when it is not there.
  function optionValue(args, name) {
    let value = null;
    args.forEach((a) => {
      if (a === '--' + name) value = '';
      else if (a.startsWith('--' + name + '=')) value = a.slice(name.length + 3);
    });
    return value;
  }

  // ---- keys, mapped as the window maps them

  const EXT = 0x100; // an extended key: DOS gives 0, then this scan code
  const NAMED = {
    Enter: 13, NumpadEnter: 13, Backspace: 8, Escape: 27, Space: 32,
    ArrowUp: EXT | 72, ArrowDown: EXT | 80, ArrowLeft: EXT | 75, ArrowRight: EXT | 77,
    Home: EXT | 71, End: EXT | 79, PageUp: EXT | 73, PageDown: EXT | 81,
    Insert: EXT | 82, Delete: EXT | 83,
    NumpadDecimal: 46, NumpadAdd: 43, NumpadSubtract: 45, NumpadMultiply: 42, NumpadDivide: 47,
  };
  // What a US keyboard gives for a key whose character on the active layout
  // is not ASCII (a Hebrew letter): every key still counts as a press.
  const US_PUNCTUATION = {
    Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Backslash: '\\',
    IntlBackslash: '\\', Semicolon: ';', Quote: "'", Backquote: '`', Comma: ',', Period: '.',
    Slash: '/',
  };
  const TAB = 9;
  const SHIFT_TAB = EXT | 15;
  const F5 = EXT | 63;
  const SHIFT_F5 = EXT | 88;

  // The DOS key code of a key press, or 0 for one the program is not given
  // (a lone Shift, F11 and F12, anything with Ctrl, Alt or Meta: those stay
  // the browser's). Digits go by the key's place, top row or keypad, whatever
  // the layout and Num Lock say.
  function keyCode(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return 0;
    const code = e.code || '';
    let m = /^(?:Digit|Numpad)([0-9])$/.exec(code);
    if (m) return 48 + Number(m[1]);
    if (code === 'Tab') return e.shiftKey ? SHIFT_TAB : TAB;
    if (Object.prototype.hasOwnProperty.call(NAMED, code)) return NAMED[code];
    m = /^F([0-9]+)$/.exec(code);
    if (m) {
      const n = Number(m[1]);
      return n >= 1 && n <= 10 ? EXT | ((e.shiftKey ? 84 : 59) + n - 1) : 0;
    }
    const key = e.key || '';
    if (key.length === 1 && key.charCodeAt(0) > 32 && key.charCodeAt(0) < 127) {
      return key.charCodeAt(0);
    }
    m = /^Key([A-Z])$/.exec(code);
    if (m) {
      const caps = typeof e.getModifierState === 'function' && e.getModifierState('CapsLock');
      const c = m[1].charCodeAt(0);
      return Boolean(e.shiftKey) !== Boolean(caps) ? c : c + 32;
    }
    if (Object.prototype.hasOwnProperty.call(US_PUNCTUATION, code)) {
      return US_PUNCTUATION[code].charCodeAt(0);
    }
    return 0;
  }

  // Which keys the page keeps from the browser. F5 (reload) is always the
  // browser's: the program never waits for it, and the record survives a
  // reload. Tab moves between the page's buttons, but for the voice player,
  // which takes it while a voice plays.
  function programKeeps(code) {
    if (code === F5 || code === SHIFT_F5) return false;
    if (code === TAB || code === SHIFT_TAB) return page.waitingFor === WAIT_VOICE;
    return code !== 0;
  }

  // A BIOS keyboard buffer holds 15 keys; further presses were dropped.
  const MAX_QUEUED_KEYS = 15;
  // What the program waits for (web_backend.cpp sets it).
  const WAIT_CHOICE = 0;
  const WAIT_ANY = 1;
  const WAIT_VOICE = 2;
  // A tap on the picture where any key goes on.
  const TAP_KEY = 13;

  const page = {
    args: argsFromQuery(location.search),
    traceWanted: query.has('trace'),
    traceTones: query.has('trace-tones'),
    keys: [],
    waker: null,
    readingKey: false, // the program sleeps until a key comes
    keyWaits: 0, // how often it has done so
    waitingFor: WAIT_CHOICE,
    gestures: 0, // keys and taps so far (a refused audio start waits for the next)
    scale: 0,
    canvas: null,
    context: null,
    audio: null,
    audioSuspended: false,
    audioPeak: 0, // the loudest sample played so far (tests read it)
    firstFrameMs: 0,
    running: false,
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
  };
  // A switch of the query string: ?name or ?name=yes on, ?name=no off.
  const switchOn = (name) => {
    const v = optionValue(page.args, name);
    return v !== null && !/^(no|false|off|0)$/i.test(v);
  };
  // A lab's kiosk (?kiosk): full screen from the first key or tap and again
  // after the browser left it, no full-screen toggle, a run's end starting the
  // next; Ctrl+Alt+Shift+Q (END_KEY) ends the run.
  page.kiosk = switchOn('kiosk');
  page.wantFullscreen = switchOn('fullscreen') || page.kiosk;
  const END_KEY = -1;

  function press(code) {
    if (!page.running || !code) return;
    if (page.keys.length < MAX_QUEUED_KEYS) page.keys.push(code);
    if (page.keysWaiting()) wake();
  }

  function wake() {
    if (page.waker) page.waker();
  }

  // The keys the program may read now: none before the voices are in place
  // (a key may lead straight to them), so that it never looks for one that
  // is still on its way.
  page.keysWaiting = () => (page.voicesIn ? page.keys.length : 0);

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

  // ---- the picture: emulated pixels, shown at 4:3, filling the stage

  // A whole scale of device pixels is kept where it fills at least this
  // much of the largest fit; below it (a phone), the largest fit is taken,
  // every source pixel still within one device pixel of the others.
  const WHOLE_SCALE_FILLS = 0.75;
  let scaleSaid = false;

  page.open = function (scale) {
    page.scale = scale > 0 ? scale : 0;
    page.canvas = byId('screen');
    if (!page.canvas) return false;
    page.context = page.canvas.getContext('2d', { alpha: false });
    fit();
    return !!page.context;
  };

  // The emulated screen's size, known from the options before the first frame.
  function sizeForDisplay() {
    const canvas = byId('screen');
    const display = optionValue(page.args, 'display') || 'vga';
    const size = { vga: [640, 480], ega: [640, 350], cga: [320, 200] }[display];
    if (canvas && size) {
      canvas.width = size[0];
      canvas.height = size[1];
    }
  }

  // The size in device pixels the picture takes in a stage of availW x
  // availH device pixels: {w, h, scale} (scale 0 when not whole).
  function fitted(shownW, shownH, availW, availH, wanted) {
    const best = Math.min(availW / shownW, availH / shownH);
    let s = Math.floor(best);
    if (wanted > 0) {
      if (wanted <= best) s = wanted;
      else if (!scaleSaid) {
        scaleSaid = true;
        const used = s >= 1 ? String(s) : 'a smaller size';
        console.warn(`geodrill: --scale ${wanted} does not fit the page; using ${used}`);
        const note = byId('note');
        note.textContent =
          s >= 1 ? `הגודל ${wanted} גדול מהמסך; מוצג בגודל ${s}.` : `הגודל ${wanted} גדול מהמסך; מוצג קטן יותר.`;
        note.hidden = false;
      }
      if (s >= 1) return { w: shownW * s, h: shownH * s, scale: s };
    } else if (s >= 1 && s >= best * WHOLE_SCALE_FILLS) {
      return { w: shownW * s, h: shownH * s, scale: s };
    }
    const w = Math.max(1, Math.floor(shownW * best));
    return { w, h: Math.max(1, Math.round((w * 3) / 4)), scale: 0 };
  }

  function fit() {
    const canvas = byId('screen');
    const stage = byId('stage');
    if (!canvas || !stage) return;
    const dpr = window.devicePixelRatio || 1;
    // Every mode was shown on a 4:3 monitor: EGA's 640x350 and CGA's 320x200 stretched.
    const shownW = canvas.width;
    const shownH = (canvas.width * 3) / 4;
    // (clientWidth is rounded to whole CSS pixels: the picture could spill over.)
    const space = stage.getBoundingClientRect();
    const size = fitted(
      shownW,
      shownH,
      Math.floor(space.width * dpr + 0.001),
      Math.floor(space.height * dpr + 0.001),
      page.scale,
    );
    canvas.style.width = size.w / dpr + 'px';
    canvas.style.height = size.h / dpr + 'px';
    canvas.dataset.scale = String(size.scale);
    canvas.classList.add('fitted');
  }
  page.fit = fit;

  // The picture, w x h RGBA bytes (a view of the program's memory, read
  // at once), of which the rectangle at (x, y), cw x ch, changed.
  page.present = function (rgba, w, h, x = 0, y = 0, cw = w, ch = h) {
    const canvas = page.canvas;
    if (!canvas) return;
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      fit();
      x = y = 0;
      cw = w;
      ch = h;
    }
    const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, w * h * 4);
    page.context.putImageData(new ImageData(pixels, w, h), 0, 0, x, y, cw, ch);
    page.presented = true;
    if (!page.firstFrameMs) {
      page.firstFrameMs = performance.now();
      performance.mark('geodrill-first-frame');
      setTimeout(() => {
        page.loadVoices();
        if (page.afterFirstFrame) page.afterFirstFrame();
      }, 0);
    }
  };

  // ---- sound: one Web Audio output fed from the program's mixer

  // Silence this long (and nothing still to play) suspends the output.
  const QUIET_SUSPEND_MS = 3000;
  let quietSince = 0;

  // Opens the output within a key or a tap, which is what lets a browser
  // start it; resumes one that a browser refused or stopped.
  function startAudio() {
    if (page.audio) {
      if (!page.audioSuspended && page.audio.context.state !== 'running') {
        page.audio.context.resume().catch(() => {});
      }
      return;
    }
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return;
    let context;
    try {
      // The mixer's own rate, as in headless runs; the browser resamples.
      context = new AudioContextClass({ sampleRate: 44100 });
    } catch (e) {
      try {
        context = new AudioContextClass();
      } catch (e2) {
        return;
      }
    }
    // A ScriptProcessor runs its callback on this thread, where the program
    // and its mixer live; it pulls the mixed samples while the program sleeps.
    const node = context.createScriptProcessor(page.audioBuffer, 0, 1);
    node.onaudioprocess = (ev) => {
      const out = ev.outputBuffer.getChannelData(0);
      if (!Module._geodrill_render) {
        out.fill(0);
        return;
      }
      const at = Module._geodrill_render(out.length) >> 1;
      let peak = 0;
      for (let i = 0; i < out.length; ++i) {
        const v = HEAP16[at + i];
        out[i] = v / 32768;
        if (v > peak) peak = v;
        else if (-v > peak) peak = -v;
      }
      if (peak > page.audioPeak) page.audioPeak = peak;
      const now = performance.now();
      if (peak > 0 || Module._geodrill_audio_busy()) {
        quietSince = now;
      } else if (now - quietSince > QUIET_SUSPEND_MS && !page.audioSuspended) {
        page.audioSuspended = true;
        context.suspend().catch(() => {});
      }
    };
    node.connect(context.destination);
    quietSince = performance.now();
    page.audio = { context, node };
    context.resume().catch(() => {});
  }
  page.audioBuffer = 2048;

  // The program's first wish for sound: the sample rate once the output
  // runs, waiting up to timeoutMs for it; 0 when the browser refuses it.
  page.openAudio = async function (timeoutMs, buffer) {
    page.audioBuffer = buffer;
    if (!page.audio) startAudio();
    if (!page.audio) return 0;
    const context = page.audio.context;
    const until = performance.now() + timeoutMs;
    while (context.state !== 'running' && !page.audioSuspended && performance.now() < until) {
      await new Promise((r) => setTimeout(r, 20));
    }
    return context.state === 'running' || page.audioSuspended ? context.sampleRate : 0;
  };

  // A sound is coming: the output suspended after a quiet while plays again.
  page.resumeAudio = function () {
    if (!page.audio || !page.audioSuspended) return false;
    page.audioSuspended = false;
    quietSince = performance.now();
    page.audio.context.resume().catch(() => {});
    return true;
  };

  // A key or a tap: what browsers let a page start only then.
  function gesture() {
    page.gestures++;
    startAudio();
    if (page.wantFullscreen && !document.fullscreenElement) {
      page.wantFullscreen = page.kiosk;
      toggleFullscreen();
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden && page.audio && !page.audioSuspended && page.audio.context.state !== 'running') {
      page.audio.context.resume().catch(() => {});
    }
  });

  function toggleFullscreen() {
    const root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (root.requestFullscreen) {
      // Escape is the program's key: where the browser allows it, it stays
      // the program's in full screen too (holding it leaves full screen).
      root
        .requestFullscreen()
        .then(() => navigator.keyboard && navigator.keyboard.lock && navigator.keyboard.lock(['Escape']))
        .catch(() => {});
    }
  }

  // ---- the end of a run

  page.runEnded = function (code) {
    page.running = false;
    page.ended = true;
    page.keys.length = 0;
    const message = byId('end-message');
    const detail = byId('end-detail');
    // The program's own line is English: it keeps its direction.
    message.classList.toggle('error', code !== 0);
    const wroteText = code === 0 && !page.presented && page.output.length > 0;
    if (wroteText) {
      // --help or --version: their text on the page, in the picture's place.
      showText(optionValue(page.args, 'version') !== null ? 'גרסה' : 'אפשרויות התכנית', page.output.join('\n'));
      message.textContent = '';
      detail.textContent = '';
    } else if (code === 0) {
      message.textContent = 'התרגול הסתיים. מקש או נגיעה בתמונה מתחילים מחדש.';
      detail.textContent = '';
    } else {
      message.textContent = 'שגיאה: ';
      detail.textContent = page.lastError || 'exit code ' + code;
    }
    // A bad option stays bad, and a text stays the same: starting again
    // would only say it again.
    page.canRestart = code !== 2 && !wroteText;
    byId('again').hidden = !page.canRestart;
    byId('loading').hidden = true;
    byId('end').hidden = false;
    for (const hook of page.onRunEnded) hook(code);
  };

  // Offers a file the run wrote to its file system as a download beside
  // the "start again" button: page.offerDownload('/report.html', 'report.html', 'text/html').
  page.offerDownload = function (path, name, type) {
    let data;
    try {
      data = FS.readFile(path);
    } catch (e) {
      return false;
    }
    const link = document.createElement('a');
    link.className = 'button';
    link.href = URL.createObjectURL(new Blob([data], { type: type || 'application/octet-stream' }));
    link.download = name;
    link.textContent = 'להורדת ' + name;
    byId('downloads').appendChild(link);
    return true;
  };

  function showText(title, text) {
    const box = byId('text');
    const heading = document.createElement('h1');
    heading.dir = 'rtl';
    heading.textContent = title;
    box.replaceChildren(heading, document.createTextNode(text));
    box.hidden = false;
    byId('screen').classList.add('gone');
  }

  async function start() {
    if (page.running || page.starting) return;
    page.starting = true;
    try {
      byId('end').hidden = true;
      byId('downloads').replaceChildren();
      page.ended = false;
      page.canRestart = false;
      const args = page.args.slice();
      for (const hook of page.beforeRun) {
        if ((await hook(args)) === false) return;
      }
      page.keys.length = 0;
      page.lastError = '';
      page.output = [];
      page.presented = false;
      page.running = true;
      page.runArgs = args;
      Module.callMain(args);
    } finally {
      page.starting = false;
    }
  }
  page.start = start;

  // ---- the offline copy: a service worker keeps the page's files

  // A new version, fetched and checked whole by the worker during an
  // earlier visit, takes over here before the program starts: the page
  // loads again, every file of the new version. The old worker hands over
  // only once it is idle, and a request that reaches it while it stops
  // starts it again and leaves the new version waiting (until the browser
  // next finds it idle, or the next start): so the page asks once it has
  // loaded, not while its own files are still coming in.
  function offlineCopy() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return null;
    const sw = navigator.serviceWorker;
    const registered = sw
      .register('sw.js', { updateViaCache: 'none' })
      .then((registration) => {
        // Looked for at every start (a browser may wait a day otherwise).
        registration.update().catch(() => {});
        return registration;
      })
      .catch((e) => {
        console.warn('geodrill: no offline copy: ' + e.message);
        return null;
      });
    return async () => {
      const registration = await registered;
      // Inside a learning platform the attempt has begun (scorm.js): a
      // reload would end it, so the new version waits for the browser to
      // let it take over once no page of the old one is open.
      if (!registration || !registration.waiting || !sw.controller || page.platform) return true;
      if (document.readyState !== 'complete') {
        await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
      }
      const waiting = registration.waiting;
      if (!waiting) return true;
      return new Promise((resolve) => {
        // A worker that does not answer in time: this run goes on with the
        // version it has, and a late hand-over does not reload it.
        const timer = setTimeout(() => {
          sw.removeEventListener('controllerchange', changed);
          resolve(true);
        }, 10000);
        function changed() {
          clearTimeout(timer);
          location.reload();
          resolve(false);
        }
        sw.addEventListener('controllerchange', changed, { once: true });
        waiting.postMessage('take-over');
      });
    };
  }

  // ---- the program's module

  Module.page = page;
  Module.noInitialRun = true;
  // A run that ends inside a wait (a headless run's key script used up)
  // closes its outputs and exits from where it is; the page hears it here.
  // The runtime also calls this once the program first sleeps (its stack
  // saved by Asyncify, whose data is set then): that is no end.
  Module.quit = (code, toThrow) => {
    if (page.running && !Asyncify.currData) page.runEnded(code);
    throw toThrow;
  };
  // Ended from inside a wait that the page woke (the kiosk's end), the exit
  // comes back through that wake-up's promise: it is no error.
  window.addEventListener('unhandledrejection', (e) => {
    if (e.reason instanceof ExitStatus) e.preventDefault();
  });
  if (Module.wasmCompiling) {
    Module.instantiateWasm = (imports, done) => {
      Module.wasmCompiling
        .then((module) => WebAssembly.instantiate(module, imports).then((i) => done(i, module)))
        .catch((e) => Module.onAbort('WebAssembly: ' + e));
      return {}; // the exports come later, through done
    };
  }
  Module.print = (line) => {
    if (page.running) page.output.push(line);
    console.log(line);
  };
  // stderr, on the console: one clear line a message (the program hands the
  // page its error lines itself, as page.lastError); the command line's
  // usage that follows a bad option means nothing on a page and is left out.
  let inUsage = false;
  Module.printErr = (line) => {
    if (/^usage: /.test(line)) inUsage = true;
    else if (!inUsage || !/^\s/.test(line)) inUsage = false;
    if (inUsage) return;
    console.error(line);
  };
  // A headless run reads its keys from its script, not from the page: its
  // voices come first.
  page.beforeRun.push(async (args) => {
    if (optionValue(args, 'headless') !== null) await page.loadVoices();
  });
  // Only a page that an earlier visit's worker serves can have a new
  // version waiting, looked for before the run: the page's first run
  // decides, and a run started again on the same page keeps that decision.
  // A first visit starts at once and registers the worker after its first
  // picture, which the worker's start would otherwise delay.
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller) {
    const offline = offlineCopy();
    let takenOver = null;
    if (offline) {
      page.beforeRun.unshift(() => {
        if (!takenOver) takenOver = offline();
        return takenOver;
      });
    }
  } else {
    page.afterFirstFrame = offlineCopy;
  }
  Module.onRuntimeInitialized = () => {
    byId('loading').hidden = true;
    start();
  };
  Module.onAbort = (what) => {
    page.running = false;
    const end = byId('end');
    if (!end) return;
    byId('loading').hidden = true;
    end.hidden = false;
    byId('again').hidden = true;
    byId('end-message').textContent = 'התכנית נעצרה: ';
    byId('end-message').classList.add('error');
    byId('end-detail').textContent = String(what);
  };

  // ---- the page's controls

  // A button or a link of the page has the keys' focus (Enter and Space are its own).
  const controlFocused = () => {
    const a = document.activeElement;
    return a && a !== document.body && /^(BUTTON|A|INPUT)$/.test(a.tagName);
  };

  function setUp() {
    sizeForDisplay();
    fit();
    window.addEventListener('keydown', (e) => {
      gesture();
      if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
        e.preventDefault();
        if (!e.repeat && !page.kiosk) toggleFullscreen();
        return;
      }
      if (page.kiosk && e.ctrlKey && e.altKey && e.shiftKey && e.code === 'KeyQ') {
        e.preventDefault();
        press(END_KEY);
        return;
      }
      const code = keyCode(e);
      if (!programKeeps(code)) return;
      if (page.running) {
        e.preventDefault();
        press(code);
      } else if (page.canRestart && !e.repeat && !controlFocused()) {
        // The run's end: a key starts again.
        e.preventDefault();
        start();
      }
    });
    window.addEventListener('pointerdown', gesture, { passive: true });
    window.addEventListener('touchend', () => startAudio(), { passive: true });

    // A tap on the picture: the key where the program waits for any key,
    // and at the run's end a new run. A mouse's click is not one (it gives
    // the page the keyboard's focus, in a learning platform's frame too).
    byId('stage').addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'mouse' || e.button > 0 || !byId('pupils').hidden) return;
      if (page.running) {
        if (page.readingKey && page.waitingFor === WAIT_ANY) press(TAP_KEY);
      } else if (page.canRestart) {
        start();
      }
    });

    // Refitted whenever the stage changes: the keypad shown or hidden, the
    // record's controls, rotation, resizing, full screen.
    const stage = byId('stage');
    if (window.ResizeObserver) new ResizeObserver(() => fit()).observe(stage);
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);

    const keypad = byId('keypad');
    for (const button of keypad.querySelectorAll('button[data-key]')) {
      button.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        press(Number(button.dataset.key));
      });
      // A keyboard's Enter or Space on a focused key of the keypad.
      button.addEventListener('click', (e) => {
        if (e.detail === 0) press(Number(button.dataset.key));
      });
    }
    const clicked = (id, action) =>
      byId(id).addEventListener('click', (e) => {
        action();
        e.currentTarget.blur();
      });
    clicked('keypad-toggle', () => {
      const shown = getComputedStyle(keypad).display !== 'none';
      const root = document.documentElement.classList;
      root.toggle('keypad-on', !shown);
      root.toggle('keypad-off', shown);
    });
    clicked('fullscreen', toggleFullscreen);
    byId('fullscreen').hidden = page.kiosk;
    clicked('again', start);
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUp);
  } else {
    setUp();
  }
})();
