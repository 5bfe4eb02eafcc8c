// Keeps the game for offline play. On its install it stores every file of the game that an English
// player needs in a cache named after a hash of the built files, so a new build comes with a cache of
// its own and the old one is dropped when the new worker takes over; the fonts of other languages are
// stored the first time a player fetches them. The game's files are then served from the cache, the
// page too (whatever its options), and anything else goes to the network as it would without this.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'trimline-' + VERSION;
const APP_FILES = @APP_FILES@;
const ON_FIRST_USE = @ON_FIRST_USE@;

const scope = new URL(self.registration.scope);
const appPaths = new Set(APP_FILES.map((f) => new URL(f, scope).pathname));
const laterPaths = new Set(ON_FIRST_USE.map((f) => new URL(f, scope).pathname));
const pagePaths = new Set([scope.pathname, new URL('index.html', scope).pathname]);

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(APP_FILES))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(
        names.filter((n) => n.startsWith('trimline-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The page names the fonts it fetched before this worker was there to keep them.
self.addEventListener('message', (event) => {
  const wanted = (event.data && Array.isArray(event.data.keep) ? event.data.keep : [])
    .filter((f) => ON_FIRST_USE.includes(f));
  if (wanted.length)
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(wanted)).catch(() => {}));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET')
    return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin)
    return;
  if (request.mode === 'navigate' && pagePaths.has(url.pathname)) {
    // The page with any options (?bot=1, ?lang=JP) is the one page.
    event.respondWith(
      caches.open(CACHE)
        .then((cache) => cache.match('index.html'))
        .then((hit) => hit || fetch(request)));
    return;
  }
  if (appPaths.has(url.pathname)) {
    event.respondWith(
      caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true })).then((hit) => hit || fetch(request)));
    return;
  }
  if (laterPaths.has(url.pathname)) {
    event.respondWith(
      caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }).then((hit) => {
        if (hit)
          return hit;
        return fetch(request).then((response) => {
          if (response.ok)
            event.waitUntil(cache.put(request, response.clone()).catch(() => {}));
          return response;
        });
      })));
  }
});
