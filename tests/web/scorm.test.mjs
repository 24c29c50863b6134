// SPDX-License-Identifier: GPL-2.0-or-later
// The learning-platform package as a platform uses it: the zip unpacked
// beside a platform page that frames the drill (or opens it in a window)
// and offers a SCORM 1.2 run-time: scorm-again, as platforms run it, and
// scorm12_strict.js, which refuses anything the standard does not allow.
// Runs played in headless Chromium, and what the run-time received read
// back: a tab closed mid-run, a second visit (resumed, a new attempt, a
// review, no credit), a reload in the middle of a run. The manifest
// against the schema files the zip carries.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { keyWaits, launchChromium, need, nextKeyWait, serve, waitFor, wasmBuild } from './support.mjs';

const require = createRequire(import.meta.url);
const runtimeJs = require.resolve('scorm-again/scorm12/min');
const strictJs = join(dirname(fileURLToPath(import.meta.url)), 'scorm12_strict.js');
const StrictScorm12 = require(strictJs);

function packageZip() {
  if (process.env.GEODRILL_SCORM_ZIP) return process.env.GEODRILL_SCORM_ZIP;
  const found = existsSync(wasmBuild) ? readdirSync(wasmBuild).filter((f) => /^geodrill-scorm-.*\.zip$/.test(f)) : [];
  return join(wasmBuild, found[0] || 'geodrill-scorm-VERSION.zip');
}

const scratch = mkdtempSync(join(tmpdir(), 'geodrill-scorm-'));
const content = join(scratch, 'content');
let server;
let browser;
let manifest;

// The platform's page: the run-time as window.API, loaded as a platform
// loads a learner's data, and the package's launch page in a frame (or,
// with new-window, in a window the test opens from it). Every commit and
// the finish are kept with the data the run-time holds then.
const platformPage = `<!doctype html>
<meta charset="utf-8">
<title>platform</title>
<script src="scorm12.min.js"></script>
<script>
  const q = new URLSearchParams(location.search);
  window.API = new Scorm12API({ logLevel: 5 });
  API.loadFromJSON({
    core: { student_id: '1001', student_name: q.get('name') || '' },
    student_data: { mastery_score: q.get('mastery') || '' },
  });
  if (q.has('no-interactions')) delete API.cmi.interactions;
  window.received = [];
  for (const call of ['LMSInitialize', 'LMSCommit', 'LMSFinish']) {
    API.on(call, () => received.push({ call, cmi: API.getFlattenedCMI() }));
  }
</script>
<body>
<script>
  if (!q.has('new-window')) {
    document.body.insertAdjacentHTML('beforeend',
      '<iframe id="sco" src="content/index.html?trace=1&record=lesson.csv' +
      (q.has('address-pupil') ? '&pupil=' + encodeURIComponent(q.get('address-pupil')) : '') +
      '" width="1000" height="760"></iframe>');
  }
</script>
`;

// The same with the strict run-time, given what the platform holds for
// the pupil (launch, as JSON: StrictScorm12's options).
const strictPage = `<!doctype html>
<meta charset="utf-8">
<title>platform</title>
<script src="scorm12_strict.js"></script>
<script>
  window.API = new StrictScorm12(JSON.parse(new URLSearchParams(location.search).get('launch')));
</script>
<body>
<iframe id="sco" src="content/index.html?trace=1" width="1000" height="760"></iframe>
`;

before(async () => {
  const zip = packageZip();
  need(zip, 'build the package with make scorm');
  mkdirSync(content);
  execFileSync('python3', ['-m', 'zipfile', '-e', zip, content]);
  manifest = readFileSync(join(content, 'imsmanifest.xml'), 'utf8');
  copyFileSync(runtimeJs, join(scratch, 'scorm12.min.js'));
  writeFileSync(join(scratch, 'index.html'), platformPage);
  copyFileSync(strictJs, join(scratch, 'scorm12_strict.js'));
  writeFileSync(join(scratch, 'strict.html'), strictPage);
  server = await serve(scratch);
  browser = await launchChromium();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  rmSync(scratch, { recursive: true, force: true });
});

const masteryScore = () => /<adlcp:masteryscore>(\d+)<\/adlcp:masteryscore>/.exec(manifest)[1];

