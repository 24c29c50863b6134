// SPDX-License-Identifier: GPL-2.0-or-later
// The page's reader of the teacher's record (src/backends/web/page/record.js,
// which counts the sessions a kept file holds) against files the program
// writes: every layout's header as the build makes it (record_headers), and
// sessions the native program appends to it. record.js runs under node in a
// context of its own, with the few page and browser parts it touches.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import vm from 'node:vm';

const native = process.env.GEODRILL_NATIVE;
const headers = process.env.GEODRILL_RECORD_HEADERS;
const recordJs = process.env.GEODRILL_RECORD_JS;

// What the page shows as the count of kept sessions, for these kept files.
function keptCountShown(files) {
  const stored = new Map(
    Object.entries(files).map(([name, bytes]) => [
      'geodrill.record:' + name,
      String.fromCharCode(...bytes),
    ]),
  );
  const elements = {};
  const element = (id) =>
    (elements[id] ??= { id, textContent: '', disabled: false, addEventListener() {} });
  const context = {
    Module: {
      page: {
        args: [],
        optionValue: () => '',
        beforeRun: [],
        onKeyWait: [],
        onRunEnded: [],
      },
    },
    document: {
      readyState: 'complete',
      getElementById: element,
      documentElement: { classList: { contains: (c) => c === 'keeps-record' } },
    },
    localStorage: {
      get length() {
        return stored.size;
      },
      key: (i) => [...stored.keys()][i],
      getItem: (k) => (stored.has(k) ? stored.get(k) : null),
    },
    window: { addEventListener() {} },
    TextDecoder,
  };
  vm.runInNewContext(readFileSync(recordJs, 'utf8'), context, { filename: recordJs });
  return element('kept-count').textContent;
}

const SESSION = 'x221<ans><Enter><wrong><Enter><Esc><Esc>x';

test('the page counts the sessions of a record in every layout the program writes', () => {
  assert.ok(native && headers && recordJs, 'run by ctest, which names the programs');
  const dir = mkdtempSync(join(tmpdir(), 'geodrill-record-page-'));
  try {
    execFileSync(headers, [dir]);
    const layouts = readdirSync(dir).filter((f) => /^layout-\d+\.csv$/.test(f));
    assert.ok(layouts.length >= 2, layouts.join());
    for (const name of layouts) {
      const file = join(dir, name);
      const header = readFileSync(file);
      assert.equal(keptCountShown({ [name]: header }), 'ברישום אין עדיין מפגשים', name);
      // A pupil's name with a comma and quotes: a quoted field, where the layout has the column.
      for (const pupil of ['דנה', 'כהן, "דנה"']) {
        execFileSync(native, ['--headless', '--keys', SESSION, '--record', file, '--pupil', pupil]);
      }
      const written = readFileSync(file);
      assert.ok(written.subarray(0, header.length).equals(header), `${name} keeps its header`);
      assert.equal(keptCountShown({ [name]: written }), 'ברישום 2 מפגשים', name);
    }
    const all = Object.fromEntries(layouts.map((n) => [n, readFileSync(join(dir, n))]));
    assert.equal(keptCountShown(all), `ברישום ${2 * layouts.length} מפגשים`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
