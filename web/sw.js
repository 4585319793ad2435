// The web build's service worker: every file of one build kept in one cache,
// named by the hash of the build's contents, and served from it first, so
// that the game starts with the network down and never mixes two builds'
// files. The build writes the list below (web/worker.cmake); every URL is
// relative to this file, so the folder works from any path of any host.
const BUILD = '@VIZIDEV_BUILD_HASH@';
const FILES = [  // [name, SHA-256]
@VIZIDEV_BUILD_FILES@];
const CACHE = `vizidev-${BUILD}`;
const urls = new Map(FILES.map(([name, hash]) => [new URL(name, self.location).href, hash]));
const folder = new URL('./', self.location).href;

function hex(buffer) {
    return [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// The file as this build has it, or null. The page's own download usually
// sits in the HTTP cache already; what does not match the hash comes from the
// network.
async function fetchChecked(url, hash, mode) {
    const response = await fetch(url, { cache: mode });
    if (!response.ok) {
        return null;
    }
    const bytes = await response.arrayBuffer();
    const digest = hex(await crypto.subtle.digest('SHA-256', bytes));
    if (digest !== hash) {
        return null;
    }
    // The bytes as decoded: what the server compressed them with no longer applies.
    const headers = new Headers(response.headers);
    headers.delete('Content-Encoding');
    headers.set('Content-Length', String(bytes.byteLength));
    return new Response(bytes, { headers });
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        for (const [url, hash] of urls) {
            const response = (await fetchChecked(url, hash, 'force-cache')) ||
                (await fetchChecked(url, hash, 'reload'));
            if (!response) {
                // The server holds another build's file (a deploy under way):
                // this worker is dropped, and the next visit tries again.
                throw new Error(`${url} is not this build's`);
            }
            await cache.put(url, response);
        }
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith('vizidev-') && name !== CACHE) {
                await caches.delete(name);
            }
        }
        await self.clients.claim();
    })());
});

// The page asks a new build's worker to take over before the game loads.
self.addEventListener('message', (event) => {
    if (event.data === 'take over') {
        self.skipWaiting();
    }
});

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET') {
        return;
    }
    const url = new URL(event.request.url);
    url.search = '';
    url.hash = '';
    const key = url.href === folder ? new URL('index.html', folder).href : url.href;
    if (!urls.has(key)) {
        return;
    }
    event.respondWith((async () => {
        const cache = await caches.open(CACHE);
        return (await cache.match(key)) || fetch(event.request);
    })());
});
