// SPDX-License-Identifier: GPL-2.0-or-later
// The page in a real headless Chromium: the same pixels as headless runs,
// a whole flow read from the page's trace, sound, the touch keypad, a bad
// query value, and the keys as the window maps them.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  canvasPixels,
  differingPixels,
  digitKeys,
  endSiteAndBrowser,
  keyWaits,
  nextKeyWait,
  openDrill,
  pressAtKeyWaits,
  readPng,
  runNative,
  site,
  startSiteAndBrowser,
  waitFor,
} from './support.mjs';

let server;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'geodrill-web-'));

before(async () => {
  ({ server, browser } = await startSiteAndBrowser());
});
after(() => endSiteAndBrowser({ server, browser }, scratch));

describe('the deterministic screens are the headless shots, pixel for pixel', () => {
  for (const display of ['vga', 'ega', 'cga']) {
    test(display, async () => {
      // Title, sound choice ('2': none), tone choice, the first menu.
      const keys = ['x', '2', '1'];
      const shots = join(scratch, 'shots-' + display);
      const code = runNative(
        ['--headless', '--display', display, '--sound-card', 'none', '--keys', 'x21<Esc>x',
         '--shots', shots],
        scratch,
      );
      assert.equal(code, 0);

      const { context, page, errors } = await openDrill(browser, server.url, `?display=${display}`);
      let n = await nextKeyWait(page, 0);
      for (let i = 0; i < 4; ++i) {
        const shown = await canvasPixels(page);
        const shot = readPng(join(shots, `shot-000${i + 1}.png`));
        assert.equal(`${shown.width}x${shown.height}`, `${shot.width}x${shot.height}`);
        assert.equal(differingPixels(shown, shot), 0, `${display} screen ${i + 1}`);
        if (i < keys.length) {
          await page.keyboard.press(keys[i]);
          n = await nextKeyWait(page, n);
        }
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// The voices come after the first picture: keys typed before they are in
// wait for them, none lost; voices that never come leave the keys working.
test('keys wait for the voices, which come after the first picture', async () => {
  for (const arrives of [true, false]) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    await context.route('**/geodrill.data', async (route) => {
      await held;
      if (arrives) await route.continue();
      else await route.fulfill({ status: 404, body: '' });
    });
    const page = await context.newPage();
    const events = [];
    page.on('console', (m) => {
      if (m.text().startsWith('{"ev"')) events.push(JSON.parse(m.text()));
    });
    await page.goto(server.url + 'index.html?trace=1');
    const waits = await nextKeyWait(page, 0);
    // The title's key, the voices and no tones, typed at once.
    for (const key of ['x', '1', '2']) await page.keyboard.press(key);
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => Module.page.keys.length), 3, 'held while the voices are on their way');
    assert.equal(await keyWaits(page), waits);
    release();
    await page.waitForFunction(() => Module.page.keys.length === 0 && Module.page.readingKey, null, {
      timeout: 30000,
    });
    await pressAtKeyWaits(page, ['1']);
    const exercise = await waitFor(() => events.find((e) => e.ev === 'exercise'), 'an exercise');
    await pressAtKeyWaits(page, [...digitKeys(exercise.ans), 'Enter']);
    if (arrives) {
      const voice = await waitFor(() => events.find((e) => e.ev === 'voice'), 'the praise voice');
      assert.match(voice.file, /\.voc$/);
    } else {
      // No voice to play: the verdict's key wait comes all the same.
      assert.ok(events.some((e) => e.ev === 'verdict' && e.right));
    }
    await context.close();
  }
});

// The program comes in two parts: the first, all that each start runs
// until the title waits for a key (the build's list of it), before the
// first picture; the rest after it, and keys wait for it. A start the list
// did not foresee (here a bad option's message) loads the rest at once.
test('the rest of the program comes after the first picture, and keys wait for it', async () => {
  const split = existsSync(join(site, 'geodrill.deferred.wasm'));
  if (!split) return; // a build without wasm-split has one part
  for (const query of ['', '?display=ega', '?display=cga', '?record=class.csv', '?sound-card=none']) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
    let release;
    const held = new Promise((r) => {
      release = r;
    });
    let askedAt = -1;
    // Held, and let go in any case after a while: a page that called into
    // the rest before it came would wait for it with its thread stopped.
    await context.route('**/geodrill.deferred.wasm', async (route) => {
      askedAt = Date.now();
      setTimeout(release, 3000);
      await held;
      await route.continue();
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    // (Not until the load event: the rest, held here, may be asked for before it.)
    await page.goto(server.url + 'index.html' + query, { waitUntil: 'commit' });
    await nextKeyWait(page, 0);
    const firstFrameAt = await page.evaluate(() => Date.now() - (performance.now() - Module.page.firstFrameMs));
    assert.ok(askedAt >= firstFrameAt - 5, `${query}: the rest was asked for before the first picture`);
    assert.equal(await page.evaluate(() => Module.page.restEarly), '', `${query}: the title needed the rest`);
    await page.keyboard.press('x');
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => Module.page.keys.length), 1, `${query}: a key went before the rest`);
    release();
    // The key, taken once the rest is in, leads to the next screen's wait.
    await page.waitForFunction(() => Module.page.keys.length === 0 && Module.page.readingKey, null, {
      timeout: 30000,
    });
    assert.equal(await page.evaluate(() => Module.page.restEarly), '');
    assert.deepEqual(errors, [], query);
    await context.close();
  }
  const { context, page } = await openDrill(browser, server.url, '?display=svga');
  await page.locator('#end').waitFor({ state: 'visible' });
  assert.notEqual(await page.evaluate(() => Module.page.restEarly), '', 'the message came from the rest');
  assert.match(await page.locator('#end-detail').textContent(), /svga/);
  await context.close();
});

test('a whole flow, read from the page trace: answers, sound, voices, the end, again', async () => {
  const { context, page, events, errors } = await openDrill(browser, server.url, '?trace=1&trace-tones');
  const since = (i, ev) => events.slice(i).filter((e) => e.ev === ev);

  // No voice, tones on, the angles chapter.
  await nextKeyWait(page, 0);
  await pressAtKeyWaits(page, ['x', '2', '1', '1']);
  let exercise = await waitFor(() => since(0, 'exercise')[0], 'the first exercise');
  assert.equal(exercise.chapter, 1);
  assert.equal(await page.evaluate(() => Module.page.audioPeak), 0, 'nothing sounded yet');

  // A wrong answer: the verdict, then the crash effect on the speaker.
  let mark = events.length;
  await pressAtKeyWaits(page, [...digitKeys(exercise.ans + 1), 'Enter']);
  const wrong = await waitFor(() => since(mark, 'verdict')[0], 'the verdict');
  assert.equal(wrong.right, false);
  assert.equal(wrong.typed, String(exercise.ans + 1));
  assert.ok(since(mark, 'tone').some((e) => e.hz > 0), 'the crash effect plays tones');
  await page.waitForFunction(() => Module.page.audioPeak > 1000, null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => Module.page.audio.context.state), 'running');

  // Next exercise, a right answer.
  mark = events.length;
  await pressAtKeyWaits(page, ['x']);
  exercise = await waitFor(() => since(mark, 'exercise')[0], 'the second exercise');
  mark = events.length;
  await pressAtKeyWaits(page, [...digitKeys(exercise.ans), 'Enter']);
  const right = await waitFor(() => since(mark, 'verdict')[0], 'the verdict');
  assert.equal(right.right, true);

  // Escape to the menu, Escape to the score table, the final key.
  await pressAtKeyWaits(page, ['Escape', 'Escape']);
  await page.keyboard.press('x');
  const end = await waitFor(() => since(0, 'exit')[0], 'the end event');
  assert.equal(end.code, 0);
  await page.locator('#again').waitFor({ state: 'visible' });
  assert.match(await page.locator('#end-message').textContent(), /הסתיים/);

  // Again, with the sound card and its voices, tones off: a voice is heard.
  mark = events.length;
  await page.evaluate(() => {
    Module.page.audioPeak = 0;
  });
  const waits = await keyWaits(page);
  await page.locator('#again').click();
  await nextKeyWait(page, waits);
  await pressAtKeyWaits(page, ['x', '1', '2', '1']);
  exercise = await waitFor(() => since(mark, 'exercise')[0], 'an exercise of the second run');
  await pressAtKeyWaits(page, [...digitKeys(exercise.ans), 'Enter']);
  const praise = await waitFor(() => since(mark, 'voice')[0], 'the voice event');
  assert.match(praise.file, /\.voc$/);
  await page.waitForFunction(() => Module.page.audioPeak > 1000, null, { timeout: 30000 });
  await pressAtKeyWaits(page, ['Escape', 'Escape']);
  await page.keyboard.press('Enter');
  const end2 = await waitFor(() => since(mark, 'exit')[0], 'the second end event');
  assert.equal(end2.code, 0);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the touch keypad answers an exercise', async () => {
  const { context, page, events } = await openDrill(browser, server.url, '?trace=1', {
    viewport: { width: 800, height: 1100 },
    hasTouch: true,
    isMobile: true,
  });
  const keypad = page.locator('#keypad');
  await keypad.waitFor({ state: 'visible' });
  const tap = async (label) => {
    const n = await keyWaits(page);
    await keypad.locator(`button[data-key="${label}"]`).tap();
    await nextKeyWait(page, n);
  };
  await nextKeyWait(page, 0);
  for (const key of ['1', '2', '2', '1']) await tap(key.charCodeAt(0));
  const exercise = await waitFor(() => events.find((e) => e.ev === 'exercise'), 'an exercise');
  for (const d of String(exercise.ans)) await tap(d.charCodeAt(0));
  await tap(13);
  const verdict = events.find((e) => e.ev === 'verdict');
  assert.equal(verdict.right, true);
  assert.equal(verdict.typed, String(exercise.ans));
  await context.close();
});

for (const [query, said] of [
  ['?display=xga', "bad value for --display: 'xga'"],
  // An empty value is empty: the next option is not taken for the file name.
  ['?record=&fullscreen', 'option --record needs a file name, not an empty one'],
]) {
  test(`a bad query value gives one clear line, on the page and on the console: ${query}`, async () => {
    const { context, page, lines } = await openDrill(browser, server.url, query);
    await page.locator('#end').waitFor({ state: 'visible' });
    const shown = await page.locator('#end-detail').textContent();
    assert.ok(shown.startsWith(said), shown);
    assert.equal(await page.locator('#again').isVisible(), false);
    const errors = lines.filter((l) => l.type === 'error');
    assert.equal(errors.length, 1, JSON.stringify(errors));
    assert.ok(errors[0].text.startsWith('geodrill: ' + said), errors[0].text);
    await context.close();
  });
}

test('keys map as the window maps them', async () => {
  const { context, page } = await openDrill(browser, server.url, '?sound-card=none');
  await nextKeyWait(page, 0);
  const EXT = 0x100;
  const cases = [
    [{ code: 'Digit1', key: '1' }, 49],
    [{ code: 'Digit1', key: '!', shiftKey: true }, 49], // a digit by its place
    [{ code: 'Digit7', key: '&' }, 55], // AZERTY's top row
    [{ code: 'Numpad4', key: 'ArrowLeft' }, 52], // whatever Num Lock says
    [{ code: 'NumpadEnter', key: 'Enter' }, 13],
    [{ code: 'Enter', key: 'Enter' }, 13],
    [{ code: 'Backspace', key: 'Backspace' }, 8],
    [{ code: 'Escape', key: 'Escape' }, 27],
    [{ code: 'Space', key: ' ' }, 32],
    [{ code: 'Tab', key: 'Tab' }, 9],
    [{ code: 'Tab', key: 'Tab', shiftKey: true }, EXT | 15],
    [{ code: 'ArrowLeft', key: 'ArrowLeft' }, EXT | 75],
    [{ code: 'ArrowUp', key: 'ArrowUp' }, EXT | 72],
    [{ code: 'Home', key: 'Home' }, EXT | 71],
    [{ code: 'End', key: 'End' }, EXT | 79],
    [{ code: 'F1', key: 'F1' }, EXT | 59],
    [{ code: 'F10', key: 'F10' }, EXT | 68],
    [{ code: 'F2', key: 'F2', shiftKey: true }, EXT | 85],
    [{ code: 'F11', key: 'F11' }, 0], // the browser's full screen
    [{ code: 'KeyA', key: 'a' }, 97],
    [{ code: 'KeyA', key: 'A', shiftKey: true }, 65],
    [{ code: 'KeyA', key: 'ש' }, 97], // a Hebrew layout: the US letter
    [{ code: 'KeyR', key: 'r', ctrlKey: true }, 0], // the browser's shortcut
    [{ code: 'ShiftLeft', key: 'Shift', shiftKey: true }, 0],
  ];
  const got = await page.evaluate(
    (list) => list.map(([e]) => Module.page.keyCode({ getModifierState: () => false, ...e })),
    cases,
  );
  assert.deepEqual(got, cases.map(([, code]) => code));

  // A real press of a key the program uses does not scroll or leave the page.
  const prevented = await page.evaluate(() => {
    const e = new KeyboardEvent('keydown', { code: 'Space', key: ' ', cancelable: true });
    window.dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(prevented, true);
  await context.close();
});

test('a browser that refuses audio runs silent, with one console line', async () => {
  const noAudio = () => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  };
  const { context, page, events, lines } = await openDrill(browser, server.url, '?trace=1', {}, noAudio);
  // The sound card chosen, tones on, the angles chapter, a right answer.
  await nextKeyWait(page, 0);
  await pressAtKeyWaits(page, ['x', '1', '1', '1']);
  const exercise = await waitFor(() => events.find((e) => e.ev === 'exercise'), 'an exercise');
  await pressAtKeyWaits(page, [...digitKeys(exercise.ans), 'Enter']);
  assert.equal(events.find((e) => e.ev === 'verdict').right, true);
  // No card answers without audio, so no voice is asked for.
  assert.equal(events.filter((e) => e.ev === 'voice').length, 0);
  const said = lines.filter((l) => /audio/.test(l.text));
  assert.equal(said.length, 1, JSON.stringify(lines));
  assert.match(said[0].text, /^geodrill: no audio output .*running silent$/);
  await context.close();
});

test('the teacher record is offered as a download, in the layout the program writes', async () => {
  const { context, page } = await openDrill(browser, server.url, '?sound-card=none&record=lesson.csv');
  await nextKeyWait(page, 0);
  // One wrong answer in chapter 1, then out through the score table.
  await pressAtKeyWaits(page, ['x', '2', '2', '1', '1', 'Enter', 'Escape', 'Escape']);
  await page.keyboard.press('x');
  await page.locator('#again').waitFor({ state: 'visible' });
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.locator('#kept-download').click(),
  ]);
  assert.equal(download.suggestedFilename(), 'lesson.csv');
  const chunks = [];
  for await (const c of await download.createReadStream()) chunks.push(c);
  const csv = Buffer.concat(chunks).toString('utf8');
  // The file the run wrote: the header row, the answer's row on the machine
  // named as the browser, and the chapter's summary.
  const rows = csv.replace(/^\uFEFF/, '').split('\r\n');
  assert.match(rows[0], /^תאריך ושעה,אזור זמן,מפגש,תלמיד,מחשב,פרק,/);
  assert.deepEqual(rows[1].split(',').slice(2, 8), ['1', '', 'דפדפן', '1', 'זויות', rows[1].split(',')[7]]);
  assert.equal(rows[1].split(',')[11], 'שגוי');
  assert.deepEqual(rows[2].split(',').slice(7), ['סיכום', '', '', '', '', '', '1', '0', '0']);
  await context.close();
});

