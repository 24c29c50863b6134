// SPDX-License-Identifier: GPL-2.0-or-later
// The offline copy: a service worker (sw.js) keeps the page's files.
import { page } from './page.js';

// A new version, fetched and checked whole by the worker during an
// earlier visit, takes over here before the program starts: the page
// loads again, every file of the new version. The old worker hands over
// only once it is idle, and a request that reaches it while it stops
// starts it again and leaves the new version waiting (until the browser
// next finds it idle, or the next start): so the page asks once it has
// loaded, not while its own files are still coming in.
function offlineCopy() {
  if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return null;
  const sw = navigator.serviceWorker;
  const registered = sw
    .register('sw.js', { updateViaCache: 'none' })
    .then((registration) => {
      // Looked for at every start (a browser may wait a day otherwise).
      registration.update().catch(() => {});
      return registration;
    })
    .catch((e) => {
      console.warn('geodrill: no offline copy: ' + e.message);
      return null;
    });
  return async () => {
    const registration = await registered;
    // Inside a learning platform the attempt has begun (scorm.js): a
    // reload would end it, so the new version waits for the browser to
    // let it take over once no page of the old one is open.
    if (!registration || !registration.waiting || !sw.controller || page.platform) return true;
    if (document.readyState !== 'complete') {
      await new Promise((resolve) => window.addEventListener('load', resolve, { once: true }));
    }
    const waiting = registration.waiting;
    if (!waiting) return true;
    return new Promise((resolve) => {
      // A worker that does not answer in time: this run goes on with the
      // version it has, and a late hand-over does not reload it.
      const timer = setTimeout(() => {
        sw.removeEventListener('controllerchange', changed);
        resolve(true);
      }, 10000);
      function changed() {
        clearTimeout(timer);
        location.reload();
        resolve(false);
      }
      sw.addEventListener('controllerchange', changed, { once: true });
      waiting.postMessage('take-over');
    });
  };
}

// Only a page that an earlier visit's worker serves can have a new
// version waiting, looked for before the run: the page's first run
// decides, and a run started again on the same page keeps that decision.
// A first visit starts at once and registers the worker after its first
// picture, which the worker's start would otherwise delay.
export function keepOfflineCopy() {
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller) {
    const offline = offlineCopy();
    let takenOver = null;
    if (offline) {
      page.beforeRun.unshift(() => {
        if (!takenOver) takenOver = offline();
        return takenOver;
      });
    }
  } else {
    page.afterFirstFrame = offlineCopy;
  }
}
