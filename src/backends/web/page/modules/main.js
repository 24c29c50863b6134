// SPDX-License-Identifier: GPL-2.0-or-later
// The page around the program, as ES modules (the build bundles them in
// page.js) that index.html loads before the program: options from the query
// string (options.js), keys (keys.js), the key queue and waits (page.js),
// the picture fitted to the space the page's controls leave (picture.js),
// Web Audio (sound.js), a run's start and end (run.js), the drill's events
// (events.js), the offline copy (offline.js), the runtime's hooks
// (program.js), the page's controls (controls.js) and, for a screen reader,
// the screen's words and the keyboard's focus (a11y.js). The program's side
// of these calls is web_backend.cpp; the teacher's record kept in the
// browser is record.js, the pupil picker pupils.js and the learning
// platform's side scorm.js: they come in front of the program in geodrill.js
// and hook in through Module.page.
import './events.js';
import './sound.js';
import { keepOfflineCopy } from './offline.js';
import { loadProgram, setUpModule } from './program.js';
import { setUpControls } from './controls.js';
import { setUpFocus } from './a11y.js';

function setUpPage() {
  setUpControls();
  setUpFocus();
}

setUpModule();
keepOfflineCopy();
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', setUpPage);
} else {
  setUpPage();
}
loadProgram();
