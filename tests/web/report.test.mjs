// SPDX-License-Identifier: GPL-2.0-or-later
// The class report in a real headless Chromium: the page's report view makes
// the same HTML and CSV as geodrill-report for the same files, also from the
// records kept in the browser; the report reads right to left, fits A4 and
// prints each pupil on a sheet of their own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  endSiteAndBrowser,
  need,
  root,
  runNative,
  site,
  startSiteAndBrowser,
} from './support.mjs';

const reportProgram = process.env.GEODRILL_REPORT || join(root, 'build/release/geodrill-report');
const keep = process.env.GEODRILL_REPORT_SHOTS; // a folder to keep the screenshot and PDF in

let server;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'geodrill-report-'));

const second =
  '\uFEFFתאריך ושעה,אזור זמן,מפגש,תלמיד,מחשב,פרק,שם הפרק,תרגיל,סוג התרגיל,תשובה נכונה,' +
  'תשובה שהוקלדה,תוצאה,שניות,נשאלו,נכונות,ציון\r\n' +
  '2026-12-14 10:05:00,+02:00,1,מיכל כהן,דפדפן,7,מעוין,QMU3,,96,69,שגוי,21.5,,,\r\n' +
  '2026-12-14 10:05:00,+02:00,1,מיכל כהן,דפדפן,7,מעוין,QMU1,,110,110,נכון,9.0,,,\r\n' +
  '2026-12-14 10:05:00,+02:00,1,מיכל כהן,דפדפן,7,מעוין,סיכום,,,,,,2,1,50\r\n' +
  '2026-12-17 10:05:00,+02:00,2,מיכל כהן,דפדפן,7,מעוין,QMU3,,84,84,נכון,12.0,,,\r\n' +
  '2026-12-17 10:05:00,+02:00,2,מיכל כהן,דפדפן,7,מעוין,סיכום,,,,,,1,1,100\r\n' +
  // Every chapter once: the class table at its widest.
  [[1, 'זויות', 'QZ1'], [2, 'משולשים (I)', 'QS1'], [3, 'משולשים (II)', 'QS10'],
   [4, 'ריבועים', 'QR1'], [5, 'מלבנים', 'QL1'], [6, 'מקבילית', 'QMK1'], [8, 'טרפז', 'QTR1'],
   [9, 'מעגל', 'QMG1']]
    .map(([ch, name, ex]) =>
      `2026-12-18 10:05:00,+02:00,3,מיכל כהן,דפדפן,${ch},"${name}",${ex},,40,41,שגוי,8.0,,,\r\n`)
    .join('');

const files = ['dana.csv', 'yossi.csv', 'lab.csv', 'letter.csv'];

function nativeReport(names) {
  execFileSync(reportProgram, ['--out', 'native.html', '--csv', 'native.csv', ...names], {
    cwd: scratch,
    stdio: 'pipe',
  });
  return {
    html: readFileSync(join(scratch, 'native.html'), 'utf8'),
    csv: readFileSync(join(scratch, 'native.csv'), 'utf8'),
  };
}

async function openReportPage() {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url + 'report.html');
  return { context, page, errors };
}

// Two long texts equal; else where they part, briefly.
function sameText(got, want, what) {
  if (got === want) return;
  let i = 0;
  while (i < got.length && got[i] === want[i]) ++i;
  assert.fail(`${what} differ from character ${i}: ${JSON.stringify(got.slice(i, i + 80))} ` +
              `where ${JSON.stringify(want.slice(i, i + 80))}`);
}

const made = (page) =>
  page.waitForFunction(() => window.geodrillReport).then(() =>
    page.evaluate(() => window.geodrillReport));

before(async () => {
  need(reportProgram, 'build geodrill-report');
  need(join(site, 'report.html'), 'build the page with make web');
  const keys = (ch, answers) => `x22${ch}${answers.join(' ')}<Esc><Esc>x`;
  for (const [name, seed, script] of [
    ['dana.csv', 3, keys(1, ['<ans><Enter>', '<wrong><Enter>', '<ans><Enter>'])],
    ['dana.csv', 4, keys(4, ['<wrong><Enter>', '<wrong><Enter>'])],
    ['yossi.csv', 5, keys(9, ['<ans><Enter>', '<wrong><Enter>'])],
  ]) {
    assert.equal(runNative(['--headless', '--seed', String(seed), '--keys', script, '--record', name], scratch), 0);
  }
  writeFileSync(join(scratch, 'lab.csv'), second);
  writeFileSync(join(scratch, 'letter.csv'), 'Dear parents,\nthe lesson is on Monday.\n');
  ({ server, browser } = await startSiteAndBrowser());
});
after(() => endSiteAndBrowser({ server, browser }, scratch));