// The platform page with the drill framed in it, or opened from it in a
// window of its own; the drill's trace (its console) gives each exercise's
// answer.
async function openPlatform(query, platform = 'index.html') {
  const context = await browser.newContext({ viewport: { width: 1100, height: 850 } });
  const page = await context.newPage();
  const events = [];
  const lines = [];
  const errors = [];
  const listen = (p) => {
    p.on('console', (m) => {
      const text = m.text();
      if (text.startsWith('{"ev"')) events.push(JSON.parse(text));
      else lines.push({ type: m.type(), text });
    });
    p.on('pageerror', (e) => errors.push(e.message));
  };
  listen(page);
  await page.goto(server.url + platform + '?' + new URLSearchParams(query));
  let drillPage = page;
  let frame;
  if ('new-window' in query) {
    [drillPage] = await Promise.all([
      page.waitForEvent('popup'),
      page.evaluate(() => {
        window.open('content/index.html?trace=1', 'sco', 'width=1000,height=760');
      }),
    ]);
    listen(drillPage);
    frame = drillPage.mainFrame();
  } else {
    frame = await waitFor(() => page.frames().find((f) => /\/content\/index\.html/.test(f.url())), 'the frame');
  }
  const ready = async () => {
    await nextKeyWait(frame, 0);
    await frame.locator('#screen').click();
  };
  await ready();
  const press = async (keys) => {
    for (const key of keys) {
      const n = await keyWaits(frame);
      await drillPage.keyboard.press(key);
      await nextKeyWait(frame, n);
    }
  };
  const received = () => page.evaluate(() => window.received);
  return { context, page, drillPage, frame, events, lines, errors, press, received, ready };
}

const digits = (n) => String(n).split('').map((d) => 'Digit' + d);
const last = (log, call) => log.filter((r) => r.call === call).pop();
// CMITimespan as the run-time keeps it (it writes hours in two digits).
const TIMESPAN = /^\d{2,4}:\d{2}:\d{2}(\.\d{1,2})?$/;
const seconds = (t) => t.split(':').reduce((a, v) => a * 60 + Number(v), 0);

// Title, no voice, no tones, the angles chapter; then a wrong and a right answer.
async function answerWrongThenRight(drill) {
  await drill.press(['x', '2', '2', '1']);
  const first = await waitFor(() => drill.events.filter((e) => e.ev === 'exercise')[0], 'the first exercise');
  await drill.press([...digits(first.ans + 1), 'Enter', 'x']);
  const second = await waitFor(() => drill.events.filter((e) => e.ev === 'exercise')[1], 'the second exercise');
  await drill.press([...digits(second.ans), 'Enter']);
  return [first, second];
}

