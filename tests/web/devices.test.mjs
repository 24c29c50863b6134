// SPDX-License-Identifier: GPL-2.0-or-later
// The page on the devices a school has, in a real headless Chromium: the
// picture fitted on phones, tablets, a Chromebook and a desktop, taps,
// touch-sized controls, no layout shift, sound that starts at the first key
// and sleeps when quiet, the record kept across a reload, the offline copy
// and its update, the pupil picker, ?help and ?version, and a page opened
// from a file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  decodePng,
  digitKeys,
  endSiteAndBrowser,
  keyWaits,
  nextKeyWait,
  openDrill,
  pressAtKeyWaits,
  root,
  serve,
  site,
  startSiteAndBrowser,
  waitFor,
} from './support.mjs';

let server;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'geodrill-devices-'));

before(async () => {
  ({ server, browser } = await startSiteAndBrowser());
});
after(() => endSiteAndBrowser({ server, browser }, scratch));

const profile = (width, height, dpr, touch) => ({
  viewport: { width, height },
  deviceScaleFactor: dpr,
  hasTouch: touch,
  isMobile: touch,
});

// The picture in device pixels, the stage it lies in, the viewport, and the
// boxes of the page's visible controls (those of `within`), each with
// whether a tap at its middle reaches it.
async function layout(page, within = '#bar') {
  return page.evaluate((root) => {
    const dpr = window.devicePixelRatio;
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height };
    };
    const canvas = document.getElementById('screen');
    const controls = [...document.querySelectorAll(`${root} button, ${root} a`)]
      .filter((el) => el.offsetParent !== null && getComputedStyle(el).visibility === 'visible')
      .map((el) => {
        const b = box(el);
        const hit = document.elementFromPoint(b.x + b.w / 2, b.y + b.h / 2);
        return { label: el.textContent, reachable: el.contains(hit), ...b };
      });
    return {
      dpr,
      picture: box(canvas),
      stage: box(document.getElementById('stage')),
      viewport: { w: innerWidth, h: innerHeight },
      sourceWidth: canvas.width,
      controls,
    };
  }, within);
}

// After a change of size: the stage's observer has refitted the picture.
const settled = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

// Every control of the layout wholly on the screen and the one a tap at its
// middle reaches.
function checkReachable(l, what) {
  const eps = 0.01;
  for (const c of l.controls) {
    const inside = c.x >= -eps && c.y >= -eps && c.x + c.w <= l.viewport.w + eps && c.y + c.h <= l.viewport.h + eps;
    assert.ok(inside, `${what}: the control "${c.label}" is on the screen (${JSON.stringify(c)})`);
    assert.ok(c.reachable, `${what}: the control "${c.label}" is not covered`);
  }
}

// What a fit must be, whatever the device: wholly in the viewport, clear of
// the controls, at 4:3, and either a whole scale of device pixels filling
// most of the stage, or the largest fit (every source pixel then within one
// device pixel of the others).
function checkFit(l, what) {
  const p = l.picture;
  const eps = 0.01;
  assert.ok(p.x >= -eps && p.y >= -eps, `${what}: starts inside the viewport`);
  assert.ok(p.x + p.w <= l.viewport.w + eps && p.y + p.h <= l.viewport.h + eps, `${what}: ends inside`);
  for (const c of l.controls) assert.ok(!overlaps(p, c), `${what}: clear of the control "${c.label}"`);
  checkReachable(l, what);
  const w = Math.round(p.w * l.dpr);
  const h = Math.round(p.h * l.dpr);
  assert.ok(Math.abs(w * 3 - h * 4) <= 4, `${what}: 4:3 (${w}x${h} device pixels)`);
  assert.ok(w >= l.sourceWidth, `${what}: ${w} device pixels for the ${l.sourceWidth} of the picture`);
  const largest = Math.floor(Math.min(l.stage.w * l.dpr, (l.stage.h * l.dpr * 4) / 3));
  if (w % l.sourceWidth === 0) {
    assert.ok(w >= 0.75 * largest, `${what}: a whole scale of ${w} fills most of ${largest}`);
  } else {
    assert.ok(largest - w <= 2, `${what}: the largest fit, ${w} of ${largest}`);
  }
  return w;
}

