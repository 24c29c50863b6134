// SPDX-License-Identifier: GPL-2.0-or-later
// A strict SCORM 1.2 run-time for the tests: the API object a platform puts
// in the window that frames a SCO, written from the run-time environment's
// data model. Every call is checked as the standard has it (the call order,
// each element's access and type, the _count rule for a new array entry)
// and answered with the standard's error codes; nothing is forgiven, so a
// package that passes here asks nothing a conforming platform may refuse.
// Loaded as a plain script in the test's platform page (window.StrictScorm12)
// and by node (module.exports).
(function (root) {
  'use strict';

  const ERRORS = {
    0: 'No error',
    101: 'General exception',
    201: 'Invalid argument error',
    202: 'Element cannot have children',
    203: 'Element not an array - cannot have count',
    301: 'Not initialized',
    401: 'Not implemented error',
    402: 'Invalid set value, element is a keyword',
    403: 'Element is read only',
    404: 'Element is write only',
    405: 'Incorrect Data Type',
  };

  // ---- the data types

  const vocabulary = (...words) => (v) => words.includes(v);
  const maxLength = (n) => (v) => v.length <= n;
  const decimal = (v) => /^-?(\d+(\.\d*)?|\.\d+)$/.test(v);
  const TYPES = {
    // No white space, nothing unprintable, at most 255 characters.
    CMIIdentifier: (v) => /^[\x21-\x7e]{1,255}$/.test(v),
    CMIString255: maxLength(255),
    CMIString4096: maxLength(4096),
    CMIDecimal: decimal,
    // A score: a decimal from 0 to 100, or blank.
    CMIScore: (v) => v === '' || (decimal(v) && Number(v) >= 0 && Number(v) <= 100),
    CMISInteger: (v) => /^-?\d+$/.test(v) && Math.abs(Number(v)) <= 32768,
    // HH:MM:SS with optional hundredths: a time of day.
    CMITime: (v) => {
      const m = /^(\d{2}):(\d{2}):(\d{2})(\.\d{1,2})?$/.exec(v);
      return !!m && Number(m[1]) < 24 && Number(m[2]) < 60 && Number(m[3]) < 60;
    },
    // HHHH:MM:SS.SS, hours in two to four digits, hundredths optional.
    CMITimespan: (v) => {
      const m = /^(\d{2,4}):(\d{2}):(\d{2})(\.\d{1,2})?$/.exec(v);
      return !!m && Number(m[2]) < 60 && Number(m[3]) < 60;
    },
    Status: vocabulary('passed', 'completed', 'failed', 'incomplete', 'browsed', 'not attempted'),
    Exit: vocabulary('time-out', 'suspend', 'logout', ''),
    Credit: vocabulary('credit', 'no-credit'),
    Entry: vocabulary('ab-initio', 'resume', ''),
    Mode: vocabulary('normal', 'review', 'browse'),
    Interaction: vocabulary('true-false', 'choice', 'fill-in', 'matching', 'performance', 'sequencing', 'likert', 'numeric'),
    Result: (v) => ['correct', 'wrong', 'unanticipated', 'neutral'].includes(v) || decimal(v),
    CMIFeedback: maxLength(255),
  };

  // ---- the data model: each element, its access and its type

  const RO = 'ro';
  const WO = 'wo';
  const RW = 'rw';
  const ELEMENTS = {
    'cmi.core._children': [RO, 'keyword'],
    'cmi.core.student_id': [RO, 'CMIIdentifier'],
    'cmi.core.student_name': [RO, 'CMIString255'],
    'cmi.core.lesson_location': [RW, 'CMIString255'],
    'cmi.core.credit': [RO, 'Credit'],
    'cmi.core.lesson_status': [RW, 'Status'],
    'cmi.core.entry': [RO, 'Entry'],
    'cmi.core.score._children': [RO, 'keyword'],
    'cmi.core.score.raw': [RW, 'CMIScore'],
    'cmi.core.score.min': [RW, 'CMIScore'],
    'cmi.core.score.max': [RW, 'CMIScore'],
    'cmi.core.total_time': [RO, 'CMITimespan'],
    'cmi.core.lesson_mode': [RO, 'Mode'],
    'cmi.core.exit': [WO, 'Exit'],
    'cmi.core.session_time': [WO, 'CMITimespan'],
    'cmi.suspend_data': [RW, 'CMIString4096'],
    'cmi.launch_data': [RO, 'CMIString4096'],
    'cmi.comments': [RW, 'CMIString4096'],
    'cmi.comments_from_lms': [RO, 'CMIString4096'],
    'cmi.student_data._children': [RO, 'keyword'],
    'cmi.student_data.mastery_score': [RO, 'CMIDecimal'],
    'cmi.student_data.max_time_allowed': [RO, 'CMITimespan'],
    'cmi.student_data.time_limit_action': [RO, 'CMIString255'],
    'cmi.student_preference._children': [RO, 'keyword'],
    'cmi.student_preference.audio': [RW, 'CMISInteger'],
    'cmi.student_preference.language': [RW, 'CMIString255'],
    'cmi.student_preference.speed': [RW, 'CMISInteger'],
    'cmi.student_preference.text': [RW, 'CMISInteger'],
    'cmi.interactions._children': [RO, 'keyword'],
    'cmi.interactions._count': [RO, 'keyword'],
  };
  // The fields of an interaction (cmi.interactions.n.FIELD); all but the
  // counts are write-only.
  const INTERACTION = {
    id: 'CMIIdentifier',
    time: 'CMITime',
    type: 'Interaction',
    weighting: 'CMIDecimal',
    student_response: 'CMIFeedback',
    result: 'Result',
    latency: 'CMITimespan',
  };
  const CHILDREN = {
    'cmi.core._children':
      'student_id,student_name,lesson_location,credit,lesson_status,entry,score,total_time,lesson_mode,exit,session_time',
    'cmi.core.score._children': 'raw,min,max',
    'cmi.student_data._children': 'mastery_score,max_time_allowed,time_limit_action',
    'cmi.student_preference._children': 'audio,language,speed,text',
    'cmi.interactions._children':
      'id,objectives,time,type,correct_responses,weighting,student_response,result,latency',
  };
  // Elements a SCO may never set although they are writable.
  const NOT_SETTABLE = { 'cmi.core.lesson_status': ['not attempted'] };

  class Refusal extends Error {
    constructor(code, diagnostic) {
      super(diagnostic);
      this.code = code;
    }
  }

  // The platform's side: options.data holds what the platform gives the SCO
  // (element -> value; interactions as a list of objects); options.refuse, a
  // pattern of elements this platform does not implement (401);
  // options.reinitialize, a platform that opens a new session on the same
  // data after LMSFinish (the standard allows one session per launch).
  class StrictScorm12 {
    constructor(options = {}) {
      const data = options.data || {};
      this.values = {
        'cmi.core.student_id': '',
        'cmi.core.student_name': '',
        'cmi.core.lesson_location': '',
        'cmi.core.credit': 'credit',
        'cmi.core.lesson_status': 'not attempted',
        'cmi.core.entry': 'ab-initio',
        'cmi.core.score.raw': '',
        'cmi.core.score.min': '',
        'cmi.core.score.max': '',
        'cmi.core.total_time': '0000:00:00.00',
        'cmi.core.lesson_mode': 'normal',
        'cmi.core.exit': '',
        'cmi.core.session_time': '',
        'cmi.suspend_data': '',
        'cmi.launch_data': '',
        'cmi.comments': '',
        'cmi.comments_from_lms': '',
        'cmi.student_data.mastery_score': '',
        'cmi.student_data.max_time_allowed': '',
        'cmi.student_data.time_limit_action': '',
        'cmi.student_preference.audio': '0',
        'cmi.student_preference.language': '',
        'cmi.student_preference.speed': '0',
        'cmi.student_preference.text': '0',
      };
      for (const [k, v] of Object.entries(data)) {
        if (k !== 'interactions') this.values[k] = String(v);
      }
      this.interactions = (data.interactions || []).map((i) => ({
        ...i,
        objectives: [...(i.objectives || [])],
        correct_responses: [...(i.correct_responses || [])],
      }));
      this.refuse = options.refuse ? new RegExp(options.refuse) : null;
      this.reinitialize = !!options.reinitialize;
      this.state = 'not initialized'; // then 'running', then 'finished'
      this.lastError = '0';
      this.diagnostic = '';
      this.log = []; // every call: {call, element, value, result, error}
      this.saved = []; // at each LMSCommit and LMSFinish: {call, data}
      for (const call of ['LMSInitialize', 'LMSFinish', 'LMSGetValue', 'LMSSetValue', 'LMSCommit']) {
        this[call] = (...args) => this.run(call, args);
      }
    }

    // What the platform holds, in the form options.data takes.
    data() {
      return JSON.parse(JSON.stringify({ ...this.values, interactions: this.interactions }));
    }

    run(call, args) {
      const [element, value] = args;
      let result;
      try {
        result = this[call.slice(3).toLowerCase()](...args);
        this.lastError = '0';
        this.diagnostic = '';
      } catch (e) {
        if (!(e instanceof Refusal)) throw e;
        this.lastError = String(e.code);
        this.diagnostic = e.message;
        result = call === 'LMSGetValue' ? '' : 'false';
      }
      this.log.push({ call, element, value, result, error: this.lastError });
      if ((call === 'LMSCommit' || call === 'LMSFinish') && result === 'true') {
        this.saved.push({ call, data: this.data() });
      }
      return result;
    }

    // ---- the calls

    initialize(param) {
      if (param !== '') throw new Refusal(201, 'LMSInitialize takes ""');
      if (this.state === 'running') throw new Refusal(101, 'already initialized');
      if (this.state === 'finished' && !this.reinitialize) throw new Refusal(101, 'the session has finished');
      this.state = 'running';
      return 'true';
    }

    finish(param) {
      if (param !== '') throw new Refusal(201, 'LMSFinish takes ""');
      this.running('LMSFinish');
      this.state = 'finished';
      return 'true';
    }

    commit(param) {
      if (param !== '') throw new Refusal(201, 'LMSCommit takes ""');
      this.running('LMSCommit');
      return 'true';
    }

    getvalue(element) {
      this.running('LMSGetValue');
      const at = this.find(String(element));
      if (at.keyword === '_children') return at.children;
      if (at.keyword === '_count') return String(at.count);
      if (at.access === WO) throw new Refusal(404, element + ' is write only');
      return at.get();
    }

    setvalue(element, value) {
      this.running('LMSSetValue');
      if (typeof value !== 'string') throw new Refusal(405, 'LMSSetValue takes a string');
      const at = this.find(String(element), true);
      if (at.keyword) throw new Refusal(402, element + ' is a keyword');
      if (at.access === RO) throw new Refusal(403, element + ' is read only');
      if (!TYPES[at.type](value) || (NOT_SETTABLE[element] || []).includes(value)) {
        throw new Refusal(405, JSON.stringify(value) + ' is no ' + at.type);
      }
      if (at.check) at.check(value);
      at.set(value);
      return 'true';
    }

    LMSGetLastError() {
      return this.lastError;
    }

    LMSGetErrorString(code) {
      return ERRORS[Number(code)] || '';
    }

    LMSGetDiagnostic(code) {
      return code === '' || code === this.lastError ? this.diagnostic : '';
    }

    // ---- the data model

    running(call) {
      if (this.state !== 'running') throw new Refusal(301, call + ' outside a session (' + this.state + ')');
    }

    // Where an element stands: {access, type, get, set} or {keyword,
    // children|count}. setting: a set, which may add an array's next entry.
    find(element, setting = false) {
      if (this.refuse && this.refuse.test(element)) throw new Refusal(401, element + ' is not implemented here');
      const known = ELEMENTS[element];
      if (!known) {
        if (element.startsWith('cmi.interactions.')) return this.interaction(element.slice(17).split('.'), setting);
        if (element.startsWith('cmi.objectives.')) throw new Refusal(401, 'objectives are not implemented here');
        const parent = element.replace(/\.(_children|_count)$/, '');
        if (element.endsWith('._children') && ELEMENTS[parent]) throw new Refusal(202, parent + ' has no children');
        if (element.endsWith('._count') && (ELEMENTS[parent] || ELEMENTS[parent + '._children'])) throw new Refusal(203, parent + ' is not an array');
        throw new Refusal(201, element + ' is no element of the data model');
      }
      const [access, type] = known;
      if (type === 'keyword') {
        const keyword = element.endsWith('._count') ? '_count' : '_children';
        return { keyword, children: CHILDREN[element], count: this.interactions.length };
      }
      return {
        access,
        type,
        get: () => this.values[element],
        set: (v) => {
          this.values[element] = v;
        },
      };
    }

    // cmi.interactions.n.FIELD, .n.objectives.m.id, .n.correct_responses.m.pattern.
    interaction(path, setting) {
      const index = (text, list, what) => {
        if (!/^(0|[1-9]\d*)$/.test(text || '')) throw new Refusal(201, what + ': no index ' + JSON.stringify(text));
        const n = Number(text);
        // An array grows one entry at a time, at its _count.
        if (n > list.length || (n === list.length && !setting)) {
          throw new Refusal(201, what + '.' + n + ' past ' + what + '._count (' + list.length + ')');
        }
        return n;
      };
      const n = index(path[0], this.interactions, 'cmi.interactions');
      const entry = this.interactions[n] || { objectives: [], correct_responses: [] };
      const add = () => {
        if (n === this.interactions.length) this.interactions.push(entry);
      };
      const field = path[1];
      const sub = { objectives: 'id', correct_responses: 'pattern' }[field];
      if (sub) {
        const list = entry[field];
        if (path.length === 3 && path[2] === '_count') return { keyword: '_count', count: list.length };
        const m = index(path[2], list, `cmi.interactions.${n}.${field}`);
        if (path.length !== 4 || path[3] !== sub) throw new Refusal(201, path.join('.') + ' is no element');
        return {
          access: WO,
          type: sub === 'id' ? 'CMIIdentifier' : 'CMIFeedback',
          check: (v) => {
            if (sub === 'pattern') this.responseFits(entry, v);
          },
          set: (v) => {
            add();
            list[m] = v;
          },
        };
      }
      if (path.length !== 2 || !INTERACTION[field]) throw new Refusal(201, 'cmi.interactions.' + path.join('.') + ' is no element');
      return {
        access: WO,
        type: INTERACTION[field],
        check: (v) => {
          if (field === 'student_response') this.responseFits(entry, v);
        },
        set: (v) => {
          add();
          entry[field] = v;
        },
      };
    }

    // A numeric interaction's responses are numbers.
    responseFits(entry, v) {
      if (entry.type === 'numeric' && !decimal(v)) throw new Refusal(405, JSON.stringify(v) + ' is no number');
    }
  }

  StrictScorm12.ERRORS = ERRORS;
  StrictScorm12.TYPES = TYPES;
  if (typeof module === 'object' && module.exports) module.exports = StrictScorm12;
  else root.StrictScorm12 = StrictScorm12;
})(typeof window === 'object' ? window : globalThis);