test('a kiosk page starts the next run at the end and ends at the teacher chord', async () => {
  const { context, page, events } = await openDrill(
    browser,
    server.url,
    '?sound-card=none&kiosk&record=lab.csv&trace=1',
  );
  const soundScreens = () => events.filter((e) => e.ev === 'text' && e.text === 'לוק תריחב').length;
  assert.equal(await page.locator('#fullscreen').isVisible(), false);
  await nextKeyWait(page, 0);
  // One exercise left empty (a wrong answer), the menu, the grades, the
  // last key: the title again, and a second run's sound choice.
  await pressAtKeyWaits(page, ['x', '2', '2', '1', 'Enter', 'Escape', 'Escape', 'x', 'x']);
  await waitFor(() => soundScreens() === 2, 'the second run');
  assert.equal(events.filter((e) => e.ev === 'exit').length, 0);
  assert.equal(await page.locator('#end').isVisible(), false);
  await page.keyboard.press('Alt+Enter'); // no full-screen toggle in a kiosk
  await page.keyboard.press('Control+Alt+Shift+KeyQ');
  const end = await waitFor(() => events.find((e) => e.ev === 'exit'), 'the end');
  assert.equal(end.code, 0);
  await page.locator('#end').waitFor({ state: 'visible' });
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.locator('#kept-download').click(),
  ]);
  const chunks = [];
  for await (const c of await download.createReadStream()) chunks.push(c);
  // The first run's session, in chapter 1.
  assert.match(Buffer.concat(chunks).toString('utf8'), /זויות/);
  await context.close();
});

// The page's title and the installed app's names give the drill the name
// its title screen shows.
test('the page and its manifest name the drill as its title screen does', async () => {
  const { context, page } = await openDrill(browser, server.url, '');
  assert.match(await page.title(), /^גאומטון/);
  await context.close();
  const manifest = JSON.parse(readFileSync(join(site, 'manifest.webmanifest'), 'utf8'));
  assert.match(manifest.name, /^גאומטון/);
  assert.equal(manifest.short_name, 'גאומטון');
});