describe('the page makes the report the command makes', () => {
  test('from the files the teacher chooses', async () => {
    const want = nativeReport(files);
    const { context, page, errors } = await openReportPage();
    // Another order than the command's: the report does not depend on it.
    await page.setInputFiles('#files', [...files].reverse().map((f) => join(scratch, f)));
    const got = await made(page);
    assert.equal(got.pupils, 3);
    // The status line says what the report's top says about the files.
    assert.match(await page.locator('#status').textContent(), /letter\.csv\u2069? אינו קובץ רישום/);
    sameText(got.html, want.html, 'the HTML');
    sameText(got.csv, want.csv, 'the CSV');
    // The view shows it, and the buttons hand out the same bytes.
    const frameText = await page.frameLocator('#view').locator('h1').textContent();
    assert.equal(frameText, 'דוח הכיתה');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#csv')]);
    sameText(readFileSync(await download.path(), 'utf8'), want.csv, 'the download');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('from the records kept in this browser', async () => {
    const dana = readFileSync(join(scratch, 'dana.csv'), 'utf8');
    const { context, page, errors } = await openReportPage();
    await page.evaluate((text) => {
      localStorage.setItem('some-other-setting', '{"volume":3}');
      localStorage.setItem('geodrill-record', text);
    }, second);
    // A file kept in IndexedDB as emscripten's file system keeps one.
    await page.evaluate((text) => new Promise((resolve, reject) => {
      const r = indexedDB.open('/records', 21);
      r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA');
      r.onerror = () => reject(r.error);
      r.onsuccess = () => {
        const tx = r.result.transaction('FILE_DATA', 'readwrite');
        const contents = new TextEncoder().encode(text);
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents }, '/records/lab 2.csv');
        tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 16877 }, '/records');
        tx.oncomplete = () => { r.result.close(); resolve(); };
      };
    }), dana);
    await page.click('#stored');
    const got = await made(page);
    writeFileSync(join(scratch, 'geodrill-record.csv'), second);
    writeFileSync(join(scratch, 'lab 2.csv'), dana);
    sameText(got.html, nativeReport(['geodrill-record.csv', 'lab 2.csv']).html, 'the HTML');
    assert.equal(got.pupils, 2);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the report on screen and on paper', () => {
  test('right to left, nothing wider than A4, each pupil on a sheet of their own', async () => {
    const { html } = nativeReport(files);
    const context = await browser.newContext({ viewport: { width: 794, height: 1123 } });
    const page = await context.newPage();
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    await page.setContent(html);
    const dir = await page.evaluate(() => getComputedStyle(document.body).direction);
    assert.equal(dir, 'rtl');
    // The glance table's first column (the pupils) is on the right.
    const [nameX, lastX] = await page.evaluate(() => {
      const cells = document.querySelectorAll('table.glance thead th');
      return [cells[0].getBoundingClientRect().x, cells[cells.length - 1].getBoundingClientRect().x];
    });
    assert.ok(nameX > lastX, `pupil column at ${nameX}, last chapter at ${lastX}`);
    // A4's printable width at 96 dpi (210 mm less the page's 12 mm margins).
    await page.emulateMedia({ media: 'print' });
    await page.setViewportSize({ width: 703, height: 1000 });
    const widest = await page.evaluate(() => {
      let w = document.documentElement.scrollWidth;
      for (const e of document.querySelectorAll('table, svg, figure'))
        w = Math.max(w, Math.ceil(e.getBoundingClientRect().right));
      return w;
    });
    assert.ok(widest <= 703, `the report is ${widest}px wide`);
    await page.emulateMedia({ media: 'screen' });
    await page.setViewportSize({ width: 794, height: 1123 });
    const shot = await page.screenshot({ fullPage: true });
    await page.emulateMedia({ media: null }); // pdf() prints with the print style sheet
    const pdf = await page.pdf({ format: 'A4', printBackground: true });
    if (keep) {
      writeFileSync(join(keep, 'report.png'), shot);
      writeFileSync(join(keep, 'report.pdf'), pdf);
    }
    // The class, the kinds missed, then one sheet a pupil.
    const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page(?![s\w])/g) || []).length;
    assert.equal(pages, 2 + 3);
    assert.deepEqual(requests.filter((u) => !u.startsWith('about:') && !u.startsWith('data:')), []);
    await context.close();
  });

  test('on a phone the page fits its width and each wide table scrolls in its own box', async () => {
    const { html } = nativeReport(files);
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    await page.setContent(html);
    const got = await page.evaluate(() => ({
      scale: window.visualViewport.scale,
      inner: window.innerWidth,
      page: document.documentElement.scrollWidth,
      loose: [...document.querySelectorAll('table')].filter((t) => !t.parentElement.matches('.wide')).length,
      glance: (() => {
        const box = document.querySelector('table.glance').parentElement;
        return { width: box.clientWidth, inside: box.scrollWidth, scrolls: getComputedStyle(box).overflowX };
      })(),
    }));
    // Not zoomed out to make room: the page is the phone's width.
    assert.equal(got.scale, 1);
    assert.equal(got.inner, 390);
    assert.ok(got.page <= 390, `the page is ${got.page}px wide`);
    assert.equal(got.loose, 0, 'every table in a box of its own');
    // The class table (nine chapters) is wider than the phone: its box scrolls.
    assert.ok(got.glance.inside > got.glance.width, JSON.stringify(got.glance));
    assert.equal(got.glance.scrolls, 'auto');
    await context.close();
  });
});
