// SPDX-License-Identifier: GPL-2.0-or-later
// What the browser tests and the benchmark share: the build's paths, a
// static server on 127.0.0.1, Debian's Chromium, the page's trace, PNG pixels.
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
export const site = process.env.GEODRILL_SITE || join(root, 'build/web');
export const wasmBuild = process.env.GEODRILL_WASM || join(root, 'build/wasm');
export const nativeProgram = process.env.GEODRILL_NATIVE || join(root, 'build/release/geodrill');
export const voices = join(root, 'data/voices');
export const chromiumPath = process.env.GEODRILL_CHROMIUM || '/usr/bin/chromium';

export function need(path, what) {
  if (!existsSync(path)) throw new Error(`${path} is missing: ${what}`);
}

// python3 -m http.server on a free port of 127.0.0.1; resolves to {url, stop}.
export function serve(dir) {
  need(join(dir, 'index.html'), 'build the page with make web');
  return new Promise((resolvePromise, reject) => {
    const child = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'], {
      cwd: dir,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error('the web server did not start: ' + out));
    }, 15000);
    // Its log of requests is read and dropped: a pipe left full would stop
    // the server at its next request.
    child.stderr.on('data', (d) => {
      if (out.length < 4096) out += d;
    });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /port (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolvePromise({ url: `http://127.0.0.1:${m[1]}/`, stop: () => child.kill() });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the web server ended (${code}): ${out}`));
    });
  });
}

export async function launchChromium() {
  const { chromium } = await import('playwright-core');
  const args = ['--autoplay-policy=no-user-gesture-required'];
  // Chromium's sandbox refuses to run as root (CI runs as root).
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launch({ executablePath: chromiumPath, args });
}

// A page of the drill with its console read: trace events (opened with
// ?trace=1) parsed into `events`, every other line kept in `lines`.
// initScript runs in the page before its own scripts.
export async function openDrill(browser, base, query, contextOptions = {}, initScript = null) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 }, ...contextOptions });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const events = [];
  const lines = [];
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('{"ev"')) events.push(JSON.parse(text));
    else lines.push({ type: m.type(), text });
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + 'index.html' + query);
  return { context, page, events, lines, errors };
}

// Waits until the program has come to its next key wait, the one after `after`.
export async function nextKeyWait(page, after) {
  await page.waitForFunction(
    (n) => Module.page && Module.page.readingKey && Module.page.keyWaits > n,
    after,
    { timeout: 30000 },
  );
  return page.evaluate(() => Module.page.keyWaits);
}

export const keyWaits = (page) => page.evaluate(() => (Module.page ? Module.page.keyWaits : 0));

// Presses keys one at a time, each when the program waits for it.
export async function pressAtKeyWaits(page, keys) {
  for (const key of keys) {
    const n = await keyWaits(page);
    await page.keyboard.press(key);
    await nextKeyWait(page, n);
  }
}

// The keys that type a number.
export const digitKeys = (n) => String(n).split('').map((d) => 'Digit' + d);

export async function waitFor(predicate, what, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const v = predicate();
    if (v) return v;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// The RGB pixels of a PNG (8-bit palette, RGB or RGBA, not interlaced): {width, height, rgb}.
export function decodePng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  let palette = null;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8];
      const color = data[9];
      if (depth !== 8 || ![2, 3, 6].includes(color) || data[12] !== 0) {
        throw new Error(`PNG form not read here (depth ${depth}, colour type ${color})`);
      }
      channels = { 2: 3, 3: 1, 6: 4 }[color];
    } else if (type === 'PLTE') {
      palette = Buffer.from(data);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const cur = Buffer.alloc(stride);
  const prev = Buffer.alloc(stride);
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? cur[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let p;
      if (f === 0) p = 0;
      else if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const pa = Math.abs(b - c);
        const pb = Math.abs(a - c);
        const pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else throw new Error('bad PNG filter ' + f);
      cur[i] = (row[i] + p) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) {
        rgb[(y * width + x) * 3 + k] = channels === 1 ? palette[cur[x] * 3 + k] : cur[x * channels + k];
      }
    }
    cur.copy(prev);
  }
  return { width, height, rgb };
}

// The canvas's own pixels (its backing store, not the scaled picture).
export async function canvasPixels(page) {
  const url = await page.evaluate(() => document.getElementById('screen').toDataURL('image/png'));
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let n = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) ++n;
  }
  return n;
}

// Runs the native program headless; returns its exit code.
export function runNative(args, cwd) {
  try {
    execFileSync(nativeProgram, args, { cwd, stdio: 'pipe' });
    return 0;
  } catch (e) {
    if (typeof e.status === 'number') return e.status;
    throw e;
  }
}

export const readPng = (path) => decodePng(readFileSync(path));

// The site served and a browser, started before a test file's tests, and
// both ended after them with the file's scratch folder.
export async function startSiteAndBrowser() {
  const server = await serve(site);
  return { server, browser: await launchChromium() };
}
export async function endSiteAndBrowser({ server, browser }, scratch) {
  if (browser) await browser.close();
  if (server) server.stop();
  rmSync(scratch, { recursive: true, force: true });
}