// The pupil picker's names, each scrolled to where it is needed: then
// wholly on the screen and the one a tap reaches.
async function checkPicker(page, what) {
  const names = page.locator('#pupil-list button');
  await names.first().waitFor({ state: 'visible' });
  const n = await names.count();
  for (let i = 0; i < n; ++i) {
    const seen = await names.nth(i).evaluate((el) => {
      el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      const r = el.getBoundingClientRect();
      const inside = r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
      return { inside, reachable: el.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)) };
    });
    assert.ok(seen.inside && seen.reachable, `${what}: the name ${i + 1} of ${n} can be reached`);
  }
  // The heading too, once scrolled back to the top.
  const heading = await page.locator('#pupils').evaluate((box) => {
    box.scrollTop = 0;
    return box.querySelector('h2').getBoundingClientRect().top;
  });
  assert.ok(heading >= 0, `${what}: the picker's heading is on the screen (${heading})`);
}

// Where the controls fold behind one button: opened, every one of them is
// on the screen and reachable; closed again, the page is as before.
async function checkFolded(page, what) {
  const more = page.locator('#more');
  if (!(await more.isVisible())) return false;
  await more.click();
  await settled(page);
  assert.equal(await more.getAttribute('aria-expanded'), 'true');
  const l = await layout(page, '#extras');
  assert.ok(l.controls.some((c) => c.label === 'מקשים'), `${what}: the tools are in the panel`);
  checkReachable(l, `${what}, its panel open`);
  await page.locator('#more-close').click();
  await settled(page);
  assert.equal(await more.getAttribute('aria-expanded'), 'false');
  return true;
}

