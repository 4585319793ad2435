// The web build as an app, in Chromium, Firefox or WebKit (--engine;
// tests/web/harness.mjs drives each), a case at a time. Every case opens the
// page afresh with ?test, so that the game's clock moves only as the case
// steps it (tests/web/control.mjs), and reads what the game did from its
// state; each starts from storage of its own unless it says otherwise, and
// sets up itself whatever it needs first (a garden kept, the service worker
// installed). What the browser does on its own time (downloads, IndexedDB,
// the service worker, a timer of the page's) is waited for as a state, with
// a deadline.
//
// In every engine: a failed download said plainly with Try again, playable
// offline from its service worker, gardens carried out to a file and back
// in, a damaged garden file refused with nothing changed, the title page's
// one line where the browser does not promise to keep the gardens, and the
// sound output (Firefox runs with no sound server, and must say so). In
// Chromium, where the DevTools protocol reaches further, also: installable
// (the manifest, its icons, and what an iPhone reads), every file's failed
// download, the music failing to arrive, a new build taken up whole on the
// next visit, gardens to and from the desktop game when its build is given,
// persistent storage asked once, a full quota, c before the gardens are
// read, and two tabs playing at once with every garden kept.
//
// Usage: node browser_app_test.mjs [--engine=chromium|firefox|webkit]
//            [--group=downloads|gardens] [--only=TEXT] WEB_DIR SOURCE_DIR KEEP_DIR [DESKTOP_BUILD]
//   --group        downloads: install, failed downloads, the music, offline
//                  and updates; gardens: the rest. Both by default.
//   --only         only the cases whose name holds TEXT
//   WEB_DIR        the web build's output folder (build-web/web)
//   SOURCE_DIR     the project's root: web/serve.mjs, web/worker.cmake, node_modules
//   KEEP_DIR       a scratch folder; a failing case leaves its console there
//   DESKTOP_BUILD  the desktop build folder (build): its vizidev and
//                  vizidev_garden_tool carry gardens to and from the desktop
import { spawnSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer, request as httpRequest } from 'node:http';
import { join } from 'node:path';
import {
    PNG, Failure, behaviour, closeAll, fail, launch, parseArguments, poll, report, serve, sourceDir,
} from './harness.mjs';
import { command, commands, gameRuns, state, step, testAddress } from './control.mjs';

const { engine, paths: [webDir, , keepDir, desktopBuild] } = parseArguments();
if (!webDir || !keepDir) {
    console.error('usage: browser_app_test.mjs [--engine=NAME] [--group=downloads|gardens] [--only=TEXT] ' +
        'WEB_DIR SOURCE_DIR KEEP_DIR [DESKTOP_BUILD]');
    process.exit(2);
}
const option = (name) => {
    const given = process.argv.find((a) => a.startsWith(`--${name}=`));
    return given ? given.slice(name.length + 3) : '';
};
const group = option('group');
const only = option('only');
const chromium = engine === 'chromium';
const desktop = chromium && desktopBuild ? desktopBuild : '';
const CRC32 = createRequire(join(sourceDir, 'web', 'package.json'))('crc-32');

rmSync(keepDir, { recursive: true, force: true });
mkdirSync(keepDir, { recursive: true });
const site = join(keepDir, 'site');
cpSync(webDir, site, { recursive: true });
const downloads = join(keepDir, 'downloads');
const fixtures = join(sourceDir, 'tests', 'fixtures', 'gardens');

// The music, which the page fetches once the title page shows.
const MUSIC = 'msc_Didudevuvozivedez_VodE_Aquarium.mp3';
// A frame of the game's clock, as the cases step it.
const FRAME_MS = 20;

// ---------------------------------------------------------------------------
// serve.mjs serves the site; a proxy in front of it can break one file (a
// 404, or its body cut off part-way with the connection dropped), or stand
// for a network that is down. A case that breaks something mends it when it
// ends, whatever happened.

const upstreamUrl = new URL(await serve(site));
let broken = null;  // { file, how: '404' | 'cut' } or { down: true }
const proxy = createServer((request, response) => {
    const path = new URL(request.url, 'http://x').pathname;
    if (broken && broken.down) {
        response.socket.destroy();
        return;
    }
    if (broken && path.endsWith(`/${broken.file}`) && broken.how === '404') {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
    }
    const headers = { ...request.headers };
    if (broken && path.endsWith(`/${broken.file}`)) delete headers['accept-encoding'];
    const forward = httpRequest({ host: upstreamUrl.hostname, port: upstreamUrl.port, path: request.url,
        method: request.method, headers }, (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        if (broken && path.endsWith(`/${broken.file}`) && broken.how === 'cut') {
            let sent = 0;
            const half = Number(answer.headers['content-length']) / 2;
            answer.on('data', (chunk) => {
                if (sent >= half) return;
                response.write(chunk.subarray(0, Math.max(0, half - sent)));
                sent += chunk.length;
                // The network's part: the half sent is on its way before the connection drops.
                if (sent >= half) setTimeout(() => response.socket.destroy(), 100);
            });
            return;
        }
        answer.pipe(response);
    });
    forward.on('error', () => response.destroy());
    request.pipe(forward);
});
await new Promise((listening) => proxy.listen(0, '127.0.0.1', listening));
const address = `http://127.0.0.1:${proxy.address().port}/`;

// Firefox is given no sound server: its output then never starts, which the
// page must say. The others play.
const browser = await launch(engine, { downloadDir: downloads, sound: engine !== 'firefox' });
console.log(`engine: ${browser.version}`);

// ---------------------------------------------------------------------------
// Pages and the game on them.

// The pages a case opened, closed when it ends (the tabs of a storage
// before the page that owns it); their errors fail the case.
let casePages = [];

// A page with storage of its own, or with sameAs's (another tab of its
// browser, in Chromium and Firefox).
async function openPage({ sameAs = null } = {}) {
    const page = await browser.newPage({ width: 856, height: 800, fresh: !sameAs, sameAs });
    casePages.push(page);
    return page;
}

