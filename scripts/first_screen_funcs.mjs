// SPDX-License-Identifier: GPL-2.0-or-later
// Writes src/backends/web/first-screen.txt: the functions of the page's
// program that run until its first wait for a key, which the build keeps
// in geodrill.wasm (the rest goes to geodrill.deferred.wasm, fetched after
// the first picture). Run it after a change to what the program does as
// it starts, then build again (make web); the page's tests say when the
// list no longer covers a start.
//
// It loads the page, with the program that counts its calls (the link
// writes it beside the program), in headless Chromium for each start below,
// takes each start's counts once the program has waited a while for its
// first key, and lets
// binaryen's wasm-split name the functions called in any of them.
//
// usage: node scripts/first_screen_funcs.mjs   (after make web and make test's npm set-up)
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { launchChromium, need, root, serve, site, wasmBuild } from '../tests/web/support.mjs';

// The starts a pupil meets before a key: the title in each display, with
// the teacher's record, without sound. (The page's pupil picker and a
// learning platform's side are the page's own, before the program starts.)
const starts = ['', '?display=ega', '?display=cga', '?record=class.csv', '?sound-card=none'];

// Longer than the program's idle time at a key wait (the sound device's).
const IDLE_MS = 4000;

const built = join(wasmBuild, 'src/backends/web');
const counting = join(built, 'geodrill.counting.wasm');
const whole = join(built, 'geodrill.whole.wasm');
need(counting, 'build the page with make web (its link writes the counting program)');
need(join(site, 'index.html'), 'build the page with make web');

// The page as built, with the counting program in place of the first part.
const dir = mkdtempSync(join(tmpdir(), 'geodrill-first-screen-'));
cpSync(site, dir, {
  recursive: true,
  filter: (f) => !/\.(br|gz)$/.test(f) && !f.endsWith('sw.js') && !f.endsWith('deferred.wasm'),
});
cpSync(counting, join(dir, 'geodrill.wasm'));

const server = await serve(dir);
const browser = await launchChromium();
const profiles = [];
try {
  for (const [i, query] of starts.entries()) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    if (process.env.DEBUG) page.on('console', (m) => console.log(query, m.text().slice(0, 300)));
    await page.goto(server.url + 'index.html' + query);
    await page.waitForFunction(() => performance.getEntriesByName('geodrill-first-key-wait').length > 0, null, {
      timeout: 30000,
    });
    // What the program does while it waits there runs before the rest may
    // have come, on a slow link: the sound's rest after its idle time, too.
    await page.waitForTimeout(IDLE_MS);
    // The counts, written into the top of the program's memory, which the
    // program does not reach at its title.
    const bytes = await page.evaluate(() => {
      const size = 1 << 20;
      const at = globalThis.HEAPU8.length - size;
      const n = globalThis.Module.asm.__write_profile(at, size);
      return Array.from(globalThis.HEAPU8.subarray(at, at + n));
    });
    if (errors.length) throw new Error(`the page at "${query}" failed: ${errors.join('; ')}`);
    const file = join(dir, `start${i}.prof`);
    writeFileSync(file, Buffer.from(bytes));
    profiles.push(file);
    await context.close();
  }
} finally {
  await browser.close();
  server.stop();
}

const split = ['--enable-mutable-globals', '--enable-sign-ext'];
const merged = join(dir, 'all.prof');
execFileSync('wasm-split', [...split, '--merge-profiles', ...profiles, '-o', merged]);
// wasm-split names what it keeps as it reads names: each character that
// may not stand in a name of its text format as \XX ("\28" for "("), and
// those are the names it takes, ", " between them.
const said = execFileSync(
  'wasm-split',
  [...split, '--split', '--verbose', `--profile=${merged}`, whole, '-o1', join(dir, 'a.wasm'), '-o2', join(dir, 'b.wasm')],
  { encoding: 'utf8', maxBuffer: 64 << 20 },
);
const line = said.split('\n').find((l) => l.startsWith('Keeping functions: '));
if (!line) throw new Error('wasm-split named no functions it keeps');
const names = line
  .slice('Keeping functions: '.length)
  .split(', ')
  .filter((n) => n.length)
  .sort();
const out = join(root, 'src/backends/web/first-screen.txt');
writeFileSync(out, names.join('\n') + '\n');
rmSync(dir, { recursive: true, force: true });
console.log(`${out}: ${names.length} functions, from ${starts.length} starts`);
