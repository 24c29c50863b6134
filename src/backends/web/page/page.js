// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program (run before it starts, as Module's set-up):
// options from the query string, the canvas fitted to the browser window,
// keys and the touch keypad, Web Audio, and what the page offers when a run
// has ended. The program's side of these calls is web_backend.cpp.
(function () {
  'use strict';

  const byId = (id) => document.getElementById(id);

  // The query string is the command line: ?display=ega&sound-card=none gives
  // --display=ega --sound-card=none; a name without '=' (?fullscreen) is a
  // switch, and ?record= an empty value, refused as such, never the option
  // after it. trace is the page's own: each trace event as one JSON line on
  // the console (trace-tones adds the tone events).
  const PAGE_OPTIONS = new Set(['trace', 'trace-tones']);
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

  // The DOS key code of a key press, or 0 for one the program is not given
  // (a lone Shift, F11 and F12, anything with Ctrl, Alt or Meta: those stay
  // the browser's). Digits go by the key's place, top row or keypad, whatever
  // the layout and Num Lock say.
  function keyCode(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return 0;
    const code = e.code || '';
    let m = /^(?:Digit|Numpad)([0-9])$/.exec(code);
    if (m) return 48 + Number(m[1]);
    if (code === 'Tab') return e.shiftKey ? EXT | 15 : 9;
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

  // A BIOS keyboard buffer holds 15 keys; further presses were dropped.
  const MAX_QUEUED_KEYS = 15;

  const page = {
    args: argsFromQuery(location.search),
    traceWanted: new URLSearchParams(location.search).has('trace'),
    traceTones: new URLSearchParams(location.search).has('trace-tones'),
    keys: [],
    waker: null,
    readingKey: false, // the program sleeps until a key comes
    keyWaits: 0, // how often it has done so
    scale: 0,
    canvas: null,
    context: null,
    audio: null,
    audioPeak: 0, // the loudest sample played so far (tests read it)
    firstFrameMs: 0,
    running: false,
    lastError: '',
    wantFullscreen: false,
    keyCode,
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
    wake();
  }

  function wake() {
    if (page.waker) page.waker();
  }

  // Sleeps the program until a key is waiting or ms have passed (< 0: until a key).
  page.wait = function (ms) {
    return new Promise((resolve) => {
      if (page.keys.length) {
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
        page.readingKey = true;
        page.keyWaits++;
      }
    });
  };

  // ---- the canvas: emulated pixels, shown at 4:3 at the largest whole scale

  page.open = function (scale) {
    page.scale = scale > 0 ? scale : 0;
    page.canvas = byId('screen');
    if (!page.canvas) return false;
    page.context = page.canvas.getContext('2d', { alpha: false });
    fit();
    return !!page.context;
  };

  function fit() {
    const canvas = page.canvas;
    const stage = byId('stage');
    if (!canvas || !stage) return;
    const dpr = window.devicePixelRatio || 1;
    // Every mode was shown on a 4:3 monitor: EGA's 640x350 and CGA's 320x200 stretched.
    const shownW = canvas.width;
    const shownH = (canvas.width * 3) / 4;
    const fitsW = (stage.clientWidth * dpr) / shownW;
    const fitsH = (stage.clientHeight * dpr) / shownH;
    let s = page.scale || Math.floor(Math.min(fitsW, fitsH));
    // Smaller than the emulated screen: shrink it rather than cut it off.
    if (s < 1) s = Math.max(0.1, Math.min(fitsW, fitsH));
    canvas.style.width = (shownW * s) / dpr + 'px';
    canvas.style.height = (shownH * s) / dpr + 'px';
  }

  page.present = function (rgba, w, h) {
    const canvas = page.canvas;
    if (!canvas) return;
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      fit();
    }
    page.context.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
    if (!page.firstFrameMs) {
      page.firstFrameMs = performance.now();
      performance.mark('geodrill-first-frame');
    }
  };

  // ---- sound: one Web Audio output fed from the program's mixer

  page.openAudio = async function (timeoutMs, buffer) {
    if (page.audio) return page.audio.context.sampleRate;
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) return 0;
    let context;
    try {
      // The mixer's own rate, as in headless runs; the browser resamples.
      context = new AudioContextClass({ sampleRate: 44100 });
    } catch (e) {
      try {
        context = new AudioContextClass();
      } catch (e2) {
        return 0;
      }
    }
    if (context.state !== 'running') {
      context.resume().catch(() => {});
      const until = performance.now() + timeoutMs;
      while (context.state !== 'running' && performance.now() < until) {
        await new Promise((r) => setTimeout(r, 20));
      }
    }
    if (context.state !== 'running') {
      context.close().catch(() => {});
      return 0;
    }
    // A ScriptProcessor runs its callback on this thread, where the program
    // and its mixer live; it pulls the mixed samples while the program sleeps.
    const node = context.createScriptProcessor(buffer, 0, 1);
    node.onaudioprocess = (ev) => {
      const out = ev.outputBuffer.getChannelData(0);
      const at = Module._geodrill_render(out.length) >> 1;
      let peak = page.audioPeak;
      for (let i = 0; i < out.length; ++i) {
        const v = HEAP16[at + i];
        out[i] = v / 32768;
        if (v > peak) peak = v;
        else if (-v > peak) peak = -v;
      }
      page.audioPeak = peak;
    };
    node.connect(context.destination);
    page.audio = { context, node };
    return context.sampleRate;
  };

  // A browser lets audio start on a key or a tap; it may stop it when the
  // tab is hidden.
  function gesture() {
    if (page.audio && page.audio.context.state !== 'running') {
      page.audio.context.resume().catch(() => {});
    }
    if (page.wantFullscreen && !document.fullscreenElement) {
      page.wantFullscreen = page.kiosk;
      toggleFullscreen();
    }
  }
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden && page.audio && page.audio.context.state !== 'running') {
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
    page.keys.length = 0;
    const end = byId('end');
    if (!end) return;
    const message = byId('end-message');
    const detail = byId('end-detail');
    const again = byId('again');
    end.hidden = false;
    // The program's own line is English: it keeps its direction.
    message.classList.toggle('error', code !== 0);
    if (code === 0) {
      message.textContent = 'התרגול הסתיים.';
      detail.textContent = '';
    } else {
      message.textContent = 'שגיאה: ';
      detail.textContent = page.lastError || 'exit code ' + code;
    }
    // A bad option stays bad: starting again would only say it again.
    again.hidden = code === 2;
    // The teacher's record (?record=NAME.csv), every run of this page in it.
    const path = optionValue(page.args, 'record');
    if (path && code !== 2) {
      byId('downloads').replaceChildren();
      page.offerDownload(path, path.split('/').pop() || 'record.csv', 'text/csv');
    }
  };

  // Offers a file the run wrote to its file system as a download beside
  // the "start again" button: page.offerDownload('/record.csv', 'record.csv', 'text/csv').
  page.offerDownload = function (path, name, type) {
    let data;
    try {
      data = FS.readFile(path);
    } catch (e) {
      return false;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([data], { type: type || 'application/octet-stream' }));
    link.download = name;
    link.textContent = 'להורדת ' + name;
    byId('downloads').appendChild(link);
    return true;
  };

  function start() {
    byId('end').hidden = true;
    page.keys.length = 0;
    page.lastError = '';
    page.running = true;
    Module.callMain(page.args.slice());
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
  Module.print = (line) => console.log(line);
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
  Module.onRuntimeInitialized = () => {
    const loading = byId('loading');
    if (loading) loading.hidden = true;
    start();
  };
  Module.onAbort = (what) => {
    page.running = false;
    const end = byId('end');
    if (!end) return;
    end.hidden = false;
    byId('end-message').textContent = 'התכנית נעצרה: ';
    byId('end-message').classList.add('error');
    byId('end-detail').textContent = String(what);
  };

  // ---- the page's controls

  function setUp() {
    // Browsers do not let a page opened from a file fetch its .wasm and .data.
    if (location.protocol === 'file:') {
      byId('loading').textContent = 'את הדף יש לפתוח דרך שרת אינטרנט, לא מקובץ.';
    }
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
      if (!code) return;
      // Once the run has ended the page's own buttons take the keys.
      if (!page.running) return;
      e.preventDefault();
      press(code);
    });
    for (const type of ['pointerdown', 'pointerup', 'touchend', 'click']) {
      window.addEventListener(type, gesture, { passive: true });
    }
    window.addEventListener('resize', fit);

    const keypad = byId('keypad');
    const touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    keypad.hidden = !touch;
    for (const button of keypad.querySelectorAll('button[data-key]')) {
      button.addEventListener('pointerdown', (e) => {
        e.preventDefault();
        gesture();
        press(Number(button.dataset.key));
      });
    }
    const clicked = (id, action) =>
      byId(id).addEventListener('click', (e) => {
        action();
        e.currentTarget.blur();
      });
    clicked('keypad-toggle', () => {
      keypad.hidden = !keypad.hidden;
      fit();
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