// The game at address, opened for a test; its state, once it runs and has
// read the gardens kept in the browser (unless told not to wait for them).
// A player's first click comes a moment after the title page shows; a
// test's comes at once, and a garden begun before the gardens are read is
// forgotten when they are (app/Garden.cpp: open).
async function openGame(page, at = address, { gardensRead = true } = {}) {
    await page.goto(testAddress(at));
    return gameStarted(page, gardensRead);
}

// The page shows the game again after a reload (a new document: the game
// starts afresh, its clock stepped again).
async function reloadGame(page, { gardensRead = true } = {}) {
    await page.reload();
    return gameStarted(page, gardensRead);
}

async function gameStarted(page, gardensRead) {
    await gameRuns(page);
    if (gardensRead) {
        await poll('the game never read the gardens kept in the browser', () =>
            page.run(() => !!(Module.gardens && Module.gardens.mounted)));
    }
    return state(page);
}

function expectScreen(now, screen, what) {
    now.screen === screen || fail(`${what}: the game shows its ${now.screen} screen, not its ${screen} screen`);
}

// A key's press and release, as the keyboard hands them to the game
// (13 Enter, 99 c), and a frame to show what it did.
async function pressKey(page, code) {
    await commands(page, [`key ${code}`, `keyup ${code}`]);
    return step(page, 1, FRAME_MS);
}

// From the title page, Enter twice: the instructions, then a new plant played.
async function startPlaying(page) {
    expectScreen(await pressKey(page, 13), 'instructions', 'Enter on the title page');
    const now = await pressKey(page, 13);
    expectScreen(now, 'playing', 'Enter on the instructions page');
    return now;
}

// Steps until done(state) holds, a few frames at a time, for at most
// seconds of the game's clock; the state then. Fails with what, in words.
async function stepUntil(page, done, what, seconds = 20) {
    let now = await state(page);
    for (let ms = 0; !done(now); ms += 10 * FRAME_MS) {
        if (ms > seconds * 1000) fail(`${what} within ${seconds} s of play (${describe(now)})`);
        now = await step(page, 10, FRAME_MS);
    }
    return now;
}

function describe(now) {
    return `screen ${now.screen}, ${now.plant.stems} stems, ${now.plant.growing} growing, ` +
        `${now.plant.budding} budding, clock ${now.clock.ms} ms after ${now.clock.frames} frames`;
}

// A press of the mouse's left button near the middle of the plant's lower
// part buds the stem nearest it, through the game's own mouse input; the
// state once new stems have grown from it.
async function bud(page) {
    const before = await state(page);
    expectScreen(before, 'playing', 'a bud');
    const x = Math.round(before.window.width / 2);
    const y = Math.round(before.window.height * 0.6);
    await commands(page, [`passive ${x} ${y}`, `mouse 0 0 ${x} ${y}`, `mouse 0 1 ${x} ${y}`]);
    return stepUntil(page, (now) => now.plant.stems > before.plant.stems,
        `a click on the plant (${before.plant.stems} stems) grew no new stem`);
}

// Play goes on: frames run and the game's clock moves with them.
async function playsOn(page, what) {
    const before = await state(page);
    const after = await step(page, 25, FRAME_MS);
    after.clock.frames === before.clock.frames + 25 && after.clock.ms === before.clock.ms + 25 * FRAME_MS ||
        fail(`${what}: 25 frames of play moved the game from frame ${before.clock.frames} at ` +
            `${before.clock.ms} ms to frame ${after.clock.frames} at ${after.clock.ms} ms`);
    return after;
}

// The garden being played, saved as when the page is hidden; its checksum
// (the game's state names the plant's, plant/GardenFile.h). Only the
// game's side: where the save goes, the case reads itself.
async function saveNow(page) {
    const before = await state(page);
    before.garden.chosen || fail('there is no garden to save: none was begun or continued');
    await page.run(() => Module._vizidevPageHidden());
    await command(page, 'settle');
    const after = await state(page);
    after.garden.unsaved && fail('the game still holds changes not saved after its save');
    return before.plant.checksum;
}

// ---------------------------------------------------------------------------
// Gardens as files and as the browser keeps them.

const hex = (n) => n.toString(16).padStart(8, '0');
// What a garden file's header says: its stems and its checksum (as the
// game's state writes it); whole: its checksum holds over its bytes.
function gardenFacts(bytes) {
    const buffer = Buffer.from(bytes);
    if (buffer.length < 20) return { stems: -1, checksum: '', whole: false };
    const stems = buffer.readUInt32LE(12);
    const checksum = hex(buffer.readUInt32LE(16));
    const sum = CRC32.buf(buffer.subarray(20), CRC32.buf(buffer.subarray(0, 16))) >>> 0;
    return { stems, checksum, whole: buffer.length === 20 + 48 * stems && hex(sum) === checksum };
}

// The gardens this browser keeps, as stored in IndexedDB (Emscripten's IDBFS
// database for /gardens): name and bytes, by name. Read once the game has
// read them itself.
async function storedGardens(page) {
    await poll('the game never read the gardens kept in the browser', () =>
        page.run(() => !!(window.Module && Module.gardens && Module.gardens.mounted)));
    return page.run(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('/gardens');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
            if (!open.result.objectStoreNames.contains('FILE_DATA')) {
                open.result.close();
                resolve([]);
                return;
            }
            const store = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA');
            const keys = store.getAllKeys();
            const values = store.getAll();
            values.onsuccess = () => {
                const out = [];
                keys.result.forEach((key, i) => {
                    if (String(key).endsWith('.garden')) {
                        out.push({ name: String(key).replace('/gardens/', ''), bytes: Array.from(new Uint8Array(values.result[i].contents)) });
                    }
                });
                open.result.close();
                resolve(out.sort((a, b) => (a.name < b.name ? -1 : 1)));
            };
        };
    }));
}

