// SPDX-License-Identifier: GPL-2.0-or-later
// A run: its start (after the hooks of page.beforeRun), and what the page
// shows when it has ended.
import { Module, fileSystem } from './runtime.js';
import { page } from './page.js';
import { optionValue } from './options.js';

const byId = (id) => document.getElementById(id);

export async function start() {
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
    document.documentElement.classList.add('running');
    page.runArgs = args;
    Module.callMain(args);
  } finally {
    page.starting = false;
  }
}
page.start = start;

page.runEnded = function (code) {
  page.running = false;
  document.documentElement.classList.remove('running');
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
    data = fileSystem().readFile(path);
  } catch {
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
  const heading = document.createElement('h2');
  heading.dir = 'rtl';
  heading.textContent = title;
  box.replaceChildren(heading, document.createTextNode(text));
  box.hidden = false;
  byId('screen').classList.add('gone');
}