describe('the picture fills the space the controls leave', () => {
  const eightPupils = '&pupils=' + encodeURIComponent('דנה,Ali,Мария,יוסי,נועה,Omer,תמר,איתי');
  const devices = [
    // name, CSS width, height, device pixel ratio, touch, query (the record
    // adds its controls, pupils the picker), whether its controls fold
    ['phone', 390, 844, 3, true, '&record=lesson.csv', false],
    ['iPhone SE', 375, 667, 2, true, '&record=lesson.csv' + eightPupils, true],
    ['small phone', 320, 568, 2, true, '&record=lesson.csv', true],
    ['tablet', 820, 1180, 2, true, '&record=lesson.csv', false],
    ['Chromebook', 1366, 768, 1, false, '', false],
    ['desktop', 1920, 1080, 1, false, '', false],
  ];
  for (const [name, width, height, dpr, touch, query, folds] of devices) {
    test(`${name}, held both ways`, async () => {
      const { context, page, errors } = await openDrill(
        browser,
        server.url,
        '?sound-card=none' + query,
        profile(width, height, dpr, touch),
      );
      const turned = async () => {
        await page.setViewportSize({ width: height, height: width });
        await settled(page);
      };
      if (query.includes('pupils')) {
        await checkPicker(page, `${name} ${width}x${height}`);
        await page.setViewportSize({ width: height, height: width });
        await checkPicker(page, `${name} turned to ${height}x${width}`);
        await page.setViewportSize({ width, height });
        await page.locator('#pupil-list button').first().tap();
      }
      await nextKeyWait(page, 0);
      const first = checkFit(await layout(page), `${name} ${width}x${height} first load`);
      if (name === 'phone') {
        // Not the whole scale of 1 that would leave it half the width.
        assert.ok(first >= 0.95 * width * dpr, `the phone's picture is ${first} of ${width * dpr}`);
      }
      assert.equal(await checkFolded(page, `${name} ${width}x${height}`), folds, 'folded where needed only');
      await turned();
      checkFit(await layout(page), `${name} turned to ${height}x${width}`);
      await checkFolded(page, `${name} turned to ${height}x${width}`);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('refitted when the keypad is shown or hidden, and on every display', async () => {
    for (const display of ['vga', 'ega', 'cga']) {
      const { context, page } = await openDrill(
        browser,
        server.url,
        `?sound-card=none&display=${display}`,
        profile(1024, 768, 1, false),
      );
      await nextKeyWait(page, 0);
      checkFit(await layout(page), `${display} without the keypad`);
      await page.locator('#keypad-toggle').click();
      await page.locator('#keypad').waitFor({ state: 'visible' });
      await settled(page);
      const l = await layout(page);
      assert.ok(l.controls.length > 10, 'the keypad is among the controls');
      checkFit(l, `${display} with the keypad`);
      await context.close();
    }
  });

  test('?scale=N: N where it fits, else the largest that fits, said once', async () => {
    const { context, page, lines } = await openDrill(
      browser,
      server.url,
      '?sound-card=none&scale=3',
      profile(1366, 768, 1, false),
    );
    await nextKeyWait(page, 0);
    const l = await layout(page);
    checkFit(l, 'scale 3 on 1366x768');
    assert.equal(l.picture.w, 640);
    assert.match(await page.locator('#note').textContent(), /3.*1/);
    await page.setViewportSize({ width: 1300, height: 760 });
    await page.setViewportSize({ width: 1366, height: 768 });
    await page.waitForTimeout(100);
    assert.equal(lines.filter((m) => /--scale 3/.test(m.text)).length, 1);
    await page.setViewportSize({ width: 2000, height: 1600 });
    await page.waitForFunction(() => document.getElementById('screen').clientWidth === 1920);
    await context.close();
  });
});

test('every control is at least 44x44 on a phone, the end screen and the record too; the end moves nothing', async () => {
  for (const [query, width, height, dpr, controls] of [
    ['&record=lesson.csv', 390, 844, 3, 6],
    ['', 375, 667, 2, 1],
  ]) {
    const { context, page } = await openDrill(
      browser,
      server.url,
      '?sound-card=none' + query,
      profile(width, height, dpr, true),
    );
    await nextKeyWait(page, 0);
    const during = await layout(page);
    assert.ok(during.controls.length >= 13 + controls, JSON.stringify(during.controls.map((c) => c.label)));
    await pressAtKeyWaits(page, ['x', '2', '2', 'Escape']);
    await page.keyboard.press('x');
    await page.locator('#again').waitFor({ state: 'visible' });
    await settled(page);
    const l = await layout(page);
    // The end's text and buttons in the keypad's place: the picture stays.
    assert.deepEqual(l.picture, during.picture, `${width}x${height}: the picture did not move`);
    checkReachable(l, `${width}x${height} at the end`);
    assert.ok(l.controls.some((c) => c.label === 'להתחיל מחדש'));
    for (const c of [...during.controls, ...l.controls]) {
      assert.ok(c.w >= 44 && c.h >= 44, `"${c.label}" is ${c.w}x${c.h}`);
    }
    await context.close();
  }
});

test('a tap is a key where any key goes on, nowhere else, and starts the next run', async () => {
  const { context, page, events } = await openDrill(
    browser,
    server.url,
    '?trace=1&sound-card=none',
    profile(390, 844, 3, true),
  );
  const picture = page.locator('#screen');
  const keysSince = (mark) => events.slice(mark).filter((e) => e.ev === 'key').map((e) => e.code);
  const tapKey = async (label) => {
    const n = await keyWaits(page);
    await page.locator(`#keypad button[data-key="${label.charCodeAt(0)}"]`).tap();
    await nextKeyWait(page, n);
  };
  await nextKeyWait(page, 0);
  // The title: press any key.
  let mark = events.length;
  let n = await keyWaits(page);
  await picture.tap();
  await nextKeyWait(page, n);
  assert.deepEqual(keysSince(mark), [13]);
  // The voice choice takes 1 or 2: a tap is no choice.
  mark = events.length;
  await picture.tap();
  await tapKey('2');
  assert.deepEqual(keysSince(mark), [50]);
  await tapKey('2');
  await tapKey('1');
  const exercise = await waitFor(() => events.find((e) => e.ev === 'exercise'), 'an exercise');
  // The answer field: a tap types nothing and sends no Enter.
  mark = events.length;
  await picture.tap();
  for (const d of String(exercise.ans)) await tapKey(d);
  assert.deepEqual(keysSince(mark), [...String(exercise.ans)].map((d) => d.charCodeAt(0)));
  const enter = await keyWaits(page);
  await page.locator('#keypad button[data-key="13"]').tap();
  await nextKeyWait(page, enter);
  assert.equal(events.find((e) => e.ev === 'verdict').right, true);
  // After the verdict any key goes on: the next exercise.
  mark = events.length;
  n = await keyWaits(page);
  await picture.tap();
  await nextKeyWait(page, n);
  await waitFor(() => events.slice(mark).find((e) => e.ev === 'exercise'), 'the next exercise');
  // No answer, then Escape twice: the score table, whose key a tap gives;
  // then a tap starts again.
  await tapKey('\r');
  await tapKey('\x1b');
  await tapKey('\x1b');
  await picture.tap();
  await waitFor(() => events.find((e) => e.ev === 'exit'), 'the end of the run');
  await page.locator('#again').waitFor({ state: 'visible' });
  n = await keyWaits(page);
  await picture.tap();
  await nextKeyWait(page, n);
  assert.equal(await page.locator('#end').isVisible(), false);
  assert.equal(events.filter((e) => e.ev === 'exit').length, 1);
  await context.close();
});

test('the keys the page keeps: a key starts again, F5 and Tab stay the browser’s', async () => {
  const { context, page, events } = await openDrill(browser, server.url, '?trace=1&sound-card=none');
  await nextKeyWait(page, 0);
  const prevented = (code, key) =>
    page.evaluate(
      ([c, k]) => {
        const e = new KeyboardEvent('keydown', { code: c, key: k, cancelable: true });
        window.dispatchEvent(e);
        return e.defaultPrevented;
      },
      [code, key],
    );
  assert.equal(await prevented('F5', 'F5'), false);
  assert.equal(await prevented('Tab', 'Tab'), false);
  assert.equal(await page.evaluate(() => Module.page.keys.length), 0, 'neither reached the program');
  // During the run a focused control takes its own keys (Enter and Space a
  // button's, Enter a link's); the program gets every other key.
  const keysSeen = () => events.filter((e) => e.ev === 'key').length;
  await page.focus('#keypad-toggle');
  await page.keyboard.press('Enter');
  await page.locator('#keypad').waitFor({ state: 'visible' });
  await page.keyboard.press('Space');
  await page.locator('#keypad').waitFor({ state: 'hidden' });
  await page.focus('#guide');
  const [guide] = await Promise.all([context.waitForEvent('page'), page.keyboard.press('Enter')]);
  await guide.close();
  await page.waitForTimeout(200);
  assert.equal(keysSeen(), 0, 'no key reached the program');
  assert.equal(await page.evaluate(() => Module.page.keys.length), 0);
  // (The link keeps the focus: the keys below are the program's.)
  await pressAtKeyWaits(page, ['x', '2', '2', 'Escape']);
  await page.keyboard.press('x');
  await page.locator('#again').waitFor({ state: 'visible' });
  const n = await keyWaits(page);
  await page.keyboard.press('Space');
  await nextKeyWait(page, n);
  assert.equal(events.filter((e) => e.ev === 'exit').length, 1);
  await context.close();
});

test('no layout shift while the page loads and starts, on a phone and a desktop', async () => {
  const collect = () => {
    window.__shift = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (!e.hadRecentInput) window.__shift += e.value;
    }).observe({ type: 'layout-shift', buffered: true });
  };
  for (const [query, options] of [
    ['?record=lesson.csv', profile(390, 844, 3, true)],
    ['', profile(1366, 768, 1, false)],
  ]) {
    const { context, page } = await openDrill(browser, server.url, query, options, collect);
    await nextKeyWait(page, 0);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.__shift), 0, `layout shift with "${query}"`);
    await context.close();
  }
});