const listed = (gardens) => gardens.map((g) => `${g.name} (${g.bytes.length} bytes, checksum ${gardenFacts(g.bytes).checksum})`)
    .join(', ') || 'none';

// Waits until the browser's storage holds a garden that found(garden)
// accepts; that garden. IndexedDB commits in the background.
async function waitForStored(page, found, what) {
    let hit = null;
    await poll(what, async () => {
        const now = await storedGardens(page);
        hit = now.find(found) || null;
        report.seen = `the browser keeps: ${listed(now)}`;
        return !!hit;
    });
    return hit;
}

// A save of the plant whose checksum is given, in the browser's storage.
const savedAs = (page, checksum, what) => waitForStored(page, (g) => gardenFacts(g.bytes).checksum === checksum,
    `${what}: the save never reached the browser's storage (IndexedDB): no kept garden has the plant's checksum ${checksum}`);

// Downloaded .garden files not in before.
const newDownloads = (page, before) => page.downloads().filter((n) => n.endsWith('.garden') && !before.includes(n));

// ---------------------------------------------------------------------------
// The cases. Each names its behaviour (the failure says it), says what it
// starts from, and runs in the engines listed.

const ALL = ['chromium', 'firefox', 'webkit'];
const C = ['chromium'];
const cases = [];
function addCase(group_, engines, name, startsFrom, run) {
    cases.push({ group: group_, engines, name, startsFrom, run });
}

// --- downloads, offline, updates --------------------------------------------

