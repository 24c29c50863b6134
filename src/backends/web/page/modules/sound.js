// SPDX-License-Identifier: GPL-2.0-or-later
// Sound: one Web Audio output fed from the program's mixer.
import { Module, heap16 } from './runtime.js';
import { page } from './page.js';

// Silence this long (and nothing still to play) suspends the output.
const QUIET_SUSPEND_MS = 3000;
let quietSince = 0;

// Opens the output within a key or a tap, which is what lets a browser
// start it; resumes one that a browser refused or stopped.
export function startAudio() {
  if (page.audio) {
    if (!page.audioSuspended && page.audio.context.state !== 'running') {
      page.audio.context.resume().catch(() => {});
    }
    return;
  }
  const AudioContextClass = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextClass) return;
  let context;
  try {
    // The mixer's own rate, as in headless runs; the browser resamples.
    context = new AudioContextClass({ sampleRate: 44100 });
  } catch {
    try {
      context = new AudioContextClass();
    } catch {
      return;
    }
  }
  // A ScriptProcessor runs its callback on this thread, where the program
  // and its mixer live; it pulls the mixed samples while the program sleeps.
  const node = context.createScriptProcessor(page.audioBuffer, 0, 1);
  node.onaudioprocess = (ev) => {
    const out = ev.outputBuffer.getChannelData(0);
    // The mixer is in the program's rest (page.loadRest), which no key
    // has reached before it came: till then there is nothing to play.
    if (!Module._geodrill_render || !page.restIn) {
      out.fill(0);
      return;
    }
    const at = Module._geodrill_render(out.length) >> 1;
    const samples = heap16();
    let peak = 0;
    for (let i = 0; i < out.length; ++i) {
      const v = samples[at + i];
      out[i] = v / 32768;
      if (v > peak) peak = v;
      else if (-v > peak) peak = -v;
    }
    if (peak > page.audioPeak) page.audioPeak = peak;
    const now = performance.now();
    if (peak > 0 || Module._geodrill_audio_busy()) {
      quietSince = now;
    } else if (now - quietSince > QUIET_SUSPEND_MS && !page.audioSuspended) {
      page.audioSuspended = true;
      context.suspend().catch(() => {});
    }
  };
  node.connect(context.destination);
  quietSince = performance.now();
  page.audio = { context, node };
  context.resume().catch(() => {});
}
page.audioBuffer = 2048;

// The program's first wish for sound: the sample rate once the output
// runs, waiting up to timeoutMs for it; 0 when the browser refuses it.
page.openAudio = async function (timeoutMs, buffer) {
  page.audioBuffer = buffer;
  if (!page.audio) startAudio();
  if (!page.audio) return 0;
  const context = page.audio.context;
  const until = performance.now() + timeoutMs;
  while (context.state !== 'running' && !page.audioSuspended && performance.now() < until) {
    await new Promise((r) => setTimeout(r, 20));
  }
  return context.state === 'running' || page.audioSuspended ? context.sampleRate : 0;
};

// A sound is coming: the output suspended after a quiet while plays again.
page.resumeAudio = function () {
  if (!page.audio || !page.audioSuspended) return false;
  page.audioSuspended = false;
  quietSince = performance.now();
  page.audio.context.resume().catch(() => {});
  return true;
};

document.addEventListener('visibilitychange', () => {
  if (!document.hidden && page.audio && !page.audioSuspended && page.audio.context.state !== 'running') {
    page.audio.context.resume().catch(() => {});
  }
});
