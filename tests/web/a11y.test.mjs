// SPDX-License-Identifier: GPL-2.0-or-later
// The page, the class report and the guide for a screen reader: the
// screen's words as Chromium's accessibility tree gives them to one (the
// live region, in logical order, once a screen), and axe-core finding no
// violation on each page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  digitKeys,
  endSiteAndBrowser,
  keyWaits,
  nextKeyWait,
  openDrill,
  pressAtKeyWaits,
  runNative,
  site,
  startSiteAndBrowser,
  waitFor,
} from './support.mjs';

const require = createRequire(import.meta.url);
const axeSource = require('axe-core').source;
const reportProgram = process.env.GEODRILL_REPORT || join(site, '../release/geodrill-report');

let server;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'geodrill-a11y-'));

before(async () => {
  ({ server, browser } = await startSiteAndBrowser());
});
after(() => endSiteAndBrowser({ server, browser }, scratch));

// What axe-core finds wrong with the page as it stands, one line a rule.
async function violations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
    await page.addScriptTag({ content: axeSource });
  }
  return page.evaluate(async () => {
    const result = await window.axe.run(document);
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// The lines of the live region as the accessibility tree has them (what a
// screen reader is handed), with the region's role and politeness.
async function liveRegion(page) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#said' });
    const { node } = await cdp.send('DOM.describeNode', { nodeId });
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const region = nodes.find((n) => n.backendDOMNodeId === node.backendNodeId);
    assert.ok(region, 'the live region is in the accessibility tree');
    const live = (region.properties || []).find((p) => p.name === 'live');
    const text = (n) =>
      !n ? '' : n.role && n.role.value === 'StaticText' ? n.name.value : (n.childIds || []).map((id) => text(byId.get(id))).join('');
    return {
      role: region.role.value,
      live: live ? live.value.value : '',
      lines: (region.childIds || []).map((id) => text(byId.get(id))),
    };
  } finally {
    await cdp.detach();
  }
}

const lines = async (page) => (await liveRegion(page)).lines;

// Every number of some texts.
const numbers = (texts) => (texts.join(' ').match(/[0-9]+/g) || []).sort();

const PROMPT = 'לחץ על מקש כלשהו כדי להמשיך';
const NEXT = 'הקש להמשך-ENTER ליציאה-ESC';
const MENU = [
  'גאומטון',
  'הקש את מספר הפרק להמשך',
  'זויות <1> טרפז <8>',
  'משולשים (I) <2> מעגל <9>',
  'משולשים (II) <3>',
  'ריבועים <4>',
  'מלבנים <5>',
  'מקבילית <6>',
  'מעוין <7> יציאה <Esc>',
  'קלמרית',
];