addCase('downloads', C, 'install: the manifest parses, names the game and its icons at their sizes',
    'the site as served; no page', async () => {
        const response = await fetch(new URL('manifest.webmanifest', address));
        (response.headers.get('content-type') || '').startsWith('application/manifest+json') ||
            fail(`the manifest is served as ${response.headers.get('content-type')}`);
        const manifest = await response.json();
        for (const field of ['name', 'short_name', 'start_url', 'display', 'theme_color', 'background_color']) {
            manifest[field] || fail(`the manifest has no ${field}`);
        }
        ['standalone', 'fullscreen'].includes(manifest.display) || fail(`display is ${manifest.display}`);
        for (const size of [192, 512]) {
            const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`) || fail(`no ${size} icon`);
            /^[^/]/.test(icon.src) && !/^[a-z]+:/.test(icon.src) || fail(`the icon ${icon.src} is not relative`);
            const png = PNG.sync.read(Buffer.from(await (await fetch(new URL(icon.src, address))).arrayBuffer()));
            png.width === size && png.height === size || fail(`${icon.src} is ${png.width}x${png.height}`);
        }
        const worker = await fetch(new URL('sw.js', address));
        (worker.headers.get('content-type') || '').startsWith('text/javascript') ||
            fail(`sw.js is served as ${worker.headers.get('content-type')}`);
    });

addCase('downloads', C, 'install on an iPhone: a square, opaque home-screen icon of 180 pixels, a full-screen app, and the page under the notch',
    'the site as served; no page', async () => {
        const html = await (await fetch(address)).text();
        const tag = (pattern) => pattern.test(html);
        const iconAt = /<link rel="apple-touch-icon" href="([^":]+)">/.exec(html) || fail('no apple-touch-icon link');
        const icon = PNG.sync.read(Buffer.from(await (await fetch(new URL(iconAt[1], address))).arrayBuffer()));
        icon.width === 180 && icon.height === 180 || fail(`the apple-touch-icon is ${icon.width}x${icon.height}`);
        for (let i = 3; i < icon.data.length; i += 4) {
            icon.data[i] === 255 || fail('the apple-touch-icon is not opaque: an iPhone shows its clear corners black');
        }
        tag(/<meta name="apple-mobile-web-app-capable" content="yes">/) || fail('no apple-mobile-web-app-capable');
        tag(/<meta name="apple-mobile-web-app-title" content="[^"]+">/) || fail('no apple-mobile-web-app-title');
        tag(/<meta name="viewport" content="[^"]*viewport-fit=cover/) || fail('the viewport does not cover a notched screen');
        tag(/env\(safe-area-inset-top\)/) && tag(/100dvh/) ||
            fail('the page uses neither the safe areas nor the dynamic viewport height');
    });

function visibleText(page, id) {
    return page.run((id) => {
        const e = document.getElementById(id);
        return e && !e.hidden && e.offsetParent !== null ? e.innerText : null;
    }, id);
}

// A failed download of the file, said plainly with Try again, which starts
// the game: every file in Chromium, one of each way elsewhere.
const failedDownloads = chromium
    ? ['vizidev.js', 'vizidev.wasm', 'vizidev.data'].flatMap((f) => [[f, '404'], [f, 'cut']])
    : [['vizidev.wasm', '404'], ['vizidev.data', 'cut']];
for (const [file, how] of failedDownloads) {
    addCase('downloads', ALL,
        `a failed download of ${file} (${how === '404' ? 'a 404' : 'cut off part-way'}) is said plainly, and Try again starts the game`,
        `a first visit, nothing kept; the server ${how === '404' ? 'answers 404 for' : 'cuts off'} ${file} until Try again`,
        async () => {
            broken = { file, how };
            const page = await openPage();
            await page.goto(testAddress(address));
            await poll('no message naming the file, with Try again', async () => {
                report.seen = await visibleText(page, 'message-text');
                return report.seen && report.seen.includes(file) && (await visibleText(page, 'try-again')) !== null;
            });
            const said = report.seen;
            /Aborted|RuntimeError|ASSERTIONS/.test(said) && fail(`a message meant for developers: ${said}`);
            console.log(`   said: ${said}`);
            broken = null;
            await page.clickElement('#try-again');
            await gameRuns(page);
            expectScreen(await state(page), 'title', 'after Try again');
            await playsOn(page, 'the title page after Try again');
        });
}

addCase('downloads', C, 'the music fails to arrive: the game plays on, says so, and Try again brings the music',
    `a first visit, nothing kept; the server answers 404 for the music until Try again`, async () => {
        broken = { file: MUSIC, how: '404' };
        const page = await openPage();
        await openGame(page);
        await poll('no notice names the music', async () => {
            report.seen = await visibleText(page, 'notice-text');
            return report.seen && report.seen.includes(MUSIC);
        });
        await startPlaying(page);
        await bud(page);
        await playsOn(page, 'play without the music');
        broken = null;
        await page.clickElement('#notice-again');
        await poll('the music did not arrive after Try again', () => page.run(
            (m) => !!Module.audioOutput.decoded[`/res/audio/${m}`], MUSIC));
    });

// The canvas's top-left corner on the page, for the player's own clicks.
function canvasAt(page) {
    return page.run(() => {
        const b = document.getElementById('canvas').getBoundingClientRect();
        return { x: b.left, y: b.top };
    });
}

// The service worker installed and in control of page: its build kept.
async function keptForOffline(page) {
    await poll('the service worker never took control of the page (the game is not kept for offline play)', async () => {
        report.seen = await page.run(async () => {
            const r = await navigator.serviceWorker.getRegistration();
            const state = (w) => (w ? w.state : '-');
            return r ? `workers installing, waiting, active: ${state(r.installing)} ${state(r.waiting)} ${state(r.active)}` : 'no worker';
        });
        return page.run(() => !!navigator.serviceWorker.controller);
    });
}

addCase('downloads', ALL, 'offline: once loaded, the game starts and plays with the network down',
    'a first visit online, until the service worker keeps the game; then the network down', async () => {
        const page = await openPage();
        await openGame(page);
        await keptForOffline(page);
        broken = { down: true };
        expectScreen(await reloadGame(page), 'title', 'offline, the page reloaded');
        // The player's own clicks and drag, through the page.
        const at = await canvasAt(page);
        await page.mouse.click(at.x + 400, at.y + 400);
        expectScreen(await step(page, 1, FRAME_MS), 'instructions', 'offline, a click on the title page');
        await page.mouse.click(at.x + 400, at.y + 400);
        const before = await step(page, 1, FRAME_MS);
        expectScreen(before, 'playing', 'offline, a click on the instructions page');
        await page.mouse.move(at.x + 400, at.y + 640);
        await page.mouse.down();
        for (let i = 0; i < 10; ++i) {
            await page.mouse.move(at.x + 390 + i * 2, at.y + 620 - i * 8);
            await step(page, 1, FRAME_MS);
        }
        await page.mouse.up();
        const after = await stepUntil(page, (now) => now.plant.stems > before.plant.stems,
            'offline, a drag up the plant grew no new stem');
        after.plant.checksum !== before.plant.checksum || fail('offline, the drag left the plant as it was');
        console.log(`   offline: the drag grew the plant from ${before.plant.stems} to ${after.plant.stems} stems`);
    });

addCase('downloads', C, 'updates: a rebuilt folder is taken up on the next visit, with none of the old files',
    'a site of its own, visited once until the service worker keeps it; then the site rebuilt', async () => {
        const ownSite = join(keepDir, 'site-updated');
        rmSync(ownSite, { recursive: true, force: true });
        cpSync(webDir, ownSite, { recursive: true });
        const at = await serve(ownSite);
        const first = await openPage();
        await openGame(first, at);
        await keptForOffline(first);
        const oldCache = await first.run(async () => (await caches.keys()).filter((k) => k.startsWith('vizidev-')));
        appendFileSync(join(ownSite, 'gardens.mjs'), "\nwindow.vizidevBuildMark = 'rebuilt';\n");
        const made = spawnSync('cmake', [`-DFOLDER=${ownSite}`, `-DTEMPLATE=${join(sourceDir, 'web', 'sw.js')}`,
            '-P', join(sourceDir, 'web', 'worker.cmake')]);
        made.status === 0 || fail(`worker.cmake failed: ${made.stderr}`);
        const page = await openPage({ sameAs: first });
        await first.raw.close();
        await page.goto(testAddress(at));
        // The old build may start until the new one is in; the page then
        // reloads under the new build.
        await poll('the next visit does not run the rebuilt page', async () => {
            const [mark, update, workers] = await page.run(async () => {
                const r = await navigator.serviceWorker.getRegistration();
                const state = (w) => (w ? w.state : '-');
                return [window.vizidevBuildMark, window.vizidevUpdate,
                        r ? `${state(r.installing)} ${state(r.waiting)} ${state(r.active)}` : 'none'];
            }).catch(() => ['', 'reloading', '']);
            report.seen = `the check for a newer build: ${update}; workers installing, waiting, active: ${workers}`;
            return mark === 'rebuilt';
        }, 60000);
        await gameRuns(page);
        expectScreen(await state(page), 'title', 'the rebuilt build');
        const caches = await page.run(async () => (await caches.keys()).filter((k) => k.startsWith('vizidev-')));
        caches.length === 1 && !oldCache.includes(caches[0]) ||
            fail(`caches ${caches.join(', ')}; the old build's was ${oldCache.join(', ')}`);
        const cached = await page.run(async (name) => {
            const cache = await caches.open(name);
            const response = await cache.match(new URL('gardens.mjs', location.href).href);
            return response ? response.text() : '';
        }, caches[0]);
        cached.includes('rebuilt') || fail('the cache holds the old gardens.mjs');
    });

// --- gardens and storage -----------------------------------------------------

// A new plant played and budded on page, then More, Save garden: the
// downloaded file, checked against the game's plant.
async function playAndSaveToFile(page) {
    await openGame(page);
    await startPlaying(page);
    for (let i = 0; i < 3; ++i) await bud(page);
    // The clock stands still between steps: the plant saved is this one.
    const played = await state(page);
    // A garden file of the same name as an earlier case's (named by the
    // second its garden began) could go over it: the folder is emptied first.
    for (const name of readdirSync(downloads)) rmSync(join(downloads, name), { recursive: true, force: true });
    const before = page.downloads();
    await page.clickElement('#more');
    await page.clickElement('#save-garden');
    let name = '';
    await poll('no garden file was downloaded', () => {
        const names = newDownloads(page, before);
        name = names[0] || '';
        report.seen = `downloads: ${page.downloads().join(', ') || 'none'}`;
        return names.length === 1;
    });
    const bytes = readFileSync(join(downloads, name));
    const facts = gardenFacts(bytes);
    facts.whole || fail(`the file ${name} is not a whole garden (${bytes.length} bytes)`);
    facts.stems === played.plant.stems && facts.checksum === played.plant.checksum ||
        fail(`the file holds ${facts.stems} stems (checksum ${facts.checksum}), the game's plant ` +
            `${played.plant.stems} (checksum ${played.plant.checksum})`);
    console.log(`   saved ${name}: ${bytes.length} bytes, ${facts.stems} stems`);
    return bytes;
}

addCase('gardens', ALL, 'carrying a garden: saved to a file in the browser, opened again as a new garden',
    'a first visit, nothing kept; a new plant budded three times', async () => {
        const bytes = await playAndSaveToFile(await openPage());
        // Opened again in a browser of its own, which keeps nothing else.
        const file = join(keepDir, 'saved-again.garden');
        writeFileSync(file, bytes);
        const page = await openPage();
        await openGame(page);
        await openGardenFile(page, file);
    });

if (desktop) {
    addCase('gardens', C, 'carrying a garden: the desktop game continues the browser\'s file, every stem bit-identical; the file is not written to',
        'a first visit, nothing kept; a new plant budded three times and saved to a file; a desktop game with no gardens',
        async () => {
            const saved = await playAndSaveToFile(await openPage());
            const data = join(keepDir, 'desktop-data');
            rmSync(data, { recursive: true, force: true });
            const given = join(keepDir, 'given.garden');
            writeFileSync(given, saved);
            // The desktop game writes its copy on a thread: waited for,
            // through a temporary file and a rename, for up to 60 s.
            const run = spawnSync('bash', ['-c', `
                set -e
                source "${sourceDir}/scripts/private-display.sh"
                start_private_display
                cd "${sourceDir}"
                XDG_DATA_HOME="${data}" SDL_AUDIODRIVER=dummy "${desktop}/vizidev" "${given}" &
                game=$!
                for _ in $(seq 600); do
                    ls "${data}"/vizidev/gardens/*.garden >/dev/null 2>&1 && break
                    kill -0 $game 2>/dev/null || break
                    sleep 0.1
                done
                kill -TERM $game 2>/dev/null || true
                wait $game || true
                kill $xvfb`], { encoding: 'utf8' });
            const folder = join(data, 'vizidev', 'gardens');
            const copies = readdirSync(folder, { withFileTypes: true }).filter((e) => e.name.endsWith('.garden'))
                .map((e) => e.name);
            copies.length === 1 || fail(`the desktop's gardens folder holds ${copies.join(', ') || 'nothing'}: ${run.stdout}${run.stderr}`);
            const copy = readFileSync(join(folder, copies[0]));
            // On the instructions page the world stands still: the copy holds the same stems.
            Buffer.compare(copy.subarray(20), saved.subarray(20)) === 0 ||
                fail(`the desktop's copy differs from the browser's file (${copy.length} and ${saved.length} bytes)`);
            Buffer.compare(readFileSync(given), saved) === 0 || fail('the desktop game wrote to the file it was given');
        });
}

// Garden files opened in the browser: a fixture, and (with the desktop
// build) one the desktop's garden tool grows now.
const openedFiles = [{
    engines: ALL,
    name: 'carrying a garden: a garden file opened in the browser goes on as a new garden, stems unchanged',
    startsFrom: 'a first visit, nothing kept; the garden file tests/fixtures/gardens/settled.garden',
    file: () => join(fixtures, 'settled.garden'),
}];
if (desktop) {
    openedFiles.push({
        engines: C,
        name: 'carrying a garden: a garden made by the desktop\'s code continues in the browser',
        startsFrom: 'a first visit, nothing kept; a garden of 300 stems grown now by the desktop\'s garden tool',
        file: () => {
            const grown = join(keepDir, 'desktop-grown.garden');
            const tool = spawnSync(join(desktop, 'tests', 'vizidev_garden_tool'), ['grow', grown, '300', '7'], { encoding: 'utf8' });
            tool.status === 0 || fail(`vizidev_garden_tool grow failed: ${tool.stderr}`);
            return grown;
        },
    });
}

// More, Open garden, file: a new garden of the browser, on the
// instructions page, kept; the garden kept.
async function openGardenFile(page, file) {
    const bytes = readFileSync(file);
    const facts = gardenFacts(bytes);
    const known = (await storedGardens(page)).map((g) => g.name);
    await page.clickElement('#more');
    await page.chooseFile('#open-garden', '#garden-file', file);
    const kept = await waitForStored(page, (g) => !known.includes(g.name),
        `the opened file ${file} was not kept as a new garden`);
    Buffer.compare(Buffer.from(kept.bytes).subarray(20), bytes.subarray(20)) === 0 ||
        fail(`the garden kept from the file is not the file's: it holds ${gardenFacts(kept.bytes).stems} stems ` +
            `(${kept.bytes.length} bytes), the file ${facts.stems} (${bytes.length} bytes)`);
    const now = await state(page);
    expectScreen(now, 'instructions', 'the garden file opened on the title page');
    now.plant.stems === facts.stems && now.plant.checksum === facts.checksum ||
        fail(`the game's plant has ${now.plant.stems} stems (checksum ${now.plant.checksum}), the file ` +
            `${facts.stems} (checksum ${facts.checksum})`);
    return kept;
}

for (const opened of openedFiles) {
    addCase('gardens', opened.engines, opened.name, opened.startsFrom, async () => {
        const file = opened.file();
        const page = await openPage();
        await openGame(page);
        await openGardenFile(page, file);
        // It goes on: played, it grows, and its save stays its own.
        const kept = await storedGardens(page);
        await pressKey(page, 13);
        await step(page, 1, FRAME_MS);
        await bud(page);
        const checksum = await saveNow(page);
        const saved = await savedAs(page, checksum, 'the opened garden, played on');
        kept.length === 1 && saved.name === kept[0].name ||
            fail(`the opened garden was saved as ${saved.name}, not under its name as kept (${listed(kept)})`);
    });
}

addCase('gardens', ALL, 'a damaged garden file dropped on the page is named with what is wrong, and nothing changes',
    'a first visit with one garden kept (tests/fixtures/gardens/young.garden opened), back on the title page', async () => {
        const page = await openPage();
        await openGame(page);
        const file = join(fixtures, 'young.garden');
        await openGardenFile(page, file);
        expectScreen(await reloadGame(page), 'title', 'the page reloaded');
        const before = await storedGardens(page);
        const damaged = Array.from(readFileSync(file));
        damaged[damaged.length - 3] ^= 0x55;
        await page.run((bytes) => {
            const data = new DataTransfer();
            data.items.add(new File([new Uint8Array(bytes)], 'damaged.garden'));
            const screen = document.getElementById('screen');
            for (const type of ['dragover', 'drop']) {
                screen.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
            }
        }, damaged);
        await poll('the page does not name the damaged file and what is wrong with it', async () => {
            report.seen = await visibleText(page, 'notice-text');
            return report.seen && report.seen.includes('damaged.garden') && /checksum|damaged/.test(report.seen);
        });
        // The page's console reaches the test through the driver, WebKit's a
        // moment after the page shows it.
        await poll('no console line for the damaged file', () =>
            page.consoleLines.some((l) => l.includes('Cannot open the garden file damaged.garden')));
        const now = await step(page, 10, FRAME_MS);
        expectScreen(now, 'title', 'after the damaged file');
        now.garden.chosen && fail(`a garden was begun from the damaged file (${now.garden.file})`);
        await command(page, 'settle');
        const after = await storedGardens(page);
        JSON.stringify(after) === JSON.stringify(before) ||
            fail(`the gardens kept changed: ${listed(before)} before, ${listed(after)} after`);
    });

// A browser that does not promise to keep the page's storage (persist()
// refused, or missing as in WebKitGTK): the next title page says so, once.
addCase('gardens', ALL, 'where the browser does not promise to keep the gardens, the title page says once that they may go after a week away',
    'a first visit, nothing kept; the browser refuses to keep the storage (Chromium: told to; Firefox: its prompt refused; WebKitGTK: it cannot)',
    async () => {
        const page = await openPage();
        await openGame(page);
        if (chromium) {
            // Chromium grants or refuses by its own measure of the site: refused here.
            await page.run(() => {
                navigator.storage.persist = () => Promise.resolve(false);
            });
        }
        await step(page, 5, FRAME_MS);
        const first = await visibleText(page, 'notice-text');
        first === null || fail(`a notice before any garden: ${first}`);
        await startPlaying(page);
        await bud(page);
        await savedAs(page, await saveNow(page), 'the first save');
        await poll('the refusal to keep the storage was not noted', () =>
            page.run(() => localStorage.getItem('vizidev-storage-refused') === '1'));
        // The title page's first frame tells the page which screen shows.
        await reloadGame(page);
        await step(page, 1, FRAME_MS);
        const said = await visibleText(page, 'notice-text');
        said && /week/.test(said) && /Save garden/.test(said) && /home screen/.test(said) ||
            fail(`the title page does not say the gardens may go: its notice is ${JSON.stringify(said)}`);
        console.log(`   ${said}`);
        await reloadGame(page);
        await step(page, 5, FRAME_MS);
        const again = await visibleText(page, 'notice-text');
        again === null || !/week/.test(again) || fail('the line came back on the next visit');
    });

// How long the sound output has to start after the first click before the
// page says it has none (audio/AudioOutput_web.js: NO_OUTPUT_AFTER).
const NO_OUTPUT_AFTER_MS = 4000;

// Waits until the page's own clock has moved on by ms from at (its
// performance.now()): what the page's timers go by.
async function browserClockPasses(page, at, ms, what) {
    await poll(what, async () => (await page.run(() => performance.now())) >= at + ms, ms + 30000);
}

// Firefox with no sound server keeps its output suspended for ever: the page
// says so once, after the first click, and play goes on. Elsewhere the
// output starts and nothing is said.
const silent = engine === 'firefox';
addCase('gardens', ALL, silent ? 'with no sound output, the page says so once after the first click, and play goes on'
    : 'the sound output starts with the first click, and the page says nothing of it',
    silent ? 'a first visit, nothing kept, in a browser with no sound server' : 'a first visit, nothing kept', async () => {
        const page = await openPage();
        await openGame(page);
        const at = await canvasAt(page);
        // The player's own click: only a real one lets the sound out.
        await page.mouse.click(at.x + 400, at.y + 400);
        const clicked = await page.run(() => performance.now());
        expectScreen(await step(page, 1, FRAME_MS), 'instructions', 'the first click on the title page');
        const noSoundLines = () => page.run(() => Module.consoleLines.filter((l) => /No sound/.test(l)).length);
        if (silent) {
            // Said by the page's own timer, NO_OUTPUT_AFTER of its clock after the click.
            await poll('the page does not say there is no sound', async () => {
                report.seen = await visibleText(page, 'notice-text');
                return report.seen && /No sound/.test(report.seen);
            }, NO_OUTPUT_AFTER_MS + 30000);
            console.log(`   ${report.seen}`);
            expectScreen(await pressKey(page, 13), 'playing', 'Enter after the notice');
            await bud(page);
            await playsOn(page, 'play with no sound');
            // A later click must not start the wait again: the page's clock is
            // the point, so it runs on past another wait's end.
            await page.mouse.click(at.x + 400, at.y + 300);
            const later = await page.run(() => performance.now());
            await browserClockPasses(page, later, NO_OUTPUT_AFTER_MS + 500, 'the page\'s clock did not move on');
            const said = await noSoundLines();
            said === 1 || fail(`the console says it ${said} times`);
        } else {
            await poll('the sound output did not start after the first click', () => page.run(() =>
                Module.audioOutput.context && Module.audioOutput.context.state === 'running'));
            // The page's check comes NO_OUTPUT_AFTER of its clock after the click:
            // whether it says anything is only known once that has passed.
            await browserClockPasses(page, clicked, NO_OUTPUT_AFTER_MS + 500, 'the page\'s clock did not move on');
            const said = await visibleText(page, 'notice-text');
            said === null || !/No sound/.test(said) || fail(`the page says: ${said}`);
            (await noSoundLines()) === 0 || fail('the console says there is no sound');
        }
    });

addCase('gardens', C, 'the first save asks the browser to keep the gardens (persistent storage), and only the first',
    'a first visit, nothing kept; the page\'s asks for persistent storage counted', async () => {
        const page = await openPage();
        await page.raw.evaluateOnNewDocument(() => {
            window.vizidevPersistAsked = 0;
            if (!navigator.storage || !navigator.storage.persist) return;
            const ask = navigator.storage.persist.bind(navigator.storage);
            navigator.storage.persist = () => {
                window.vizidevPersistAsked += 1;
                return ask();
            };
        });
        const asked = () => page.run(() => window.vizidevPersistAsked);
        await openGame(page);
        await startPlaying(page);
        await step(page, 5, FRAME_MS);
        (await asked()) === 0 || fail('persistent storage was asked for before any save');
        await savedAs(page, await saveNow(page), 'the first save');
        (await asked()) === 1 || fail(`persistent storage was asked for ${await asked()} times at the first save`);
        await bud(page);
        await savedAs(page, await saveNow(page), 'the second save');
        (await asked()) === 1 || fail(`persistent storage was asked for ${await asked()} times after two saves`);
    });

// Another tab of the same storage opens the gardens' database and holds it
// in a long write, which the game's read waits for; release() lets go.
async function holdGardens(sameAs) {
    const holder = await openPage({ sameAs });
    await holder.goto(new URL('manifest.webmanifest', address).href);
    await holder.run(() => new Promise((resolve, reject) => {
        const open = indexedDB.open('/gardens');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
            const store = open.result.transaction(['FILE_DATA'], 'readwrite').objectStore('FILE_DATA');
            window.releaseGardens = false;
            const hold = () => {
                if (!window.releaseGardens) store.count().onsuccess = hold;
            };
            hold();
            resolve();
        };
    }));
    return { release: () => holder.run(() => { window.releaseGardens = true; }) };
}

