// SPDX-License-Identifier: GPL-2.0-or-later
// The pupil picker: ?pupils=NAME,NAME,… shows a button a pupil, before
// every run, and the run gets the chosen name as --pupil NAME (the record's
// pupil column). ?pupil=NAME alone is an option like any other and needs no
// picker. Names are shown as text in any script, each in its own direction.
(function () {
  'use strict';

  const page = Module.page;
  const byId = (id) => document.getElementById(id);
  const raw = new URLSearchParams(location.search).get('pupils');
  if (raw === null) return;
  const names = [];
  for (const part of raw.split(',')) {
    const name = part.trim();
    if (name && !names.includes(name)) names.push(name);
  }
  if (!names.length) return;

  function choose() {
    return new Promise((resolve) => {
      const box = byId('pupils');
      const list = byId('pupil-list');
      list.replaceChildren();
      for (const name of names) {
        const button = document.createElement('button');
        button.type = 'button';
        const label = document.createElement('bdi');
        label.textContent = name;
        button.appendChild(label);
        button.addEventListener('click', () => {
          box.hidden = true;
          resolve(name);
        });
        list.appendChild(button);
      }
      box.hidden = false;
    });
  }

  page.beforeRun.push(async (args) => {
    const name = await choose();
    // The picker's choice stands for a ?pupil= beside it.
    for (let at = args.length - 1; at >= 0; --at) {
      if (args[at].startsWith('--pupil=')) {
        args.splice(at, 1);
      } else if (args[at] === '--pupil') {
        // (--pupil NAME as two, as the learning platform's side gives it)
        const value = at + 1 < args.length && !args[at + 1].startsWith('--');
        args.splice(at, value ? 2 : 1);
      }
    }
    args.push('--pupil=' + name);
    return true;
  });
})();