test('a run reaches the platform: the pupil, each answer, the grade, the status, the end', async () => {
  const drill = await openPlatform({ name: 'Cohen, Dana', mastery: masteryScore(), 'address-pupil': 'Someone' });
  const [first, second] = await answerWrongThenRight(drill);

  // The platform's name is the drill's pupil, in place of the address's.
  const args = await drill.frame.evaluate(() => Module.page.args);
  assert.deepEqual(args.filter((a) => a.startsWith('--pupil')), ['--pupil=Cohen, Dana']);

  // Each judged answer is committed at once.
  let log = await drill.received();
  const commits = log.filter((r) => r.call === 'LMSCommit');
  assert.equal(commits.length, 2);
  const entry = (cmi, n) => {
    const out = {};
    for (const k of Object.keys(cmi)) {
      const m = /^cmi\.interactions\.(\d+)\.(.*)$/.exec(k);
      if (m && Number(m[1]) === n) out[m[2]] = cmi[k];
    }
    return out;
  };
  const cmi = commits[1].cmi;
  const expected = [
    [first, String(first.ans + 1), 'wrong', 1],
    [second, String(second.ans), 'correct', 2],
  ];
  for (const [n, [ex, typed, result, number]] of expected.entries()) {
    const got = entry(cmi, n);
    assert.equal(got.id, `${ex.generator}_${number}`);
    assert.equal(got.type, 'numeric');
    assert.equal(got.student_response, typed);
    assert.equal(got['correct_responses.0.pattern'], String(ex.ans));
    assert.equal(got.result, result);
    assert.match(got.latency, TIMESPAN);
    assert.ok(seconds(got.latency) > 0 && seconds(got.latency) < 120, got.latency);
    assert.match(got.time, /^\d{2}:\d{2}:\d{2}$/);
  }
  assert.equal(entry(commits[0].cmi, 1).id, undefined, 'the second answer came after the first commit');

  // The menu, the score table, the last key: the grade and the end.
  await drill.press(['Escape', 'Escape']);
  log = await drill.received();
  const scored = last(log, 'LMSCommit').cmi;
  assert.equal(scored['cmi.core.score.raw'], '50');
  assert.equal(scored['cmi.core.score.min'], '0');
  assert.equal(scored['cmi.core.score.max'], '100');
  assert.equal(scored['cmi.core.lesson_status'], Number(masteryScore()) <= 50 ? 'passed' : 'failed');
  assert.match(scored['cmi.core.session_time'], TIMESPAN);
  assert.equal(last(log, 'LMSFinish'), undefined, 'not finished before the run ends');
  await drill.page.keyboard.press('x');
  await waitFor(() => drill.events.find((e) => e.ev === 'exit'), 'the end of the run');
  await drill.frame.locator('#again').waitFor({ state: 'visible' });
  log = await drill.received();
  assert.equal(log.filter((r) => r.call === 'LMSFinish').length, 1);
  assert.equal(log.filter((r) => r.call === 'LMSInitialize').length, 1);
  assert.equal(await drill.page.evaluate(() => API.isTerminated()), true);
  // The teacher's record kept in the page names the pupil the platform named.
  const [download] = await Promise.all([
    drill.page.waitForEvent('download'),
    drill.frame.locator('#kept-download').click(),
  ]);
  const chunks = [];
  for await (const c of await download.createReadStream()) chunks.push(c);
  const csv = Buffer.concat(chunks).toString('utf8');
  assert.match(csv, /\r\n[^\r\n]*,"Cohen, Dana",[^\r\n]*,QZ\d+,/);

  assert.deepEqual(drill.errors, []);
  assert.deepEqual(drill.lines.filter((l) => /learning platform/.test(l.text)), [], 'no refusal said');
  await drill.context.close();
});

test('without a mastery score the grade is "completed"; a frame closed mid-run leaves its grade', async () => {
  const drill = await openPlatform({ name: '' });
  await answerWrongThenRight(drill);
  await drill.press(['Escape', 'Escape']);
  let log = await drill.received();
  assert.equal(last(log, 'LMSCommit').cmi['cmi.core.lesson_status'], 'completed');
  // No name from the platform: the drill is started as it is without one.
  assert.equal((await drill.frame.evaluate(() => Module.page.args)).some((a) => a.startsWith('--pupil')), false);

  // A second attempt, closed in the middle of an exercise.
  const closing = await openPlatform({ name: 'Levi, Noa', mastery: masteryScore() });
  await closing.press(['x', '2', '2', '1']);
  const ex = await waitFor(() => closing.events.find((e) => e.ev === 'exercise'), 'an exercise');
  await closing.press([...digits(ex.ans), 'Enter', 'x']);
  await closing.page.evaluate(() => document.getElementById('sco').remove());
  log = await closing.received();
  const finish = last(log, 'LMSFinish');
  assert.ok(finish, 'LMSFinish when the frame goes away');
  assert.equal(finish.cmi['cmi.interactions.0.result'], 'correct');
  assert.equal(finish.cmi['cmi.interactions.1.id'], undefined);
  // The answer's commit carried the grade; the platform may offer to resume.
  assert.equal(finish.cmi['cmi.core.score.raw'], '100');
  assert.equal(finish.cmi['cmi.core.lesson_status'], 'passed');
  assert.equal(finish.cmi['cmi.core.exit'], 'suspend');
  assert.match(finish.cmi['cmi.suspend_data'], /^geodrill:1;\d+,1,1$/);
  assert.match(finish.cmi['cmi.core.session_time'], TIMESPAN);
  await drill.context.close();
  await closing.context.close();
});

