// SPDX-License-Identifier: GPL-2.0-or-later
// The page inside a school's learning platform (SCORM 1.2), run after page.js
// as part of Module's set-up. When the page is framed or opened by a platform
// that offers the run-time API, it tells the platform who played, every
// judged answer with the attempt's grade so far, and the time; a later
// visit to the same attempt goes on from the tally the last one kept. With
// no platform around it does nothing at all. The drill's side is
// page_events.cpp (page.onDrillEvent).
(function () {
  'use strict';

  const page = Module.page;

  // ---- finding the platform: up through the parent frames, then the opener

  // Reading a frame of another origin throws; such a frame has no API for us.
  function apiOf(win) {
    try {
      const api = win.API;
      return api && typeof api.LMSInitialize === 'function' ? api : null;
    } catch (e) {
      return null;
    }
  }

  function parentOf(win) {
    try {
      return win.parent && win.parent !== win ? win.parent : null;
    } catch (e) {
      return null;
    }
  }

  // A platform puts its API in the window that frames the content, at most a
  // few frames up; 500 steps is the customary bound against a frame loop.
  function searchUp(win) {
    for (let tries = 0; win && tries <= 500; ++tries) {
      const api = apiOf(win);
      if (api) return api;
      win = parentOf(win);
    }
    return null;
  }

  function findApi() {
    const api = searchUp(window);
    if (api) return api;
    let opener = null;
    try {
      opener = window.opener;
    } catch (e) {
      opener = null;
    }
    return opener ? searchUp(opener) : null;
  }

  // ---- SCORM 1.2's value forms

  const pad = (n, width) => String(n).padStart(width, '0');

  // CMITimespan, HHHH:MM:SS.SS.
  function timespan(seconds) {
    let cs = Math.round(Math.max(0, Number(seconds) || 0) * 100);
    cs = Math.min(cs, 9999 * 360000 + 359999);
    const h = Math.floor(cs / 360000);
    const m = Math.floor((cs % 360000) / 6000);
    const s = Math.floor((cs % 6000) / 100);
    return pad(h, 4) + ':' + pad(m, 2) + ':' + pad(s, 2) + '.' + pad(cs % 100, 2);
  }

  // CMITime, HH:MM:SS of the local clock.
  function timeOfDay(d) {
    return pad(d.getHours(), 2) + ':' + pad(d.getMinutes(), 2) + ':' + pad(d.getSeconds(), 2);
  }

  // The grade of the whole attempt: right answers over answers of every
  // chapter played, by the score table's own formula (the program's), as
  // it cuts a chapter's grade. null when nothing was answered.
  function overallGrade(rows) {
    let asked = 0;
    let right = 0;
    for (const r of rows) {
      asked += Number(r.asked) || 0;
      right += Number(r.right) || 0;
    }
    return asked > 0 ? Module._geodrill_grade(asked, right) : null;
  }

  // ---- the attempt's tally, kept in cmi.suspend_data

  // The answers of every visit to the attempt, by chapter, so that a
  // resumed attempt, or a page reloaded in the middle of one, grades all
  // of them: "geodrill:1" and then ";chapter,asked,right" for each chapter
  // played, a few dozen characters where the element holds 4,096.
  const TALLY_MARK = 'geodrill:1';
  const MAX_SUSPEND_CHARS = 4096;

  function Tally() {
    this.rows = new Map(); // chapter -> {chapter, asked, right}
  }

  Tally.prototype.add = function (chapter, right) {
    let row = this.rows.get(chapter);
    if (!row) {
      row = { chapter, asked: 0, right: 0 };
      this.rows.set(chapter, row);
    }
    row.asked += 1;
    if (right) row.right += 1;
  };

  Tally.prototype.asked = function () {
    let n = 0;
    for (const r of this.rows.values()) n += r.asked;
    return n;
  };

  Tally.prototype.text = function () {
    let text = TALLY_MARK;
    for (const r of [...this.rows.values()].sort((a, b) => a.chapter - b.chapter)) {
      text += ';' + r.chapter + ',' + r.asked + ',' + r.right;
    }
    return text;
  };

  // A tally this package wrote, or null for anything else (nothing kept,
  // another form, numbers that cannot be a tally).
  Tally.read = function (text) {
    if (typeof text !== 'string' || text.length > MAX_SUSPEND_CHARS) return null;
    const parts = text.split(';');
    if (parts.shift() !== TALLY_MARK) return null;
    const tally = new Tally();
    for (const part of parts) {
      const m = /^(\d{1,2}),(\d{1,9}),(\d{1,9})$/.exec(part);
      if (!m) return null;
      const [chapter, asked, right] = [Number(m[1]), Number(m[2]), Number(m[3])];
      if (right > asked || tally.rows.has(chapter)) return null;
      tally.rows.set(chapter, { chapter, asked, right });
    }
    return tally;
  };

  // The platform's name for the pupil as the drill's --pupil, in the form
  // the option takes: whole characters, none of them a control character
  // or a line separator (each becomes a space), at most 64 of them.
  const MAX_PUPIL_CHARS = 64;
  function pupilName(raw) {
    const chars = [];
    for (const ch of String(raw || '')) {
      const c = ch.codePointAt(0);
      const control = c < 0x20 || (c >= 0x7f && c <= 0x9f) || c === 0x2028 || c === 0x2029;
      const broken = c >= 0xd800 && c <= 0xdfff; // half of a pair: no character
      chars.push(control ? ' ' : broken ? '\ufffd' : ch);
    }
    const name = chars.join('').replace(/\s+/g, ' ').trim();
    return Array.from(name).slice(0, MAX_PUPIL_CHARS).join('').trim();
  }

  // ---- talking to the platform

  function Platform(api) {
    this.api = api;
    this.said = new Set();
    this.open = false;
    this.startedMs = 0;
    this.records = true; // not a review: the answers are the attempt's
    this.credit = true; // the attempt is graded
    this.mastery = NaN; // the grade from which the pupil has passed
    this.interactions = 0; // entries in cmi.interactions before ours
    this.numbered = 0; // answers of the attempt, for the interactions' ids
    this.tally = null; // the attempt's answers; null: not ours to grade
  }

  // Says a refusal on the console once for each call, element and code, so
  // a platform that refuses every interaction is not a flood of lines.
  Platform.prototype.refused = function (call, element, code) {
    const family = String(element || '').replace(/\.\d+\./g, '.n.');
    const key = call + ' ' + family + ' ' + code;
    if (this.said.has(key)) return;
    this.said.add(key);
    let text = '';
    let diagnostic = '';
    try {
      text = String(this.api.LMSGetErrorString(String(code)) || '');
      diagnostic = String(this.api.LMSGetDiagnostic(String(code)) || '');
    } catch (e) {
      text = String(e);
    }
    if (diagnostic === text) diagnostic = '';
    console.warn(
      'geodrill: the learning platform refused ' + call + '(' + (element || '') + '): error ' +
        code + (text ? ' ' + text : '') + (diagnostic ? ' (' + diagnostic + ')' : ''),
    );
  };

  // One API call, its error checked: the value it returned, or null when
  // the platform refused it.
  Platform.prototype.call = function (call, element, value) {
    let result;
    let code = '0';
    try {
      if (call === 'LMSSetValue') result = this.api.LMSSetValue(element, value);
      else if (call === 'LMSGetValue') result = this.api.LMSGetValue(element);
      else result = this.api[call]('');
      code = String(this.api.LMSGetLastError());
    } catch (e) {
      code = 'exception: ' + (e && e.message ? e.message : String(e));
    }
    const failed = call === 'LMSGetValue' ? code !== '0' : code !== '0' || String(result) !== 'true';
    if (failed) {
      this.refused(call, element, code);
      return null;
    }
    return result;
  };

  Platform.prototype.get = function (element) {
    const v = this.call('LMSGetValue', element);
    return v === null ? null : String(v);
  };

  Platform.prototype.set = function (element, value) {
    return this.call('LMSSetValue', element, String(value)) !== null;
  };

  // Opens the session and reads what kind of visit it is. A review (or a
  // browse) only looks: nothing of the attempt changes. Without credit the
  // answers are kept but no grade or status is sent. Otherwise the grade
  // covers every answer of the attempt: the tally kept in suspend_data is
  // read back, whether the platform resumes a suspended attempt or the page
  // was reloaded in the middle of this one. An attempt that stands at a
  // grade but holds no tally of ours (its answers cannot be counted) keeps
  // its grade as it is.
  Platform.prototype.start = function () {
    if (this.call('LMSInitialize') === null) return false;
    this.open = true;
    this.startedMs = performance.now();
    const entry = this.get('cmi.core.entry');
    const mode = this.get('cmi.core.lesson_mode');
    this.records = mode !== 'review' && mode !== 'browse';
    this.credit = this.get('cmi.core.credit') !== 'no-credit';
    if (!this.records) return true;

    const status = this.get('cmi.core.lesson_status');
    if (status === null || status === 'not attempted') this.set('cmi.core.lesson_status', 'incomplete');
    const mastery = this.get('cmi.student_data.mastery_score');
    this.mastery = mastery === null || mastery.trim() === '' ? NaN : Number(mastery);
    const count = Number(this.get('cmi.interactions._count'));
    this.interactions = Number.isInteger(count) && count > 0 ? count : 0;

    const kept = Tally.read(this.get('cmi.suspend_data'));
    const raw = this.get('cmi.core.score.raw');
    if (kept) this.tally = kept;
    else if (entry === 'ab-initio' || raw === null || raw.trim() === '') this.tally = new Tally();
    // Each answer adds at most one interaction: the larger count numbers on.
    this.numbered = Math.max(this.interactions, this.tally ? this.tally.asked() : 0);
    return true;
  };

  Platform.prototype.sessionTime = function () {
    this.set('cmi.core.session_time', timespan((performance.now() - this.startedMs) / 1000));
  };

  // The attempt's grade and the status it implies, from its tally.
  Platform.prototype.grade = function () {
    if (!this.credit || !this.tally) return;
    const grade = overallGrade(this.tally.rows.values());
    if (grade === null) return;
    this.set('cmi.core.score.min', 0);
    this.set('cmi.core.score.max', 100);
    this.set('cmi.core.score.raw', grade);
    let status = 'completed';
    if (Number.isFinite(this.mastery)) status = grade >= this.mastery ? 'passed' : 'failed';
    this.set('cmi.core.lesson_status', status);
  };

  // One entry of cmi.interactions for a judged answer, the tally, the grade,
  // then a commit: whatever ends the page, the platform holds a grade of
  // every answer judged, and an attempt it offers to resume. A platform
  // that refuses the entry (some cap their number) is left at the first
  // refused field; the grade goes on all the same.
  Platform.prototype.answer = function (e) {
    if (!this.open || !this.records) return;
    this.numbered += 1;
    const at = 'cmi.interactions.' + this.interactions + '.';
    if (this.set(at + 'id', e.exercise + '_' + this.numbered)) {
      this.interactions += 1;
      const fields = [
        ['type', 'numeric'],
        ['time', timeOfDay(new Date())],
      ];
      // An empty answer (Enter alone) is no number; the result says it was wrong.
      if (e.typed !== '') fields.push(['student_response', e.typed]);
      fields.push(
        ['correct_responses.0.pattern', String(e.answer)],
        ['result', e.right ? 'correct' : 'wrong'],
        ['latency', timespan(e.seconds)],
      );
      for (const f of fields) {
        if (!this.set(at + f[0], f[1])) break;
      }
    }
    if (this.tally && this.credit) {
      this.tally.add(Number(e.chapter) || 0, e.right);
      this.set('cmi.suspend_data', this.tally.text());
    }
    this.grade();
    this.set('cmi.core.exit', 'suspend');
    this.sessionTime();
    this.call('LMSCommit');
  };

  // The score table: the grade again (it stands since the last answer) and
  // the time.
  Platform.prototype.scores = function () {
    if (!this.open || !this.records) return;
    this.grade();
    this.sessionTime();
    this.call('LMSCommit');
  };

  // The session's end: the run is over (ended) or the page is going away
  // in the middle of it, when the attempt is left suspended for the
  // platform to offer to resume.
  Platform.prototype.finish = function (ended) {
    if (!this.open) return;
    if (this.records) {
      this.set('cmi.core.exit', ended ? '' : 'suspend');
      this.sessionTime();
    }
    this.open = false;
    this.call('LMSFinish');
  };

  // The drill's events reach the platform here, and the page's leaving.
  function listen(platform) {
    page.onDrillEvent.push((e) => {
      if (e.type === 'answer_judged') platform.answer(e);
      else if (e.type === 'scores_shown') platform.scores();
      else if (e.type === 'run_ended') platform.finish(true);
    });
    window.addEventListener('pagehide', () => platform.finish(false));
  }

  // ---- set-up: nothing happens without a platform

  const api = findApi();
  if (!api) return;
  const platform = new Platform(api);
  if (!platform.start()) {
    // Most often a reload: the platform took this attempt's session once
    // and takes no second. The pupil plays on, and is told.
    page.note('התשובות שלך לא מגיעות למערכת הלמידה. כדי שיגיעו, צריך לפתוח את התרגול שוב מתוך המערכת.');
    return;
  }
  page.platform = platform; // the tests and the page read it

  // The platform's name for the pupil replaces one given in the address.
  const name = pupilName(platform.get('cmi.core.student_name'));
  if (name) {
    // The address gives it as --pupil=NAME; --pupil NAME is the same.
    for (let i = 0; i < page.args.length; ) {
      if (page.args[i].startsWith('--pupil=')) page.args.splice(i, 1);
      else if (page.args[i] === '--pupil') page.args.splice(i, 2);
      else i++;
    }
    page.args.push('--pupil=' + name);
  }

  listen(platform);
})();