addCase('gardens', C, 'c pressed before the stored gardens are read continues the garden once they are',
    'a garden played and kept in this browser; another tab holding the gardens\' database as the page reloads', async () => {
        const page = await openPage();
        await openGame(page);
        await startPlaying(page);
        await bud(page);
        const checksum = await saveNow(page);
        await savedAs(page, checksum, 'the garden to continue');
        const holder = await holdGardens(page);
        await page.raw.bringToFront();
        const reloaded = await reloadGame(page, { gardensRead: false });
        expectScreen(reloaded, 'title', 'the page reloaded');
        const read = () => page.run(() => !!(Module.gardens && Module.gardens.mounted));
        (await read()) && fail('the gardens were read while another tab held them: the check proves nothing');
        await commands(page, ['key 99', 'keyup 99']);
        const waiting = await step(page, 25, FRAME_MS);
        expectScreen(waiting, 'title', 'c pressed before the gardens were read');
        (await read()) && fail('the gardens were read while another tab held them: the check proves nothing');
        await holder.release();
        await poll('c pressed before the gardens were read did nothing once they were', async () => {
            const now = await state(page);
            report.seen = `the screen is ${now.screen}, the gardens ${(await read()) ? '' : 'not '}read`;
            return now.screen === 'instructions';
        });
        const now = await state(page);
        now.garden.chosen && now.plant.checksum === checksum ||
            fail(`c continued a plant with checksum ${now.plant.checksum}, not the one kept (${checksum})`);
    });