test('opened in a window of its own, the drill finds the platform through its opener', async () => {
  const drill = await openPlatform({ name: 'Cohen, Dana', mastery: masteryScore(), 'new-window': '' });
  const args = await drill.frame.evaluate(() => Module.page.args);
  assert.deepEqual(args.filter((a) => a.startsWith('--pupil')), ['--pupil=Cohen, Dana']);
  await drill.press(['x', '2', '2', '1']);
  const ex = await waitFor(() => drill.events.find((e) => e.ev === 'exercise'), 'an exercise');
  await drill.press([...digits(ex.ans), 'Enter']);
  // The pupil closes the window in the middle of the next exercise.
  await drill.drillPage.close({ runBeforeUnload: true });
  await drill.page.waitForFunction(() => window.received.some((r) => r.call === 'LMSFinish'));
  const finish = last(await drill.received(), 'LMSFinish');
  assert.equal(finish.cmi['cmi.interactions.0.id'], `${ex.generator}_1`);
  assert.equal(finish.cmi['cmi.interactions.0.result'], 'correct');
  assert.deepEqual(drill.errors, []);
  await drill.context.close();
});

test('a platform that refuses interactions still gets the grade, and says so once', async () => {
  const drill = await openPlatform({ name: 'Cohen, Dana', 'no-interactions': '' });
  await answerWrongThenRight(drill);
  await drill.press(['Escape', 'Escape']);
  const log = await drill.received();
  assert.equal(last(log, 'LMSCommit').cmi['cmi.core.score.raw'], '50');
  // Both answers were refused; each refusal is said once.
  const said = drill.lines.filter((l) => /learning platform refused/.test(l.text)).map((l) => l.text);
  assert.equal(new Set(said).size, said.length, JSON.stringify(said));
  const sets = said.filter((t) => /LMSSetValue\(cmi\.interactions/.test(t));
  assert.equal(sets.length, 1, JSON.stringify(said));
  assert.match(sets[0], /^geodrill: the learning platform refused LMSSetValue\(cmi\.interactions\.0\.id\): error 401 /);
  await drill.context.close();
});

test('the manifest holds to the schema files it names, which the zip carries at its root', () => {
  // The manifest's namespaces and their files, as xsi:schemaLocation pairs them.
  const located = /xsi:schemaLocation="([^"]*)"/.exec(manifest)[1].trim().split(/\s+/);
  const named = [];
  for (let i = 0; i < located.length; i += 2) named.push([located[i], located[i + 1]]);
  assert.deepEqual(named.map(([ns]) => ns).sort(), [
    'http://www.adlnet.org/xsd/adlcp_rootv1p2',
    'http://www.imsproject.org/xsd/imscp_rootv1p1p2',
  ]);
  // Every schema file of the zip is one the manifest names or one they import.
  const atRoot = readdirSync(content).filter((f) => f.endsWith('.xsd')).sort();
  const imported = (file) =>
    [...readFileSync(join(content, file), 'utf8').matchAll(/<xsd:import[^>]*schemaLocation="([^"]+)"/g)].map((m) => m[1]);
  const needed = new Set();
  const visit = (file) => {
    if (needed.has(file)) return;
    needed.add(file);
    assert.ok(atRoot.includes(file), `the manifest's schema ${file} is in the zip`);
    imported(file).forEach(visit);
  };
  named.forEach(([, file]) => visit(file));
  assert.deepEqual(atRoot, [...needed].sort());

  // One schema that brings in the ones the manifest names, from the zip.
  const all = join(scratch, 'scorm12.xsd');
  const imports = named.map(([ns, file]) => `<xsd:import namespace="${ns}" schemaLocation="${join(content, file)}"/>`).join('\n');
  writeFileSync(
    all,
    `<?xml version="1.0"?>\n<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:x-geodrill:scorm12">\n${imports}\n</xsd:schema>\n`,
  );
  const check = (file) => {
    try {
      execFileSync('xmllint', ['--noout', '--schema', all, file], { stdio: 'pipe' });
      return '';
    } catch (e) {
      return String(e.stderr);
    }
  };
  const path = join(content, 'imsmanifest.xml');
  assert.equal(check(path), '');
  // The check itself tells a bad manifest.
  const bad = join(scratch, 'bad.xml');
  writeFileSync(bad, manifest.replace('adlcp:scormtype="sco"', 'adlcp:scormtype="page"'));
  assert.match(check(bad), /scormtype/);

  // What the schema leaves open: one SCO launching the drill, every file
  // of the package in it and nothing else, a title with the drill's Hebrew
  // name (the title screen's), a mastery score a platform can use.
  assert.match(manifest, /<schema>ADL SCORM<\/schema>\s*<schemaversion>1\.2<\/schemaversion>/);
  assert.equal(manifest.match(/<organization /g).length, 1);
  assert.equal(manifest.match(/<resource /g).length, 1);
  assert.match(manifest, /<resource identifier="([^"]+)"[^>]*adlcp:scormtype="sco" href="index\.html"/);
  const ref = /identifierref="([^"]+)"/.exec(manifest)[1];
  assert.match(manifest, new RegExp(`<resource identifier="${ref}"`));
  assert.match(manifest, /<title>גאומטון[^<]*<\/title>/);
  const score = Number(masteryScore());
  assert.ok(score >= 0 && score <= 100);
  const listed = [...manifest.matchAll(/<file href="([^"]+)"\/>/g)].map((m) => m[1]).sort();
  const packed = readdirSync(content, { recursive: true, withFileTypes: true })
    .filter((d) => d.isFile())
    .map((d) => relative(content, join(d.parentPath, d.name)))
    .filter((f) => f !== 'imsmanifest.xml' && !f.endsWith('.xsd'))
    .sort();
  assert.deepEqual(listed, packed);
  for (const f of ['index.html', 'geodrill.js', 'geodrill.wasm', 'geodrill.data']) assert.ok(listed.includes(f), f);
});

