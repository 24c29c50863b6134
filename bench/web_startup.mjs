// SPDX-License-Identifier: GPL-2.0-or-later
// Time from navigation to the first presented frame, and to the title
// screen whole (the program's first wait for a key: what a pupil waits
// for), and the bytes sent before each, of the page in build/web against
// two yardsticks in headless Chromium on 127.0.0.1: a bare emscripten page
// that presents one 640x480 canvas frame, and the page's floor
// (bench/web_floor.sh: the same page and runtime around a bare one-frame
// program, which this script builds). Each load is a fresh browser context
// (an empty cache); the pages take turns. Served as make web-serve serves
// them: brotli, the copies make web writes (the bare page compressed here
// the same way). Then the same as a phone on a slow link would see it.
//
// usage: node bench/web_startup.mjs [RUNS]   (after make web and make test's npm set-up)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

import { launchChromium, need, root, site } from '../tests/web/support.mjs';

const runs = Number(process.argv[2] || process.env.RUNS || 15);

// The bare page, built here.
const bare = join(root, 'build/bench-web');
mkdirSync(bare, { recursive: true });
execFileSync('emcc', ['-O2', join(root, 'bench/bare_web.c'), '-o', join(bare, 'bare.js')], {
  env: { ...process.env, NODE_PATH: '/usr/share/nodejs' },
  stdio: 'inherit',
});
writeFileSync(
  join(bare, 'index.html'),
  '<!doctype html><html><head><meta charset="utf-8"><title>bare</title></head>' +
    '<body style="margin:0;background:#000"><canvas id="screen"></canvas>' +
    '<script src="bare.js"></script></body></html>\n',
);
need(join(site, 'index.html'), 'build the page with make web');
execFileSync(join(root, 'bench/web_floor.sh'), { stdio: ['ignore', 'ignore', 'inherit'] });
const floor = join(root, 'build/bench-web/floor');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};
// Every file of a page, in its folders too, as a server sends it: brotli
// where make web wrote a copy (or, for the bare page, compressed here),
// pictures as they are.
function compressed(dir, at = '') {
  const files = {};
  for (const entry of readdirSync(join(dir, at), { withFileTypes: true })) {
    const name = join(at, entry.name);
    if (entry.isDirectory()) {
      Object.assign(files, compressed(dir, name));
      continue;
    }
    const type = types[extname(name)];
    if (!type) continue;
    const file = join(dir, name);
    const copy = file + '.br';
    const packed = existsSync(copy);
    const br = packed || !type.startsWith('image/');
    const body = packed
      ? readFileSync(copy)
      : br
        ? brotliCompressSync(readFileSync(file), {
            params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY },
          })
        : readFileSync(file);
    files['/' + name] = { body, type, br };
  }
  return files;
}
const pages = { geodrill: compressed(site), floor: compressed(floor), bare: compressed(bare) };
const names = Object.keys(pages);
const server = createServer((req, res) => {
  const [, which, ...rest] = new URL(req.url, 'http://x').pathname.split('/');
  const file = pages[which] && pages[which]['/' + (rest.join('/') || 'index.html')];
  if (!file) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, {
    'Content-Type': file.type,
    ...(file.br ? { 'Content-Encoding': 'br' } : {}),
    'Content-Length': file.body.length,
    'Cache-Control': 'no-store',
  });
  res.end(file.body);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

// A phone on a slow link: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round
// trips, and a processor four times slower than this machine's.
const phone = { latency: 150, down: 1.6e6 / 8, up: 750e3 / 8, cpu: 4 };

const browser = await launchChromium();
async function load(which, profile = null) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  const page = await context.newPage();
  if (profile) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false,
      latency: profile.latency,
      downloadThroughput: profile.down,
      uploadThroughput: profile.up,
    });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: profile.cpu });
  }
  await page.goto(base + which + '/index.html');
  // The bare page's one frame is its whole first screen.
  const whole = which === 'bare' ? 'geodrill-first-frame' : 'geodrill-first-key-wait';
  await page.waitForFunction((mark) => performance.getEntriesByName(mark).length > 0, whole);
  // The bytes that came before each: what it had to wait for.
  const m = await page.evaluate((mark) => {
    const nav = performance.getEntriesByType('navigation')[0];
    const before = (ms) => {
      let bytes = nav.encodedBodySize;
      for (const r of performance.getEntriesByType('resource')) if (r.responseEnd <= ms) bytes += r.encodedBodySize;
      return bytes;
    };
    const ms = performance.getEntriesByName('geodrill-first-frame')[0].startTime;
    const titleMs = performance.getEntriesByName(mark)[0].startTime;
    return { ms, bytes: before(ms), titleMs, titleBytes: before(titleMs) };
  }, whole);
  await context.close();
  return m;
}

const results = Object.fromEntries(names.map((n) => [n, []]));
const onPhone = Object.fromEntries(names.map((n) => [n, []]));
for (const which of names) await load(which); // the browser's own start-up is no page's cost
const turns = (i) => names.map((_, k) => names[(i + k) % names.length]);
for (let i = 0; i < runs; ++i) {
  for (const which of turns(i)) results[which].push(await load(which));
}
const phoneRuns = Math.max(3, Math.ceil(runs / 3));
for (let i = 0; i < phoneRuns; ++i) {
  for (const which of turns(i)) onPhone[which].push(await load(which, phone));
}
await browser.close();
server.close();

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const pick = (from, which, key) => from[which].map((r) => r[key]);
function table(title, from) {
  console.log(title);
  console.log('page      frame ms (min-max)        title ms (min-max)        KiB before frame / title');
  for (const which of names) {
    const f = pick(from, which, 'ms');
    const t = pick(from, which, 'titleMs');
    const r = from[which][0];
    console.log(
      `${which.padEnd(9)} ${median(f).toFixed(1).padStart(7)} (${Math.min(...f).toFixed(1)}-${Math.max(...f).toFixed(1)})`.padEnd(36) +
        ` ${median(t).toFixed(1).padStart(7)} (${Math.min(...t).toFixed(1)}-${Math.max(...t).toFixed(1)})`.padEnd(27) +
        ` ${(r.bytes / 1024).toFixed(1)} / ${(r.titleBytes / 1024).toFixed(1)}`,
    );
  }
  const g = median(pick(from, 'geodrill', 'ms'));
  console.log(
    `geodrill's first frame / bare page: ${(g / median(pick(from, 'bare', 'ms'))).toFixed(2)}x, ` +
      `/ floor: ${(g / median(pick(from, 'floor', 'ms'))).toFixed(2)}x\n`,
  );
}
table(`${runs} loads each on 127.0.0.1, after navigation, served brotli:`, results);
table(`${phoneRuns} loads each as a phone on a slow link (1.6 Mbit/s, 150 ms, CPU 4x slower):`, onPhone);
// Every load, for bench/measure.py.
const all = (from) =>
  Object.fromEntries(
    names.map((n) => [
      n,
      {
        ms: pick(from, n, 'ms'),
        titleMs: pick(from, n, 'titleMs'),
        bytes: pick(from, n, 'bytes'),
        titleBytes: pick(from, n, 'titleBytes'),
      },
    ]),
  );
console.log(JSON.stringify({ ...all(results), phone: all(onPhone) }));
