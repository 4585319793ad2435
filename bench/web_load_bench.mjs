// How the web build loads for a player: in headless Chromium emulating a phone
// on DevTools' "Fast 4G" (165 ms of latency, about 1 MB/s down), the bytes
// moved before the title page shows on a first visit, and the time from the
// address to the title page: first visits in fresh contexts, second visits
// (from the service worker), second visits with the network off, and first
// visits with no throttling. Each time is the median of LOADS loads.
// Usage: node web_load_bench.mjs GAME_URL SOURCE_DIR [LOADS]
// (SOURCE_DIR is no longer read: tests/web/harness.mjs, which starts the
// browser, knows the project by its own place.)
import { PNG, closeAll, launch } from '../tests/web/harness.mjs';

const [gameUrl, , loadsArg] = process.argv.slice(2);
const loads = Number(loadsArg || 5);
const fast4g = { offline: false, latency: 165, downloadThroughput: 1012500, uploadThroughput: 168750 };

const browser = await launch('chromium');

async function titleShows(page) {
    try {
        const at = await page.run(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return { x: r.left + window.scrollX, y: r.top + window.scrollY };
        });
        const shot = PNG.sync.read(await page.screenshot({ x: at.x + 40, y: at.y + 40, width: 4, height: 4 }));
        const [r, g, b] = shot.data;
        return b > 150 && g > 120 && r > 80;
    } catch {
        return false;  // reloading under a new build
    }
}

// Opens the address and returns the ms until the title page shows and the
// bytes moved over the network until then.
async function visit(page, conditions) {
    const cdp = await page.raw.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', conditions);
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    const start = Date.now();
    await page.raw.goto(gameUrl, { waitUntil: 'domcontentloaded' });
    while (!(await titleShows(page))) {
        if (Date.now() - start > 120000) throw new Error('the title page did not show within two minutes');
    }
    const ms = Date.now() - start;
    const moved = bytes;
    await cdp.detach();
    return { ms, bytes: moved };
}

// A phone's page, with storage of its own (fresh) or that of the page
// sameAs.
const phone = (storage) => browser.newPage({ width: 412, height: 915, mobile: true, ...storage });

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const firstVisits = [];
const second = [];
const offline = [];
const plain = [];
let firstBytes = 0;
for (let i = 0; i < loads; ++i) {
    // The first page holds the storage: closing it ends the storage, closing
    // its raw page only the tab.
    const first = await phone({ fresh: true });
    let page = first;
    const one = await visit(page, fast4g);
    firstVisits.push(one.ms);
    firstBytes = one.bytes;
    // Wait until the worker holds the build, as after a first game.
    const waitStart = Date.now();
    while (!(await page.run(() => !!navigator.serviceWorker.controller))) {
        if (Date.now() - waitStart > 60000) throw new Error('the service worker did not take the page');
        await new Promise((r) => setTimeout(r, 100));
    }
    await page.raw.close();
    page = await phone({ sameAs: first });
    second.push((await visit(page, fast4g)).ms);
    await page.raw.close();
    page = await phone({ sameAs: first });
    offline.push((await visit(page, { ...fast4g, offline: true })).ms);
    await first.close();

    const bare = await phone({ fresh: true });
    plain.push((await visit(bare, { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 })).ms);
    await bare.close();
}
console.log(`bytes moved before the title page, first visit: ${firstBytes}`);
console.log(`Fast 4G, first visit ms: median ${median(firstVisits)}, all ${firstVisits.join(' ')}`);
console.log(`Fast 4G, second visit ms: median ${median(second)}, all ${second.join(' ')}`);
console.log(`network off, second visit ms: median ${median(offline)}, all ${offline.join(' ')}`);
console.log(`no throttling, first visit ms: median ${median(plain)}, all ${plain.join(' ')}`);
await browser.close();
await closeAll();
