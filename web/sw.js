// The page as an app that works offline: every file of one build is kept in
// a cache named after that build, so a visit without any network starts the
// program as before (its data stays in IndexedDB, which no cache touches).
// A new build has another name: the browser installs it at the next visit,
// and the caches of older builds are removed then.
'use strict';
const BUILD = '@BUILD@';
const CACHE = 'talm-' + BUILD;
const FILES = [@FILES@];

self.addEventListener('install', event => {
  // 'reload': the files as the server has them now, never an older copy the
  // browser's HTTP cache still holds.
  event.waitUntil(caches.open(CACHE)
    .then(c => c.addAll(FILES.map(f => new Request(f, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('talm-') && n !== CACHE).map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The build's own files come from its cache, with or without network; the
// machine settings in a page's address (ocrat.html?TALM_SCALE=1) do not
// make it another page. Anything else goes to the network as usual.
self.addEventListener('fetch', event => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then(c => c.match(req, {ignoreSearch: true}))
    .then(hit => hit || fetch(req)));
});