test('each screen reaches the live region once, in logical order', async () => {
  const { context, page, events, errors } = await openDrill(browser, server.url, '?trace=1&sound-card=none');
  const since = (i, ev) => events.slice(i).filter((e) => e.ev === ev);
  await nextKeyWait(page, 0);

  const region = await liveRegion(page);
  assert.equal(region.role, 'status');
  assert.equal(region.live, 'polite');
  assert.deepEqual(region.lines, ['קלמרית', 'גאומטון', 'לכיתות', 'ג - ה', 'מהדורת 97', PROMPT]);
  assert.deepEqual(await violations(page), [], 'axe on the title');

  await pressAtKeyWaits(page, ['x']);
  assert.deepEqual(await lines(page), ['בחירת קול', 'השמעה בכרטיס קול - 1', 'ללא קול - 2']);
  await pressAtKeyWaits(page, ['2']);
  assert.deepEqual(await lines(page), ['גאומטון', 'בחירת שימוש בצליל', 'השמעת צלילים - 1', 'ללא השמעת צלילים - 2', 'קלמרית']);
  await pressAtKeyWaits(page, ['2']);
  assert.deepEqual(await lines(page), MENU);
  assert.deepEqual(await violations(page), [], 'axe on the menu');

  // An exercise of three chapters, a wrong, a right and a wrong answer.
  for (const [chapter, right] of [[1, false], [4, true], [9, false]]) {
    let mark = events.length;
    await pressAtKeyWaits(page, [String(chapter)]);
    const exercise = await waitFor(() => since(mark, 'exercise')[0], 'the exercise');
    // The texts of the exercise's screen, from its clear on.
    const clearAt = events.map((e, i) => (e.ev === 'clear' ? i : -1)).filter((i) => i >= mark).pop();
    const drawn = since(clearAt, 'text').map((e) => e.text.trim()).filter((t) => t !== '>');
    const shown = await lines(page);
    assert.equal(shown.length, drawn.length, `chapter ${chapter}: a line a row`);
    // The title first: Hebrew alone, which reads the other way round.
    assert.match(drawn[0], /^[\u05d0-\u05ea ]+$/);
    assert.equal(shown[0], [...drawn[0]].reverse().join(''));
    // Each row's Hebrew words from the right, each word's letters too.
    const words = (t) => t.match(/[\u05d0-\u05ea"]+/g) || [];
    assert.deepEqual(
      shown.map(words),
      drawn.map((t) => words(t).reverse().map((w) => [...w].reverse().join(''))),
      `chapter ${chapter}: the words of each row from the right`,
    );
    assert.deepEqual(numbers(shown), numbers(drawn), `chapter ${chapter}: every number whole`);
    if (chapter === 4) assert.deepEqual(await violations(page), [], 'axe on an exercise');

    // The digits echoed as they are typed, the screen not said again.
    const typed = String(right ? exercise.ans : exercise.ans + 1);
    for (let k = 1; k <= typed.length; ++k) {
      await pressAtKeyWaits(page, digitKeys(typed[k - 1]));
      assert.deepEqual(await lines(page), [typed.slice(0, k)]);
    }
    mark = events.length;
    await pressAtKeyWaits(page, ['Enter']);
    const verdict = await waitFor(() => since(mark, 'verdict')[0], 'the verdict');
    assert.equal(verdict.right, right);
    const computation = exercise.stans.trim().replace(/ +/g, ' ');
    assert.deepEqual(
      await lines(page),
      right
        ? ['יפה', NEXT]
        : ['טעות התשובה:' + exercise.ans, ...(computation ? ['החישוב: ' + computation] : []), NEXT],
      `chapter ${chapter}: the verdict`,
    );
    await pressAtKeyWaits(page, ['Escape']);
    assert.deepEqual(await lines(page), MENU);
  }

  // The table of grades, the chapters' rows as the screen has them: name,
  // right, asked, grade.
  await pressAtKeyWaits(page, ['Escape']);
  assert.deepEqual(await lines(page), [
    'תשובות סה"כ',
    'פרק נכונות שאלות ציון',
    'זויות 0 1 0',
    'ריבועים 1 1 100',
    'מעגל 0 1 0',
    PROMPT,
  ]);
  assert.deepEqual(await violations(page), [], 'axe on the grades');
  await page.keyboard.press('x');
  await page.locator('#again').waitFor({ state: 'visible' });
  assert.deepEqual(await violations(page), [], 'axe at the end of the run');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the controls have names, states and the keyboard focus', async () => {
  const { context, page, errors } = await openDrill(browser, server.url, '?sound-card=none');
  await nextKeyWait(page, 0);
  // The focus starts on the picture, which takes the keys.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  const picture = page.getByRole('application', { name: 'מסך התרגול' });
  assert.equal(await picture.count(), 1);
  // Its description is the whole screen.
  assert.match(await page.locator('#screen-words').innerText(), /מהדורת 97/);

  // The keypad's button says whether the keypad is shown, and changes it.
  const toggle = page.getByRole('button', { name: 'מקשים', exact: true });
  assert.equal(await toggle.getAttribute('aria-expanded'), 'false');
  const keypad = page.getByRole('group', { name: /לוח מקשים/ });
  assert.equal(await keypad.isVisible(), false);
  await toggle.click();
  await waitFor(async () => (await toggle.getAttribute('aria-expanded')) === 'true', 'the keypad shown');
  assert.equal(await keypad.isVisible(), true);
  for (const name of ['מחיקה', 'אישור', 'Esc – יציאה', '0', '9']) {
    assert.equal(await keypad.getByRole('button', { name, exact: true }).count(), 1, name);
  }
  // The button let go of the focus: back on the picture, never on the page.
  await waitFor(async () => (await page.evaluate(() => document.activeElement.id)) === 'screen', 'the focus back');
  assert.equal(await page.getByRole('button', { name: 'מסך מלא' }).getAttribute('aria-pressed'), 'false');
  assert.equal(await page.getByRole('region', { name: 'הפקדים' }).count(), 1);
  assert.equal(await page.getByRole('heading', { level: 1 }).count(), 1);

  // Tab goes from the picture down the controls, in reading order.
  const order = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.textContent.trim()));
  }
  assert.deepEqual(order, ['1', '2', '3', 'Esc – יציאה']);
  // A key of the keypad reached so is pressed with Enter, and the key keeps
  // the focus; every other key still goes to the program. At the tone
  // choice the program gets "2" (not Enter, which it ignores there) once:
  // the next screen is the menu, and no further.
  for (let i = 0; i < 2; ++i) await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), '2');
  await pressAtKeyWaits(page, ['x', 'Digit2']);
  assert.deepEqual(await lines(page), ['גאומטון', 'בחירת שימוש בצליל', 'השמעת צלילים - 1', 'ללא השמעת צלילים - 2', 'קלמרית']);
  const waits = await keyWaits(page);
  await page.keyboard.press('Enter');
  await nextKeyWait(page, waits);
  await page.waitForTimeout(300);
  assert.deepEqual(await lines(page), MENU);
  assert.equal(await keyWaits(page), waits + 1, 'one key');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), '2');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the pupil picker holds the focus while it is shown', async () => {
  const { context, page, errors } = await openDrill(browser, server.url, '?pupils=דנה,יוסי&sound-card=none');
  const first = page.getByRole('button', { name: 'דנה' });
  await first.waitFor();
  await waitFor(async () => (await page.evaluate(() => document.activeElement.textContent)) === 'דנה', 'the focus on the picker');
  assert.deepEqual(await violations(page), [], 'axe on the picker');
  await page.keyboard.press('Enter');
  await nextKeyWait(page, 0);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the guide, the report page and a report of geodrill-report have no violation', async () => {
  // Two pupils' records, wrong answers among them: enough of Yossi's for the
  // list of who needs help; and a file that is no record, for a note.
  const keys = (ch, answers) => `x22${ch}${answers.join(' ')}<Esc><Esc>x`;
  assert.equal(runNative(['--headless', '--seed', '3', '--pupil', 'דנה', '--keys', keys(1, ['<ans><Enter>', '<wrong><Enter>']), '--record', 'a.csv'], scratch), 0);
  assert.equal(runNative(['--headless', '--seed', '4', '--pupil', 'דנה', '--keys', keys(1, ['<ans><Enter>']), '--record', 'a.csv'], scratch), 0);
  assert.equal(runNative(['--headless', '--seed', '5', '--pupil', 'יוסי', '--keys', keys(9, Array(10).fill('<wrong><Enter>')), '--record', 'b.csv'], scratch), 0);
  writeFileSync(join(scratch, 'letter.csv'), 'Dear parents,\nsee you on Monday.\n');
  execFileSync(reportProgram, ['--out', 'report.html', 'a.csv', 'b.csv', 'letter.csv'], { cwd: scratch, stdio: 'pipe' });

  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));

  await page.goto(server.url + 'guide.he.html');
  assert.deepEqual(await violations(page), [], 'axe on the guide');

  await page.goto(server.url + 'report.html');
  assert.deepEqual(await violations(page), [], 'axe on the empty report page');
  await page.setInputFiles('#files', ['a.csv', 'b.csv', 'letter.csv'].map((f) => join(scratch, f)));
  await page.waitForFunction(() => window.geodrillReport);
  assert.equal(await page.evaluate(() => window.geodrillReport.notes.length), 1);
  assert.deepEqual(await violations(page), [], 'axe on the report page with a report');

  await page.goto('file://' + join(scratch, 'report.html'));
  assert.equal(await page.locator('section.help table tbody tr').count(), 1);
  assert.equal(await page.locator('section.notes li').count(), 1);
  assert.deepEqual(await violations(page), [], 'axe on the written report');
  // Every header cell says what it heads; every table and chart has its words.
  assert.equal(await page.locator('th:not([scope])').count(), 0);
  assert.equal(await page.locator('table:not(:has(caption))').count(), 0);
  const charts = page.getByRole('img');
  assert.ok((await charts.count()) >= 2);
  const names = await charts.evaluateAll((all) => all.map((c) => c.getAttribute('aria-label')));
  const grade = '[0-9]+ ב־[0-9]{2}/[0-9]{2}/[0-9]{4}';
  for (const name of names) {
    assert.match(name, new RegExp(`^(הציון במפגש ${grade}|הציונים במפגשים, מהראשון לאחרון: ${grade}(, ${grade})+)$`));
  }
  // Dana's two sessions of the angles chapter are one chart of two grades.
  assert.ok(names.some((n) => n.split(', ').length === 3), names.join(' | '));
  assert.deepEqual(errors, []);
  await context.close();
});