// ---- the same runs through the strict run-time

// What the platform holds for the pupil at a launch (StrictScorm12's options).
const launchOf = (data, more = {}) => ({
  data: {
    'cmi.core.student_id': '1001',
    'cmi.core.student_name': 'Cohen, Dana',
    'cmi.student_data.mastery_score': masteryScore(),
    ...data,
  },
  ...more,
});

// A later launch of the same attempt, as a platform makes it from what it
// holds: the session's write-only elements gone, the launch's own set.
function relaunch(held, core) {
  const { interactions, ...values } = held;
  delete values['cmi.core.exit'];
  delete values['cmi.core.session_time'];
  return launchOf({ ...values, ...core, interactions });
}

async function openStrict(launch) {
  const drill = await openPlatform({ launch: JSON.stringify(launch) }, 'strict.html');
  drill.api = () => drill.page.evaluate(() => ({ saved: API.saved, log: API.log, data: API.data() }));
  drill.close = () => drill.page.evaluate(() => document.getElementById('sco').remove());
  drill.reload = async () => {
    await Promise.all([
      drill.frame.waitForNavigation(),
      drill.page.evaluate(() => document.getElementById('sco').contentWindow.location.reload()),
    ]);
    await drill.ready();
  };
  return drill;
}

// From the title, the angles chapter; each answer right (true) or wrong.
async function play(drill, answers) {
  const exercises = () => drill.events.filter((e) => e.ev === 'exercise');
  const before = exercises().length;
  await drill.press(['x', '2', '2', '1']);
  const posed = [];
  for (const [i, right] of answers.entries()) {
    const ex = await waitFor(() => exercises()[before + i], 'an exercise');
    posed.push(ex);
    await drill.press([...digits(right ? ex.ans : ex.ans + 1), 'Enter']);
    if (i < answers.length - 1) await drill.press(['x']);
  }
  return posed;
}

// The calls the run-time refused, but those a case expects.
const refusedCalls = (log, expected = () => false) => log.filter((c) => c.error !== '0' && !expected(c));
const ids = (held) => held.interactions.map((i) => i.id);
const passedAt = (grade) => (grade >= Number(masteryScore()) ? 'passed' : 'failed');

let firstVisit; // what the platform holds after the first visit's tab was closed