describe('sound', () => {
  test('opened at the first key, suspended when quiet, back for the next sound', async () => {
    const { context, page, events } = await openDrill(browser, server.url, '?trace=1');
    await nextKeyWait(page, 0);
    assert.equal(await page.evaluate(() => Module.page.audio), null);
    await pressAtKeyWaits(page, ['x']);
    // Open and running before the program has asked for any sound.
    assert.equal(await page.evaluate(() => Module.page.audio.context.state), 'running');
    await pressAtKeyWaits(page, ['2', '1', '1']);
    const wrongAnswer = async () => {
      const mark = events.length;
      await pressAtKeyWaits(page, ['x']);
      const e = await waitFor(() => events.slice(mark).find((v) => v.ev === 'exercise'), 'an exercise');
      await page.evaluate(() => {
        Module.page.audioPeak = 0;
      });
      await pressAtKeyWaits(page, [...digitKeys(e.ans + 1), 'Enter']);
      await page.waitForFunction(() => Module.page.audioPeak > 1000, null, { timeout: 30000 });
    };
    await waitFor(() => events.find((v) => v.ev === 'exercise'), 'the first exercise');
    await pressAtKeyWaits(page, ['Digit0', 'Enter']);
    await page.waitForFunction(() => Module.page.audio.context.state === 'suspended', null, {
      timeout: 15000,
    });
    await wrongAnswer();
    assert.equal(await page.evaluate(() => Module.page.audio.context.state), 'running');
    await context.close();
  });

  test('a start the browser refuses is tried again at the next key', async () => {
    // Audio that runs only once the test allows it.
    const refuseAudio = () => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(...a) {
          super(...a);
          super.suspend();
        }
        resume() {
          return window.__allowAudio ? super.resume() : Promise.reject(new Error('refused'));
        }
      };
    };
    const { context, page, events, lines } = await openDrill(browser, server.url, '?trace=1', {}, refuseAudio);
    await nextKeyWait(page, 0);
    // The voice: the card's probe finds no audio output.
    await pressAtKeyWaits(page, ['x', '1']);
    await page.evaluate(() => {
      window.__allowAudio = true;
    });
    await pressAtKeyWaits(page, ['1', '1']);
    const e = await waitFor(() => events.find((v) => v.ev === 'exercise'), 'an exercise');
    await pressAtKeyWaits(page, [...digitKeys(e.ans + 1), 'Enter']);
    await page.waitForFunction(() => Module.page.audioPeak > 1000, null, { timeout: 30000 });
    assert.equal(lines.filter((l) => /no audio output/.test(l.text)).length, 1);
    await context.close();
  });
});

