// SPDX-License-Identifier: GPL-2.0-or-later
// The teacher's record (?record=NAME.csv) kept in the browser's own storage,
// so that a reload or a closed tab loses nothing: the file the program
// writes is copied, byte for byte, to localStorage at every key wait (the
// wait after an answer is judged among them) and when a run ends, and put
// back in the program's file system before the next run, which appends to
// it. Nothing is sent anywhere. The page says how many sessions it keeps,
// offers every kept file as a download and a way to empty them.
(function () {
  'use strict';

  const page = Module.page;
  const byId = (id) => document.getElementById(id);
  const PREFIX = 'geodrill.record:';
  const path = page.optionValue(page.args, 'record') || '';

  let savedSize = -1; // the size of the file last kept
  let savedTime = 0;
  let fullSaid = false;

  // Bytes as a string of char codes 0..255 (localStorage holds strings).
  function toText(bytes) {
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return s;
  }
  function toBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  function keptPaths() {
    const paths = [];
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (key.startsWith(PREFIX)) paths.push(key.slice(PREFIX.length));
      }
    } catch {
      // Storage the browser does not give (a private window's settings).
    }
    return paths.sort();
  }

  function kept(p) {
    try {
      const text = localStorage.getItem(PREFIX + p);
      return text === null ? null : toBytes(text);
    } catch {
      return null;
    }
  }

  function keep(p, bytes) {
    try {
      localStorage.setItem(PREFIX + p, toText(bytes));
      return true;
    } catch (e) {
      if (!fullSaid) {
        fullSaid = true;
        console.error('geodrill: the browser did not keep the record: ' + e.message);
        page.note('הדפדפן לא שומר את הרישום (האחסון מלא או חסום). כדאי להוריד אותו עכשיו.');
      }
      return false;
    }
  }

  // Copies the program's file to storage when it has changed.
  function save() {
    if (!path) return;
    let st;
    try {
      st = FS.stat(path);
    } catch {
      return; // not written yet
    }
    const time = st.mtime instanceof Date ? st.mtime.getTime() : Number(st.mtime);
    if (st.size === savedSize && time === savedTime) return;
    if (keep(path, FS.readFile(path))) {
      savedSize = st.size;
      savedTime = time;
    }
    showCount();
  }

  // The rows of a CSV file (RFC 4180: quoted fields, CRLF or LF).
  function csvRows(text) {
    const rows = [];
    let row = [];
    let field = '';
    let quoted = false;
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') {
          field += '"';
          ++i;
        } else if (c === '"') {
          quoted = false;
        } else {
          field += c;
        }
      } else if (c === '"') {
        quoted = true;
      } else if (c === ',') {
        row.push(field);
        field = '';
      } else if (c === '\n' || c === '\r') {
        if (c === '\r' && text[i + 1] === '\n') ++i;
        row.push(field);
        rows.push(row);
        row = [];
        field = '';
      } else {
        field += c;
      }
    }
    if (field !== '' || row.length) {
      row.push(field);
      rows.push(row);
    }
    return rows;
  }

  // How many sessions a kept file holds: the distinct session numbers, in
  // either layout (its header names the column).
  function sessions(bytes) {
    const rows = csvRows(new TextDecoder().decode(bytes).replace(/^\uFEFF/, ''));
    if (!rows.length) return 0;
    const column = rows[0].findIndex((name) => name === 'Session' || name === 'מפגש');
    if (column < 0) return 0;
    const seen = new Set();
    for (const row of rows.slice(1)) {
      if (row.length > column && row[column] !== '') seen.add(row[column]);
    }
    return seen.size;
  }

  // The record as this page has it: the program's file (what was kept
  // before, put back before the run, and every row since, whatever the
  // storage refused) or else what is kept.
  function current(p) {
    if (p === path) {
      try {
        return FS.readFile(path);
      } catch {
        // not written in this page yet
      }
    }
    return kept(p);
  }

  // Every record this page can offer: the kept ones and the running one.
  function recordPaths() {
    const paths = keptPaths();
    if (path && !paths.includes(path)) {
      try {
        FS.stat(path);
        paths.push(path);
        paths.sort();
      } catch {
        // not written yet
      }
    }
    return paths;
  }

  function showCount() {
    const paths = recordPaths();
    let n = 0;
    for (const p of paths) n += sessions(current(p) || new Uint8Array());
    const label = byId('kept-count');
    label.textContent =
      n === 0 ? 'ברישום אין עדיין מפגשים' : n === 1 ? 'ברישום מפגש אחד' : `ברישום ${n} מפגשים`;
    byId('kept-download').disabled = paths.length === 0;
    byId('kept-clear').disabled = paths.length === 0;
  }

  function download() {
    save();
    for (const p of recordPaths()) {
      const bytes = current(p);
      if (!bytes) continue;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/csv' }));
      link.download = p.split('/').pop() || 'record.csv';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }
  }

  // Empties every kept record. The file of a running run keeps its header,
  // so the rest of the session still makes a record.
  function clear() {
    if (!window.confirm('למחוק את כל הרישום שנשמר בדפדפן? כדאי להוריד אותו קודם.')) return;
    for (const p of keptPaths()) {
      try {
        localStorage.removeItem(PREFIX + p);
      } catch {
        // nothing kept that could be removed
      }
    }
    if (path) {
      try {
        if (page.running) {
          const bytes = FS.readFile(path);
          const header = bytes.indexOf(10);
          FS.truncate(path, header >= 0 ? header + 1 : 0);
          const st = FS.stat(path);
          savedSize = st.size;
          savedTime = st.mtime instanceof Date ? st.mtime.getTime() : Number(st.mtime);
        } else {
          FS.unlink(path);
          savedSize = -1;
        }
      } catch {
        // no file written yet
      }
    }
    showCount();
  }

  if (path) {
    // Before a run: the kept file where the program looks for it, unless
    // this page's earlier run left it there already.
    page.beforeRun.push(() => {
      let there = true;
      try {
        FS.stat(path);
      } catch {
        there = false;
      }
      const bytes = there ? null : kept(path);
      if (bytes) {
        try {
          FS.writeFile(path, bytes);
        } catch {
          // a folder that does not exist: the program says so itself
        }
      }
      return true;
    });
    page.onKeyWait.push(save);
    page.onRunEnded.push(save);
    window.addEventListener('pagehide', save);
  }

  function setUp() {
    byId('kept-download').addEventListener('click', download);
    byId('kept-clear').addEventListener('click', clear);
    if (document.documentElement.classList.contains('keeps-record')) showCount();
  }
  // The bytes kept for a record's path (null: none), for the page's other parts.
  page.keptRecord = (p) => kept(p);
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUp);
  } else {
    setUp();
  }
})();
