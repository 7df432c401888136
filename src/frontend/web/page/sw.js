// The page's service worker: it keeps the files of this build of the page,
// so that the page opens and runs without the network after the first visit.
// The network comes first: while it answers, the page is always the newest
// build; the kept files are what it falls back on. A new build has another
// version, so its worker keeps its own files and drops the old ones.
// (The build writes VERSION and FILES.)

var VERSION = '@VERSION@';
var FILES = [
  './',
@OFFLINE_FILES@];
var CACHE = 'chromatoscribe-' + VERSION;

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE).then(function(cache) {
    return cache.addAll(FILES.map(function(name) { return new Request(name, {cache: 'reload'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    return Promise.all(names.filter(function(name) { return name.startsWith('chromatoscribe-') && name !== CACHE; })
                            .map(function(name) { return caches.delete(name); }));
  }).then(function() { return self.clients.claim(); }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).catch(function() {
    return caches.open(CACHE).then(function(cache) {
      return cache.match(request, {ignoreSearch: true}).then(function(kept) {
        if (kept) return kept;
        throw new Error('offline, and ' + request.url + ' is not kept');
      });
    });
  }));
});