addCase('gardens', C, 'a save that the browser refuses for lack of space says so on the console; play goes on and the last save stays',
    'a first visit, the service worker\'s build kept; a quota that holds one save of tests/fixtures/gardens/settled.garden',
    async () => {
        const page = await openPage();
        await openGame(page);
        await keptForOffline(page);
        const origin = new URL(address).origin;
        // Chromium's IndexedDB lets a store through on a share of the space
        // it found at its last check of the quota, a share that shrinks to
        // nothing over 30 s, and asks again only for a store larger than
        // that share; no DevTools call resets it short of deleting the data.
        // So the space is made tight before the first store, the garden
        // opened here, with room for one save of it but not two: the next
        // store then asks again at once, and meets the quota cut to 1 byte.
        // The worker's build is kept first, so that nothing else takes space.
        const file = join(fixtures, 'settled.garden');
        const { usage } = await page.session.send('Storage.getUsageAndQuota', { origin });
        const room = Math.round(readFileSync(file).length * 1.5);
        await page.session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: usage + room });
        let overridden = true;
        try {
            const kept = await openGardenFile(page, file).catch(async (e) => {
                const full = await page.run(() => Module.consoleLines.filter((l) => /no space is left/.test(l)));
                if (full.length) {
                    fail(`the first save did not fit the ${room} bytes of room left for it beside the ` +
                        `${usage} bytes in use (the case's own setup): ${full.join(' | ')}`);
                }
                throw e;
            });
            await page.session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
            expectScreen(await pressKey(page, 13), 'playing', 'Enter on the instructions page');
            const played = await bud(page);
            const lines = await page.run(() => Module.consoleLines.length);
            await saveNow(page);
            const refusal = /^Cannot save the garden \/gardens\/[^ ]+\.garden: no space is left for it in the browser's storage \(QuotaExceededError\); its last save stays as it was\.$/;
            await poll('no console line for the refused save', async () => {
                const since = await page.run((n) => Module.consoleLines.slice(n), lines);
                report.seen = since.join(' | ');
                return since.some((l) => refusal.test(l.trim()));
            });
            const on = await playsOn(page, 'play after the refused save');
            on.plant.checksum !== played.plant.checksum || fail('the plant stood still after the refused save');
            await command(page, 'settle');
            const now = await storedGardens(page);
            now.length === 1 && now[0].name === kept.name && JSON.stringify(now[0].bytes) === JSON.stringify(kept.bytes) ||
                fail(`the last save did not stay as it was: ${listed([kept])} before, ${listed(now)} after`);
            await page.session.send('Storage.overrideQuotaForOrigin', { origin });
            overridden = false;
            const checksum = await saveNow(page);
            const saved = await savedAs(page, checksum, 'with space again, the next save');
            saved.name === kept.name || fail(`with space again, the garden was saved as ${saved.name}, not ${kept.name}`);
        } finally {
            if (overridden) await page.session.send('Storage.overrideQuotaForOrigin', { origin }).catch(() => {});
        }
    });

