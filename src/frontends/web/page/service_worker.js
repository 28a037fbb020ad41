// The page offline: every file of the page is kept in the cache under its name and hash
// (kFiles, above), and served from there; a file whose hash changed is fetched again.
// Installing keeps everything but the world map, which is kept the first time the page
// fetches it (it is fetched only when a selection asks for the map).
const kCache = 'orbigon-page';
const kFetchedOnDemand = new Set(['XYZMAP.DAT']);
const scope = new URL(self.registration.scope);

function nameOf(url) {
  const u = new URL(url);
  if (u.origin !== scope.origin || !u.pathname.startsWith(scope.pathname)) return null;
  const name = u.pathname.slice(scope.pathname.length) || 'index.html';
  return Object.hasOwn(kFiles, name) ? name : null;
}

const keyOf = (name) => new URL(`${name}?hash=${kFiles[name]}`, scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    for (const name of Object.keys(kFiles)) {
      if (kFetchedOnDemand.has(name) || (await cache.match(keyOf(name)))) continue;
      const response = await fetch(new URL(name, scope), { cache: 'no-cache' });
      if (response.ok) await cache.put(keyOf(name), response);
    }
    await self.skipWaiting();
  })());
});

// Entries of files that are no longer the page's, or of an older hash, go.
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    const wanted = new Set(Object.keys(kFiles).map(keyOf));
    for (const request of await cache.keys()) {
      if (!wanted.has(request.url)) await cache.delete(request);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const name = nameOf(event.request.url);
  if (!name) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const kept = await cache.match(keyOf(name));
    if (kept) return kept;
    const response = await fetch(event.request);
    if (response.ok) await cache.put(keyOf(name), response.clone());
    return response;
  })());
});
