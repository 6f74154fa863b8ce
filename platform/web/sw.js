// The page's service worker: after the first visit the page's files come from a cache of this
// build, so the page starts and plays with no network. A new build (another VERSION, written in
// by the build) fills a cache of its own and drops the old one once it takes over, when no tab
// of the old build is open any more: a page never mixes the files of two builds.
'use strict';

const VERSION = '@VERSION@';
const CACHE = 'skerrow-' + VERSION;
const FILES = ['index.html', 'skerrow.js', 'skerrow.wasm', 'skerrow.data', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
    // Asked of the server again, not of the browser's cache, which may hold another build's.
    const requests = FILES.map((name) => new Request(name, {cache: 'no-cache'}));
    event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(requests)));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys().then((names) => Promise.all(
        names.filter((name) => name.startsWith('skerrow-') && name !== CACHE)
             .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    const url = new URL(request.url);
    const scope = new URL(self.registration.scope);
    if (request.method !== 'GET' || url.origin !== scope.origin ||
        !url.pathname.startsWith(scope.pathname)) {
        return;
    }
    // The page itself answers at the folder's address and under its name, whatever options
    // its address carries (?quiet).
    let name = url.pathname.slice(scope.pathname.length);
    if (request.mode === 'navigate' && name === '') {
        name = 'index.html';
    }
    if (!FILES.includes(name)) {
        return;
    }
    event.respondWith(caches.open(CACHE)
                          .then((cache) => cache.match(name))
                          .then((kept) => kept || fetch(request)));
});
