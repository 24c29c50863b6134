// SPDX-License-Identifier: GPL-2.0-or-later
// The program's module: what the runtime asks of the page before and while
// the program runs.
import { Module, isExit, sleeping } from './runtime.js';
import { REST_FILE, page } from './page.js';
import { optionValue } from './options.js';
import { start } from './run.js';

const byId = (id) => document.getElementById(id);

// The rest of the program (page.loadRest), at the first call into it: it
// joins the first part's memory, table and globals, and puts its functions
// in place of the placeholders. Called from inside the program, so at once:
// not yet fetched, it is fetched now, the page waiting for it.
let programExports = null; // the first part's own (the runtime wraps its copy)
let rest = null;
function instantiateRest(file, imports, placeholder) {
  if (!rest) {
    if (!page.rest) {
      page.restEarly = String(placeholder);
      page.rest = new WebAssembly.Module(fetchNow(REST_FILE));
    }
    const instance = new WebAssembly.Instance(page.rest, { primary: programExports || imports.primary });
    rest = [instance, page.rest];
  }
  return rest;
}

// A file's bytes, fetched while the page waits (the only way a call from
// the program can have them).
function fetchNow(name) {
  const request = new XMLHttpRequest();
  request.open('GET', name, false);
  request.overrideMimeType('text/plain; charset=x-user-defined');
  request.send();
  if (request.status !== 200) throw new Error(name + ': ' + request.status);
  const text = request.responseText;
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
  return bytes;
}

export function setUpModule() {
  Module.page = page;
  Module.noInitialRun = true;
  // A run that ends inside a wait (a headless run's key script used up)
  // closes its outputs and exits from where it is; the page hears it here.
  // The runtime also calls this once the program first sleeps (its stack
  // saved by Asyncify, whose data is set then): that is no end.
  Module.quit = (code, toThrow) => {
    if (page.running && !sleeping()) page.runEnded(code);
    throw toThrow;
  };
  // Ended from inside a wait that the page woke (the kiosk's end), the exit
  // comes back through that wake-up's promise: it is no error.
  window.addEventListener('unhandledrejection', (e) => {
    if (isExit(e.reason)) e.preventDefault();
  });
  if (Module.wasmCompiling) {
    Module.instantiateWasm = (imports, done) => {
      Module.wasmCompiling
        .then((module) =>
          WebAssembly.instantiate(module, imports).then((i) => {
            programExports = i.exports;
            done(i, module);
          }),
        )
        .catch((e) => Module.onAbort('WebAssembly: ' + e));
      return {}; // the exports come later, through done
    };
  }
  Module.loadSplitModule = instantiateRest;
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
    if (optionValue(args, 'headless') !== null) await Promise.all([page.loadRest(), page.loadVoices()]);
  });
  Module.onRuntimeInitialized = () => {
    byId('loading').hidden = true;
    start();
  };
  Module.onAbort = (what) => {
    page.running = false;
    document.documentElement.classList.remove('running');
    const end = byId('end');
    if (!end) return;
    byId('loading').hidden = true;
    end.hidden = false;
    byId('again').hidden = true;
    byId('end-message').textContent = 'התכנית נעצרה: ';
    byId('end-message').classList.add('error');
    byId('end-detail').textContent = String(what);
  };
}

// The program itself (geodrill.js, with the scripts that hook into
// Module.page in front of it): it runs once the page is ready for it.
export function loadProgram() {
  const script = document.createElement('script');
  script.src = 'geodrill.js';
  document.head.appendChild(script);
}