test('strict run-time: a tab closed after three answers leaves the grade of all three', async () => {
  const drill = await openStrict(launchOf({}));
  const posed = await play(drill, [true, true, false]);
  await drill.close();
  const { saved, log, data } = await drill.api();
  assert.deepEqual(refusedCalls(log), []);
  // Every answer's commit holds the grade so far: a tab closed without its
  // LMSFinish leaves the last of them.
  const commits = saved.filter((s) => s.call === 'LMSCommit').map((s) => s.data);
  assert.deepEqual(
    commits.map((d) => [d['cmi.core.score.raw'], d['cmi.core.lesson_status']]),
    [
      ['100', passedAt(100)],
      ['100', passedAt(100)],
      ['66', passedAt(66)],
    ],
  );
  assert.equal(saved.at(-1).call, 'LMSFinish');
  assert.equal(data['cmi.core.score.raw'], '66');
  assert.equal(data['cmi.core.score.min'], '0');
  assert.equal(data['cmi.core.score.max'], '100');
  assert.equal(data['cmi.core.lesson_status'], passedAt(66));
  assert.equal(data['cmi.core.exit'], 'suspend');
  assert.match(data['cmi.core.session_time'], TIMESPAN);
  assert.equal(data['cmi.suspend_data'], `geodrill:1;${posed[0].chapter},3,2`);
  assert.deepEqual(ids(data), posed.map((ex, i) => `${ex.generator}_${i + 1}`));
  assert.deepEqual(
    data.interactions.map((i) => [i.result, i.correct_responses[0]]),
    posed.map((ex, i) => [i < 2 ? 'correct' : 'wrong', String(ex.ans)]),
  );
  firstVisit = data;
  await drill.context.close();
});

test('strict run-time: a second visit resumes, starts anew, reviews or plays without credit', async () => {
  assert.ok(firstVisit, 'the first visit ran');
  const chapter = firstVisit['cmi.suspend_data'].split(';')[1].split(',')[0];
  const graded = (grade, asked, right) => ({
    'cmi.core.score.raw': String(grade),
    'cmi.core.lesson_status': passedAt(grade),
    'cmi.suspend_data': `geodrill:1;${chapter},${asked},${right}`,
  });
  const asFirst = (keys) => Object.fromEntries(keys.map((k) => [k, firstVisit[k]]));
  const gradeKeys = ['cmi.core.score.raw', 'cmi.core.lesson_status', 'cmi.suspend_data'];
  const cases = [
    // One wrong answer more: 2 right of 4, the attempt's grade.
    { visit: 'resumed', launch: relaunch(firstVisit, { 'cmi.core.entry': 'resume' }), then: graded(50, 4, 2), numbers: [1, 2, 3, 4] },
    { visit: 'a new attempt', launch: launchOf({ 'cmi.core.entry': 'ab-initio' }), then: graded(0, 1, 0), numbers: [1] },
    // The answer is the pupil's, kept; the grade is not touched.
    {
      visit: 'without credit',
      launch: relaunch(firstVisit, { 'cmi.core.entry': 'resume', 'cmi.core.credit': 'no-credit' }),
      then: asFirst(gradeKeys),
      numbers: [1, 2, 3, 4],
    },
    // An attempt graded before its answers were tallied (by an older
    // package): its grade cannot take the new answer in, and stands.
    {
      visit: 'resumed without a tally',
      launch: launchOf({
        'cmi.core.entry': 'resume',
        'cmi.core.lesson_status': 'passed',
        'cmi.core.score.raw': '90',
        interactions: Array.from({ length: 10 }, (_, i) => ({ id: `QZ1_${i + 1}`, result: i ? 'correct' : 'wrong' })),
      }),
      then: { 'cmi.core.score.raw': '90', 'cmi.core.lesson_status': 'passed', 'cmi.suspend_data': '' },
      numbers: Array.from({ length: 11 }, (_, i) => i + 1),
    },
    // A review only looks.
    {
      visit: 'in review',
      launch: relaunch(firstVisit, { 'cmi.core.entry': '', 'cmi.core.lesson_mode': 'review' }),
      unchanged: true,
    },
  ];
  for (const c of cases) {
    const drill = await openStrict(c.launch);
    const [ex] = await play(drill, [false]);
    await drill.close();
    const { log, data } = await drill.api();
    assert.deepEqual(refusedCalls(log), [], c.visit);
    if (c.unchanged) {
      assert.deepEqual(data, new StrictScorm12(c.launch).data(), c.visit);
      assert.deepEqual(log.filter((l) => l.call === 'LMSSetValue'), [], c.visit);
    } else {
      for (const [k, v] of Object.entries(c.then)) assert.equal(data[k], v, `${c.visit}: ${k}`);
      const held = c.launch.data.interactions || [];
      assert.deepEqual(
        ids(data),
        [...ids({ interactions: held }), `${ex.generator}_${c.numbers.at(-1)}`],
        c.visit,
      );
      assert.deepEqual(ids(data).map((id) => Number(id.split('_')[1])), c.numbers, c.visit);
      assert.equal(data.interactions.at(-1).result, 'wrong', c.visit);
      assert.equal(data['cmi.core.exit'], 'suspend', c.visit);
    }
    await drill.context.close();
  }
});

