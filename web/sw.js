// The game's service worker: keeps the whole package in a cache named after
// its version, so the game plays offline after the first visit. A new package
// (another version) is cached whole by its own worker before that worker takes
// over; the old version's cache is dropped only then, so a visit never mixes
// the files of two versions.
'use strict';
const VERSION = '@BUSGAME_WEB_VERSION@';
const CACHE = 'busgame-' + VERSION;
const FILES = [@BUSGAME_WEB_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's own HTTP cache, so no file of an older version slips in.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('busgame-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page is one file whatever its options (?script=...).
    const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return hit || fetch(request);
  })());
});