// Two tabs of one browser play at once (Chromium: a tab in the background
// runs no animation frames, which the wait for the game uses, so each is
// brought to the front for it).
addCase('gardens', C, 'two tabs play at once, both from the title page and both continuing the same garden, and every garden left behind loads',
    'a first visit in two tabs of one browser, nothing kept', async () => {
        const a = await openPage();
        const b = await openPage({ sameAs: a });
        const tabs = [a, b];
        // Each tab's plant grows from random numbers of its own, so that
        // their saves differ.
        for (const [i, tab] of tabs.entries()) {
            await tab.raw.bringToFront();
            await openGame(tab);
            await command(tab, `seed ${i + 1}`);
        }
        // Both begin a new garden before either saves: they may take the same name.
        for (const tab of tabs) expectScreen(await pressKey(tab, 13), 'instructions', 'Enter on the title page');
        const last = [];
        const playAndSave = async (tab, i) => {
            expectScreen(await pressKey(tab, 13), 'playing', 'Enter on the instructions page');
            await bud(tab);
            last[i] = await saveNow(tab);
            await savedAs(tab, last[i], `tab ${i + 1}'s save`);
        };
        for (const [i, tab] of tabs.entries()) await playAndSave(tab, i);
        // Then both continue the last garden with c.
        for (const tab of tabs) {
            await tab.raw.bringToFront();
            expectScreen(await reloadGame(tab), 'title', 'the tab reloaded');
            await command(tab, `seed ${tabs.indexOf(tab) + 11}`);
        }
        for (const tab of tabs) await commands(tab, ['key 99', 'keyup 99']);
        for (const [i, tab] of tabs.entries()) {
            await poll(`c did not continue a garden in tab ${i + 1}`, async () => (await state(tab)).screen === 'instructions');
        }
        for (const [i, tab] of tabs.entries()) await playAndSave(tab, i);
        const c = await openPage({ sameAs: a });
        await b.raw.close();
        await a.raw.close();
        await c.raw.bringToFront();
        await openGame(c);
        const left = await storedGardens(c);
        console.log(`   gardens left: ${listed(left)}`);
        left.length >= 3 || fail(`${left.length} gardens left, not the two new ones and the continued copy: ${listed(left)}`);
        for (const [i, checksum] of last.entries()) {
            left.some((g) => gardenFacts(g.bytes).checksum === checksum) ||
                fail(`tab ${i + 1}'s last save (checksum ${checksum}) is not among the gardens left: ${listed(left)}`);
        }
        for (const g of left) gardenFacts(g.bytes).whole || fail(`the garden ${g.name} left behind is not whole`);
        if (desktop) {
            const folder = join(keepDir, 'two-tabs');
            rmSync(folder, { recursive: true, force: true });
            mkdirSync(folder, { recursive: true });
            for (const g of left) writeFileSync(join(folder, g.name), Buffer.from(g.bytes));
            const check = spawnSync(join(desktop, 'tests', 'vizidev_garden_tool'),
                ['check', ...left.map((g) => join(folder, g.name))], { encoding: 'utf8' });
            check.status === 0 || fail(`a garden does not load in the desktop's garden tool: ${check.stdout}${check.stderr}`);
        }
    });