test('strict run-time: a reload in the middle of a run, with a second LMSInitialize taken or refused', async () => {
  for (const reinitialize of [true, false]) {
    const drill = await openStrict(launchOf({}, { reinitialize }));
    const posed = await play(drill, [true, false]);
    await drill.reload();
    posed.push(...(await play(drill, [true])));
    const note = drill.frame.locator('#note');
    const noted = (await note.isVisible()) ? await note.textContent() : null;
    await drill.close();
    const { log, data } = await drill.api();
    const inits = log.filter((l) => l.call === 'LMSInitialize');
    assert.deepEqual(inits.map((l) => l.result), ['true', reinitialize ? 'true' : 'false']);
    if (reinitialize) {
      assert.deepEqual(refusedCalls(log), []);
      // The reload's answer counts with the two before it, numbered on.
      assert.equal(data['cmi.core.score.raw'], '66');
      assert.deepEqual(ids(data), posed.map((ex, i) => `${ex.generator}_${i + 1}`));
      assert.equal(data['cmi.suspend_data'], `geodrill:1;${posed[0].chapter},3,2`);
      assert.equal(noted, null);
    } else {
      assert.deepEqual(refusedCalls(log), [inits[1]]);
      // Nothing after the refusal: the first load's grade and answers stand,
      // and the pupil is told on the page.
      assert.equal(log.at(-1), inits[1]);
      assert.equal(data['cmi.core.score.raw'], '50');
      assert.equal(data['cmi.core.lesson_status'], passedAt(50));
      assert.equal(data.interactions.length, 2);
      assert.match(noted, /^[^\n]*התשובות[^\n]*מערכת הלמידה[^\n]*$/);
      assert.ok(drill.lines.some((l) => /refused LMSInitialize\(\): error 101/.test(l.text)));
    }
    assert.deepEqual(drill.errors, []);
    await drill.context.close();
  }
});

test('strict run-time: a platform that keeps no interactions gets each grade, and the run its end', async () => {
  const drill = await openStrict(launchOf({}, { refuse: '^cmi\\.interactions\\.' }));
  await play(drill, [false, true]);
  await drill.press(['Escape', 'Escape']);
  await drill.page.keyboard.press('x');
  await waitFor(() => drill.events.find((e) => e.ev === 'exit'), 'the end of the run');
  await drill.frame.locator('#again').waitFor({ state: 'visible' });
  const { saved, log, data } = await drill.api();
  assert.deepEqual(refusedCalls(log, (c) => c.error === '401' && /^cmi\.interactions\./.test(c.element)), []);
  assert.ok(log.some((c) => c.error === '401'), 'the interactions were refused');
  const commits = saved.filter((s) => s.call === 'LMSCommit').map((s) => s.data['cmi.core.score.raw']);
  assert.deepEqual(commits.slice(0, 2), ['0', '50']);
  assert.equal(data['cmi.core.score.raw'], '50');
  assert.equal(data['cmi.core.lesson_status'], passedAt(50));
  assert.deepEqual(data.interactions, []);
  // The run ended: the attempt is not left suspended.
  assert.equal(saved.at(-1).call, 'LMSFinish');
  assert.equal(data['cmi.core.exit'], '');
  assert.equal(log.filter((l) => l.call === 'LMSFinish').length, 1);
  await drill.context.close();
});

