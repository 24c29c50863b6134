// SPDX-License-Identifier: GPL-2.0-or-later
// The program built for wasm, with the headless backend, under node: a seeded
// session with voices and tones gives the native build's trace and WAV byte
// for byte and its shots pixel for pixel (the wasm build stores its PNGs
// uncompressed, without libpng), so the browser build and the native one
// cannot drift apart.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { need, readPng, runNative, voices, wasmBuild } from './support.mjs';

const wasmProgram = join(wasmBuild, 'geodrill_node.js');

function runWasm(args, cwd) {
  try {
    // Emscripten's output predates node's own fetch.
    execFileSync('node', ['--no-experimental-fetch', wasmProgram, ...args], { cwd, stdio: 'pipe' });
    return 0;
  } catch (e) {
    if (typeof e.status === 'number') return e.status;
    throw e;
  }
}

const sessions = [
  // display, seed, keys: voices and tones on, right and wrong answers, Esc during a voice
  ['vga', 11, 'x111<ans><Enter>x<wrong><Enter>x<ans><Enter><Esc><Esc>x'],
  ['ega', 7, 'x119<wrong><Enter>x<ans><Enter><at 300><Esc>x<ans><Enter><Esc><Esc>x'],
  ['cga', 3, 'x114<ans><Enter>x<wrong><Enter><Esc><Esc>x'],
];

for (const [display, seed, keys] of sessions) {
  test(`wasm and native agree: ${display}, seed ${seed}`, () => {
    need(wasmProgram, 'build the browser build (cmake --preset web; cmake --build build/wasm)');
    const dir = mkdtempSync(join(tmpdir(), 'geodrill-wasm-'));
    try {
      const outputs = {};
      for (const [name, run] of [['native', runNative], ['wasm', runWasm]]) {
        const out = join(dir, name);
        mkdirSync(join(out, 'shots'), { recursive: true });
        const code = run(
          ['--headless', '--display', display, '--seed', String(seed), '--keys', keys,
           '--voices', voices, '--sound-card', 'A220 I7', '--trace-tones',
           '--trace', join(out, 'trace.jsonl'), '--audio-out', join(out, 'audio.wav'),
           '--shots', join(out, 'shots')],
          out,
        );
        outputs[name] = { code, out };
      }
      const { native, wasm } = outputs;
      assert.equal(native.code, 0);
      assert.equal(wasm.code, native.code);
      const trace = readFileSync(join(native.out, 'trace.jsonl'), 'utf8');
      assert.match(trace, /"ev":"voice"/, 'the session plays a voice');
      assert.match(trace, /"ev":"tone","hz":[1-9]/, 'and tones');
      for (const file of ['trace.jsonl', 'audio.wav']) {
        assert.ok(readFileSync(join(wasm.out, file)).equals(readFileSync(join(native.out, file))), file);
      }
      const shots = readdirSync(join(native.out, 'shots')).sort();
      assert.ok(shots.length > 5);
      assert.deepEqual(readdirSync(join(wasm.out, 'shots')).sort(), shots);
      for (const s of shots) {
        const a = readPng(join(wasm.out, 'shots', s));
        const b = readPng(join(native.out, 'shots', s));
        assert.equal(`${a.width}x${a.height}`, `${b.width}x${b.height}`, s);
        assert.ok(a.rgb.equals(b.rgb), s);
      }
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
}
