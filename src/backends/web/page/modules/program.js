// SPDX-License-Identifier: GPL-2.0-or-later
// The program's module: what the runtime asks of the page before and while
// the program runs.
import { Module, isExit, sleeping } from './runtime.js';
import { page } from './page.js';
import { optionValue } from './options.js';
import { start } from './run.js';

const byId = (id) => document.getElementById(id);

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