test('the strict run-time itself refuses what the standard does not allow', () => {
  const api = new StrictScorm12({ data: { 'cmi.core.entry': 'resume' } });
  const said = (call, ...args) => [api[call](...args), api.LMSGetLastError()];
  // [call, arguments, result, error]: in order, one session.
  const calls = [
    ['LMSGetValue', ['cmi.core.entry'], '', '301'],
    ['LMSCommit', [''], 'false', '301'],
    ['LMSInitialize', ['x'], 'false', '201'],
    ['LMSInitialize', [''], 'true', '0'],
    ['LMSInitialize', [''], 'false', '101'],
    ['LMSGetValue', ['cmi.core.entry'], 'resume', '0'],
    ['LMSSetValue', ['cmi.core.entry', 'ab-initio'], 'false', '403'],
    ['LMSSetValue', ['cmi.core.lesson_status', 'not attempted'], 'false', '405'],
    ['LMSSetValue', ['cmi.core.lesson_status', 'done'], 'false', '405'],
    ['LMSSetValue', ['cmi.core.exit', 'suspend'], 'true', '0'],
    ['LMSGetValue', ['cmi.core.exit'], '', '404'],
    ['LMSSetValue', ['cmi.core.exit', 'paused'], 'false', '405'],
    ['LMSSetValue', ['cmi.core.score.raw', '100.5'], 'false', '405'],
    ['LMSSetValue', ['cmi.core.score.raw', '66'], 'true', '0'],
    ['LMSSetValue', ['cmi.core.score.raw', ''], 'true', '0'],
    ['LMSSetValue', ['cmi.core.session_time', '0000:01:02.5'], 'true', '0'],
    ['LMSSetValue', ['cmi.core.session_time', '00:61:00'], 'false', '405'],
    ['LMSSetValue', ['cmi.core.session_time', '1:00:00'], 'false', '405'],
    ['LMSSetValue', ['cmi.suspend_data', 'x'.repeat(4097)], 'false', '405'],
    ['LMSGetValue', ['cmi.core.score._children'], 'raw,min,max', '0'],
    ['LMSGetValue', ['cmi.core.score._count'], '', '203'],
    ['LMSGetValue', ['cmi.core.student_id._children'], '', '202'],
    ['LMSGetValue', ['cmi.core.nothing'], '', '201'],
    // A new interaction only at _count.
    ['LMSSetValue', ['cmi.interactions.1.id', 'QZ4_1'], 'false', '201'],
    ['LMSSetValue', ['cmi.interactions.0.id', 'QZ4 1'], 'false', '405'],
    ['LMSGetValue', ['cmi.interactions._count'], '0', '0'],
    ['LMSSetValue', ['cmi.interactions.0.id', 'QZ4_1'], 'true', '0'],
    ['LMSGetValue', ['cmi.interactions._count'], '1', '0'],
    ['LMSSetValue', ['cmi.interactions._count', '2'], 'false', '402'],
    ['LMSGetValue', ['cmi.interactions.0.id'], '', '404'],
    ['LMSSetValue', ['cmi.interactions.0.type', 'number'], 'false', '405'],
    ['LMSSetValue', ['cmi.interactions.0.type', 'numeric'], 'true', '0'],
    ['LMSSetValue', ['cmi.interactions.0.student_response', '12a'], 'false', '405'],
    ['LMSSetValue', ['cmi.interactions.0.student_response', '12'], 'true', '0'],
    ['LMSSetValue', ['cmi.interactions.0.correct_responses.1.pattern', '12'], 'false', '201'],
    ['LMSSetValue', ['cmi.interactions.0.correct_responses.0.pattern', '12'], 'true', '0'],
    ['LMSSetValue', ['cmi.interactions.0.time', '24:00:00'], 'false', '405'],
    ['LMSSetValue', ['cmi.interactions.0.time', '23:59:59'], 'true', '0'],
    ['LMSSetValue', ['cmi.interactions.0.result', 'right'], 'false', '405'],
    ['LMSSetValue', ['cmi.interactions.0.result', 'wrong'], 'true', '0'],
    ['LMSSetValue', ['cmi.interactions.0.latency', '0000:00:03.25'], 'true', '0'],
    ['LMSSetValue', ['cmi.core.lesson_status', 'passed'], 'true', '0'],
    ['LMSFinish', [''], 'true', '0'],
    ['LMSGetValue', ['cmi.core.lesson_status'], '', '301'],
    ['LMSInitialize', [''], 'false', '101'],
  ];
  assert.deepEqual(
    calls.map(([call, args]) => [call, args[0], ...said(call, ...args)]),
    calls.map(([call, args, result, error]) => [call, args[0], result, error]),
  );
  assert.equal(api.LMSGetErrorString('405'), 'Incorrect Data Type');
  const held = api.data();
  assert.equal(held['cmi.core.score.raw'], '');
  assert.deepEqual(held.interactions, [
    {
      id: 'QZ4_1',
      type: 'numeric',
      student_response: '12',
      correct_responses: ['12'],
      objectives: [],
      time: '23:59:59',
      result: 'wrong',
      latency: '0000:00:03.25',
    },
  ]);
});