// The record's rows (first layout or second), read back from a download.
async function downloaded(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#kept-download').click()]);
  const chunks = [];
  for await (const c of await download.createReadStream()) chunks.push(c);
  return { name: download.suggestedFilename(), csv: Buffer.concat(chunks).toString('utf8') };
}

test('the record survives a reload, is offered whole, counted and emptied', async () => {
  const { context, page, events } = await openDrill(
    browser,
    server.url,
    '?trace=1&sound-card=none&record=lesson.csv',
  );
  await nextKeyWait(page, 0);
  await pressAtKeyWaits(page, ['x', '2', '2', '1']);
  const e = await waitFor(() => events.find((v) => v.ev === 'exercise'), 'an exercise');
  await pressAtKeyWaits(page, [...digitKeys(e.ans), 'Enter']);
  // Reloaded in the middle of the session: its answered row stays.
  await page.reload();
  await nextKeyWait(page, 0);
  const kept = page.locator('#kept-count');
  assert.match(await kept.textContent(), /מפגש אחד/);
  let got = await downloaded(page);
  assert.equal(got.name, 'lesson.csv');
  assert.match(got.csv, /^\uFEFF/);
  const rowsOf = (csv) => csv.split(/\r?\n/).filter((r) => r.includes(`,${e.generator},`));
  assert.equal(rowsOf(got.csv).length, 1, got.csv);
  assert.ok(rowsOf(got.csv)[0].includes(`,${e.ans},${e.ans},`), got.csv);
  // A second session after the reload goes on in the same file.
  const mark = events.length;
  await pressAtKeyWaits(page, ['x', '2', '2', '1']);
  const e2 = await waitFor(() => events.slice(mark).find((v) => v.ev === 'exercise'), 'an exercise');
  await pressAtKeyWaits(page, [...digitKeys(e2.ans), 'Enter', 'Escape', 'Escape']);
  await page.keyboard.press('x');
  await page.locator('#again').waitFor({ state: 'visible' });
  assert.match(await kept.textContent(), /2 מפגשים/);
  got = await downloaded(page);
  assert.equal(got.csv.match(/\uFEFF/g).length, 1, 'one header, appended to');
  // Emptied after a confirmation, in storage and in the next run's file.
  page.once('dialog', (d) => d.accept());
  await page.locator('#kept-clear').click();
  assert.match(await kept.textContent(), /אין עדיין/);
  assert.equal(await page.evaluate(() => localStorage.length), 0);
  // Nothing left to offer: the buttons are disabled, and look it.
  assert.equal(await page.locator('#kept-download').isDisabled(), true);
  const looks = await page.evaluate(() =>
    ['kept-download', 'keypad-toggle'].map((id) => {
      const st = getComputedStyle(document.getElementById(id));
      return [st.color, st.backgroundColor, st.borderStyle].join(' ');
    }),
  );
  assert.notEqual(looks[0], looks[1], 'a disabled button looks unlike an enabled one');
  await context.close();
});

