// SPDX-License-Identifier: GPL-2.0-or-later
// Time from navigation to the first presented frame, and the bytes sent
// (gzipped), of the page in build/web against a bare emscripten page that
// presents one 640x480 canvas frame, in headless Chromium on 127.0.0.1.
// Each load is a fresh browser context (an empty cache); the two pages take
// turns. Served gzipped, as any static host serves them. Then the same as a
// phone on a slow link would see it.
//
// usage: node bench/web_startup.mjs [RUNS]   (after make web and make test's npm set-up)
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { gzipSync } from 'node:zlib';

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

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};
function gzipped(dir) {
  const files = {};
  for (const name of readdirSync(dir)) {
    if (types[extname(name)]) files['/' + name] = gzipSync(readFileSync(join(dir, name)), { level: 9 });
  }
  return files;
}
const pages = { geodrill: gzipped(site), bare: gzipped(bare) };
const server = createServer((req, res) => {
  const [, which, ...rest] = new URL(req.url, 'http://x').pathname.split('/');
  const body = pages[which] && pages[which]['/' + (rest.join('/') || 'index.html')];
  if (!body) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, {
    'Content-Type': types[extname(rest.join('/') || 'index.html')],
    'Content-Encoding': 'gzip',
    'Content-Length': body.length,
    'Cache-Control': 'no-store',
  });
  res.end(body);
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
  await page.waitForFunction(() => performance.getEntriesByName('geodrill-first-frame').length > 0);
  const m = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    let bytes = nav.encodedBodySize;
    for (const r of performance.getEntriesByType('resource')) bytes += r.encodedBodySize;
    return { ms: performance.getEntriesByName('geodrill-first-frame')[0].startTime, bytes };
  });
  await context.close();
  return m;
}

const results = { geodrill: [], bare: [] };
const onPhone = { geodrill: [], bare: [] };
await load('geodrill'); // the browser's own start-up is no page's cost
await load('bare');
for (let i = 0; i < runs; ++i) {
  for (const which of i % 2 ? ['bare', 'geodrill'] : ['geodrill', 'bare']) {
    results[which].push(await load(which));
  }
}
const phoneRuns = Math.max(3, Math.ceil(runs / 3));
for (let i = 0; i < phoneRuns; ++i) {
  for (const which of i % 2 ? ['bare', 'geodrill'] : ['geodrill', 'bare']) {
    onPhone[which].push(await load(which, phone));
  }
}
await browser.close();
server.close();

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const row = (which, from = results) => {
  const ms = from[which].map((r) => r.ms);
  return { which, median: median(ms), min: Math.min(...ms), max: Math.max(...ms), bytes: results[which][0].bytes };
};
const g = row('geodrill');
const b = row('bare');
console.log(`${runs} loads each, first frame after navigation (ms), bytes sent gzipped:`);
console.log('page      median     min     max     bytes');
for (const r of [g, b]) {
  console.log(
    `${r.which.padEnd(9)} ${r.median.toFixed(1).padStart(6)} ${r.min.toFixed(1).padStart(7)} ` +
      `${r.max.toFixed(1).padStart(7)} ${String(r.bytes).padStart(9)}`,
  );
}
console.log(`geodrill / bare: ${(g.median / b.median).toFixed(2)}x (aim: at most 1.3x); ` +
  `geodrill's page ${(g.bytes / 1024).toFixed(0)} KiB gzipped`);
const pg = row('geodrill', onPhone);
const pb = row('bare', onPhone);
console.log(`\n${phoneRuns} loads each as a phone on a slow link (1.6 Mbit/s, 150 ms, CPU 4x slower):`);
for (const r of [pg, pb]) {
  console.log(
    `${r.which.padEnd(9)} ${r.median.toFixed(1).padStart(6)} ${r.min.toFixed(1).padStart(7)} ` +
      `${r.max.toFixed(1).padStart(7)}`,
  );
}
console.log(`geodrill / bare: ${(pg.median / pb.median).toFixed(2)}x`);
// Every load, for bench/measure.py.
const all = (which, from = results) => ({ ms: from[which].map((r) => r.ms), bytes: from[which][0].bytes });
console.log(
  JSON.stringify({
    geodrill: all('geodrill'),
    bare: all('bare'),
    phone: { geodrill: all('geodrill', onPhone), bare: all('bare', onPhone) },
  }),
);
