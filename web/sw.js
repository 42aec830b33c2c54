// Keeps the game's files so that it plays offline after the first load. The
// build writes its own id below: a new build is a new cache, and the old one
// goes once the new one is ready.
var BUILD = '@PELLIX_BUILD_ID@';
var CACHE = 'pellix-' + BUILD;
var FILES = ['./', 'index.html', 'pellix_web.js', 'pellix_web.wasm', 'pellix-data.js', 'pellix.data',
             'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('pellix-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    // The address's query (?seed=...) is the page's settings, not another page.
    return cache.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