test('with the storage full before the run, the download still holds every row', async () => {
  // Every write of the record refused: the storage is full to the last byte.
  const fill = () => {
    for (const size of [1 << 20, 1 << 14, 1 << 8, 1 << 4, 1]) {
      try {
        for (let i = 0; ; ++i) localStorage.setItem(`fill${size}:${i}`, 'x'.repeat(size));
      } catch {
        // full at this size: on with a smaller one
      }
    }
  };
  const { context, page, events, lines } = await openDrill(
    browser,
    server.url,
    '?trace=1&sound-card=none&record=full.csv',
    {},
    fill,
  );
  await nextKeyWait(page, 0);
  const answered = [];
  for (let i = 0; i < 2; ++i) {
    const mark = events.length;
    // The title, no voice, no tones, the angles; then the next exercise.
    await pressAtKeyWaits(page, i === 0 ? ['x', '2', '2', '1'] : ['x']);
    const e = await waitFor(() => events.slice(mark).find((v) => v.ev === 'exercise'), 'an exercise');
    answered.push(e);
    await pressAtKeyWaits(page, [...digitKeys(e.ans), 'Enter']);
  }
  assert.match(await page.locator('#note').textContent(), /להוריד/);
  assert.ok(lines.some((l) => /did not keep the record/.test(l.text)));
  assert.equal(await page.evaluate(() => Object.keys(localStorage).some((k) => k.startsWith('geodrill.record:'))), false);
  // During the run and after its end: the header, each answer, the summary.
  for (const when of ['during the run', 'after its end']) {
    if (when === 'after its end') {
      await pressAtKeyWaits(page, ['Escape', 'Escape']);
      await page.keyboard.press('x');
      await page.locator('#again').waitFor({ state: 'visible' });
    }
    assert.equal(await page.locator('#kept-download').isEnabled(), true, when);
    const { name, csv } = await downloaded(page);
    assert.equal(name, 'full.csv');
    const rows = csv.replace(/^\uFEFF/, '').split('\r\n').filter((r) => r);
    for (const e of answered) {
      assert.ok(rows.some((r) => r.includes(`,${e.generator},`) && r.includes(`,${e.ans},${e.ans},`)), `${when}: ${csv}`);
    }
    if (when === 'after its end') assert.ok(rows.some((r) => r.includes('סיכום')), csv);
  }
  await context.close();
});

