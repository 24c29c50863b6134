// SPDX-License-Identifier: GPL-2.0-or-later
// The page's offline copy. The build writes the list of the page's files
// with the SHA-256 of each (FILES below) and names the copy after them, so a
// new build is a new worker. Installing fetches every file from the server
// and checks it against the list: a copy is whole and of one version, or it
// is not made (a server half-way through an update is tried again at the
// next visit). The page asks a new copy to take over when it starts, before
// the program runs, and loads again; the old copy is then removed.
'use strict';

const FILES = /* FILES */ [];
const VERSION = /* VERSION */ '';
const CACHE = 'geodrill-' + VERSION;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(file) {
  const response = await fetch(file.name, { cache: 'reload' });
  if (!response.ok) throw new Error(file.name + ': ' + response.status);
  const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (digest !== file.sha256) throw new Error(file.name + ' is not of this version');
  return response;
}

// The files a page loads (the program, its data, the icons, the manifest)
// come straight from the copy where the browser can route them so, without
// waking this worker: a request that reaches an old worker while it stops
// for a new one starts it again and leaves the new one waiting. The pages
// themselves still come through the fetch handler below.
function routeFiles(event) {
  if (!event.addRoutes || typeof URLPattern === 'undefined') return;
  const scope = new URL(self.registration.scope);
  const routes = FILES.filter((f) => !f.name.endsWith('.html')).map((f) => ({
    condition: { urlPattern: new URLPattern({ pathname: scope.pathname + f.name, baseURL: scope.origin }) },
    source: { cacheName: CACHE },
  }));
  // A browser that refuses them serves every file through the handler.
  event.addRoutes(routes).catch(() => {});
}

self.addEventListener('install', (event) => {
  routeFiles(event);
  event.waitUntil(
    (async () => {
      const responses = await Promise.all(FILES.map(fetchChecked));
      const cache = await caches.open(CACHE);
      await Promise.all(FILES.map((file, i) => cache.put(file.name, responses[i])));
      // The first copy serves from the next visit on; a later one waits
      // for the page to hand over.
      if (!self.registration.active) await self.skipWaiting();
    })(),
  );
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith('geodrill-') && name !== CACHE) await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

// The page's own files from the copy; the page itself whatever its query
// string says; anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  if (!FILES.some((f) => f.name === name)) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(name))
      .then((hit) => hit || fetch(request)),
  );
});