// ---------------------------------------------------------------------------

const chosen = cases.filter((c) => c.engines.includes(engine) && (!group || c.group === group) &&
    (!only || c.name.includes(only)));
if (!chosen.length) {
    console.error('no case matches the options given');
    process.exit(2);
}
const failures = [];
const slug = (text) => text.replace(/[^a-z0-9]+/gi, '-').slice(0, 60);
for (const c of chosen) {
    behaviour(c.name);
    console.log(`   starts from: ${c.startsFrom}`);
    const started = Date.now();
    casePages = [];
    let failure = null;
    try {
        await c.run();
        const thrown = casePages.flatMap((p) => p.errors);
        thrown.length === 0 || fail(`the page threw: ${thrown.join(' | ')}`);
    } catch (e) {
        failure = e instanceof Failure ? e.message : `FAIL: ${report.engine}: ${c.name}: ${e.stack}`;
    } finally {
        broken = null;
    }
    if (failure) {
        failures.push(failure);
        console.error(failure);
        const kept = [];
        for (const p of casePages) {
            kept.push(...p.consoleLines);
            kept.push(...await p.run(() => (window.Module && Module.consoleLines) || []).catch(() => []));
        }
        const file = join(keepDir, `${slug(c.name)}.console.txt`);
        writeFileSync(file, kept.join('\n'));
        console.error(`   the page's console is in ${file}`);
    } else {
        console.log(`   passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    }
    for (const p of casePages.reverse()) await p.close();
}
const passed = chosen.length - failures.length;
console.log(`${browser.version}: ${passed} passed, ${failures.length} failed`);
for (const f of failures) console.log(f);
await browser.close();
proxy.close();
await closeAll();
process.exit(failures.length ? 1 : 0);