describe('the offline copy', () => {
  // A site of its own, on a server of its own, that the test can stop or change.
  function copySite(name) {
    const dir = join(scratch, name);
    cpSync(site, dir, { recursive: true });
    return dir;
  }
  async function controlled(page) {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  }
  // A new build in dir: the page's files again, with a changed index.html
  // (and the worker's source as edit leaves it).
  function newBuild(dir, name, edit = (worker) => worker) {
    const sources = join(scratch, name);
    cpSync(join(root, 'src/backends/web/page'), sources, { recursive: true });
    const html = readFileSync(join(sources, 'index.html'), 'utf8');
    writeFileSync(join(sources, 'index.html'), html.replace('</body>', '<p id="v2" hidden></p>\n</body>'));
    writeFileSync(join(sources, 'sw.js'), edit(readFileSync(join(sources, 'sw.js'), 'utf8')));
    execFileSync('cmake', [
      `-DPAGE=${sources}`,
      `-DICONS=${join(root, 'data/icons/hicolor')}`,
      `-DSITE=${dir}`,
      '-P',
      join(sources, 'site.cmake'),
    ]);
    // The test's server says "not modified" for a file changed within the
    // second it was last fetched: this build is a little later.
    const later = Date.now() / 1000 + 5;
    utimesSync(join(dir, 'sw.js'), later, later);
    utimesSync(join(dir, 'index.html'), later, later);
  }
  // The copy name on a server of its own, open at its first key wait and
  // served by its worker.
  async function openControlled(name, query = '') {
    const dir = copySite(name);
    const own = await serve(dir);
    after(() => own.stop());
    const { context, page } = await openDrill(browser, own.url, query);
    await nextKeyWait(page, 0);
    await controlled(page);
    return { dir, own, context, page };
  }
  const newVersionWaiting = (page) =>
    page.waitForFunction(
      () => navigator.serviceWorker.getRegistration().then((r) => r && r.waiting !== null),
      null,
      { timeout: 30000, polling: 200 },
    );

  test('the second start needs no server', async () => {
    const { own, context } = await openControlled('offline', '?sound-card=none');
    own.stop();
    const again = await context.newPage();
    const errors = [];
    again.on('pageerror', (e) => errors.push(e.message));
    await again.goto(own.url + 'index.html?sound-card=none&display=ega');
    await nextKeyWait(again, 0);
    assert.equal(await again.evaluate(() => document.getElementById('screen').height), 350);
    // Past the title (any key) to the sound's choice, in the program's
    // rest, which the copy keeps too.
    const title = await again.evaluate(() => Module.page.waitingFor);
    await again.keyboard.press('x');
    await again.waitForFunction(
      (t) => Module.page.keys.length === 0 && Module.page.readingKey && Module.page.waitingFor !== t,
      title,
      { timeout: 30000 },
    );
    assert.equal(await again.evaluate(() => Module.page.restEarly), '');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a new version takes over at the next start, all of it', async () => {
    const { dir, own, context } = await openControlled('update');
    newBuild(dir, 'update-page');
    // The visit that finds it takes it over before its run starts when it
    // is fetched in time, else the visit after does: by then the new page,
    // and only the new version's copy is left.
    let visits = 0;
    let shown;
    for (; visits < 2; ++visits) {
      shown = await context.newPage();
      await shown.goto(own.url + 'index.html');
      await nextKeyWait(shown, 0);
      if ((await shown.locator('#v2').count()) > 0) break;
      await newVersionWaiting(shown);
    }
    assert.ok(visits < 2, 'the new version by the second start');
    const names = await shown.evaluate(() => caches.keys());
    assert.equal(names.length, 1, JSON.stringify(names));
    const worker = readFileSync(join(dir, 'sw.js'), 'utf8');
    assert.ok(worker.includes(names[0].slice('geodrill-'.length)), 'the copy of the new build');
    own.stop();
    await context.close();
  });

  test('a run that began on the old version is not reloaded when the new one takes over later', async () => {
    const { dir, own, context } = await openControlled('late');
    // A new version whose worker does not hear the page's request: the page
    // waits its while, then runs the version it has.
    newBuild(dir, 'late-page', (worker) => {
      assert.ok(worker.includes("event.data === 'take-over'"), 'the worker hears the page here');
      return worker.replace("event.data === 'take-over'", 'false');
    });
    const finder = await context.newPage();
    await finder.goto(own.url + 'index.html');
    await nextKeyWait(finder, 0);
    await newVersionWaiting(finder);
    const shown = await context.newPage();
    let loads = 0;
    shown.on('load', () => ++loads);
    await shown.goto(own.url + 'index.html');
    await nextKeyWait(shown, 0);
    assert.equal(await shown.locator('#v2').count(), 0);
    await pressAtKeyWaits(shown, ['x']);
    // The browser lets the new version take over now (as it does once it
    // sees fit): the page hears it and goes on with its run.
    await shown.evaluate(() => {
      window.handedOver = new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r));
    });
    const cdp = await context.newCDPSession(shown);
    await cdp.send('ServiceWorker.enable');
    await cdp.send('ServiceWorker.skipWaiting', { scopeURL: own.url });
    await shown.evaluate(() => window.handedOver);
    const n = await keyWaits(shown);
    await shown.keyboard.press('Digit2');
    await nextKeyWait(shown, n);
    assert.equal(loads, 1, 'loaded once');
    own.stop();
    await context.close();
  });
});

test('the pupil picker: the class as large buttons, the choice in the record', async () => {
  const { context, page, events } = await openDrill(
    browser,
    server.url,
    '?trace=1&sound-card=none&record=class.csv&pupils=' + encodeURIComponent('דנה כהן, Ali ,Мария,,דנה כהן'),
    profile(390, 844, 3, true),
  );
  const buttons = page.locator('#pupil-list button');
  await buttons.first().waitFor({ state: 'visible' });
  assert.deepEqual(await buttons.allTextContents(), ['דנה כהן', 'Ali', 'Мария']);
  for (const box of await Promise.all((await buttons.all()).map((b) => b.boundingBox()))) {
    assert.ok(box.width >= 64 && box.height >= 64, JSON.stringify(box));
  }
  assert.equal(await page.evaluate(() => Module.page.running), false, 'no run before the choice');
  await buttons.nth(1).tap();
  await page.waitForFunction(() => Module.page.runArgs);
  const args = await page.evaluate(() => Module.page.runArgs);
  assert.equal(args[args.length - 1], '--pupil=Ali');
  assert.equal(await page.locator('#pupils').isVisible(), false);
  // The program takes the name, and the record's pupil column has it.
  await nextKeyWait(page, 0);
  await pressAtKeyWaits(page, ['x', '2', '2', '1', 'Enter', 'Escape', 'Escape']);
  await page.keyboard.press('x');
  await page.locator('#again').waitFor({ state: 'visible' });
  const { csv } = await downloaded(page);
  const rows = csv.replace(/^\uFEFF/, '').split('\r\n').filter((r) => r);
  assert.equal(rows[0].split(',')[3], 'תלמיד');
  assert.ok(rows.length >= 3, csv);
  for (const row of rows.slice(1)) assert.equal(row.split(',')[3], 'Ali', row);
  // The next run asks again.
  await page.locator('#again').click();
  await buttons.first().waitFor({ state: 'visible' });
  assert.equal(events.filter((e) => e.ev === 'exit').length, 1);
  await context.close();
});

test('to a screen reader: landmarks, one heading, each control named in Hebrew with its state', async () => {
  for (const [options, folded] of [
    [profile(1024, 768, 1, false), false],
    [profile(375, 667, 2, true), true],
  ]) {
    const { context, page } = await openDrill(browser, server.url, '?sound-card=none&record=lesson.csv', options);
    await nextKeyWait(page, 0);
    assert.equal(await page.getByRole('heading', { level: 1 }).count(), 1);
    assert.equal(await page.getByRole('main').count(), 1);
    assert.equal(await page.getByRole('region', { name: 'הפקדים' }).count(), 1);
    const more = page.getByRole('button', { name: /^תפריט/ });
    if (folded) {
      await more.click();
      assert.equal(await more.getAttribute('aria-expanded'), 'true');
    }
    // Every button and link the page shows, by its role and name: Hebrew,
    // or a key's digit.
    const tree = await page.locator('body').ariaSnapshot();
    const controls = [...tree.matchAll(/- '?(button|link) "([^"]*)"/g)].map((m) => m[2]);
    assert.ok(controls.length >= (folded ? 19 : 6), tree);
    for (const name of controls) assert.match(name, /[\u05d0-\u05ea]|^[0-9]$/, `named "${name}"`);
    // The keypad's button says whether the keypad is shown.
    const toggle = page.getByRole('button', { name: /^מקשים/ });
    const shown = folded ? 'true' : 'false';
    assert.equal(await toggle.getAttribute('aria-expanded'), shown);
    await toggle.click();
    // (Folded, the panel closes with it.)
    assert.equal(await page.locator('#keypad-toggle').getAttribute('aria-expanded'), folded ? 'false' : 'true');
    await context.close();
  }
});

test('installs anywhere: the manifest’s icons at their sizes, 192, 512 and a maskable one, and an apple-touch-icon', () => {
  const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
  const html = readFileSync(join(site, 'index.html'), 'utf8');
  const touch = /<link rel="apple-touch-icon" href="([^"]+)" sizes="(\d+)x\d+">/.exec(html);
  assert.ok(touch, 'index.html names an apple-touch-icon');
  const icons = [...manifest.icons, { src: touch[1], sizes: `${touch[2]}x${touch[2]}`, purpose: 'any' }];
  for (const icon of icons) {
    const png = decodePng(readFileSync(join(site, icon.src)));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
  }
  for (const sizes of ['192x192', '512x512']) assert.ok(icons.some((i) => i.sizes === sizes && i.purpose === 'any'), sizes);
  assert.ok(icons.some((i) => i.purpose === 'maskable'), 'a maskable icon');
});

test('?help and ?version show their text on the page', async () => {
  for (const [query, expected] of [
    ['?version', /geodrill \S+/],
    ['?help', /usage: geodrill/],
  ]) {
    const { context, page, errors } = await openDrill(browser, server.url, query);
    const text = page.locator('#text');
    await text.waitFor({ state: 'visible' });
    assert.match(await text.textContent(), expected);
    assert.equal(await page.locator('#screen').isVisible(), false);
    assert.equal(await page.locator('#again').isVisible(), false);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('opened from a file: one Hebrew line, nothing that fails', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(pathToFileURL(join(site, 'index.html')).href);
  await page.waitForTimeout(500);
  assert.match(await page.locator('#loading').textContent(), /שרת/);
  assert.equal(await page.locator('button:visible').count(), 0);
  assert.deepEqual(errors, []);
  await context.close();
});
