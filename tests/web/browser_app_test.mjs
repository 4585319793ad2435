// The web build as an app, in Chromium, Firefox or WebKit (--engine;
// tests/web/harness.mjs drives each). In every engine: a failed download said
// plainly with Try again, playable offline from its service worker, gardens
// carried out to a file and back in, a damaged garden file refused with
// nothing changed, the title page's one line where the browser does not
// promise to keep the gardens, and a line where the browser gives no sound
// (Firefox runs with no sound server for it). In Chromium, where the
// DevTools protocol reaches further, also: installable (the manifest, its
// icons, and what an iPhone reads), every file's failed download, the music
// failing to arrive, a new build taken up whole on the next visit, gardens to
// and from the desktop game when its program is given, persistent storage
// asked once, a full quota, c before the gardens are read, and two tabs
// playing at once with every garden kept.
//
// Usage: node browser_app_test.mjs [--engine=chromium|firefox|webkit] WEB_DIR SOURCE_DIR KEEP_DIR [DESKTOP_BUILD]
//   WEB_DIR        the web build's output folder (build-web/web)
//   SOURCE_DIR     the project's root: web/serve.mjs, web/worker.cmake, node_modules
//   KEEP_DIR       a scratch folder; a failing run leaves its console there
//   DESKTOP_BUILD  the desktop build folder (build): its vizidev and
//                  vizidev_garden_tool carry gardens to and from the desktop
import { spawnSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { join } from 'node:path';
import {
    PNG, Failure, behaviour, closeAll, fail, launch, parseArguments, poll, report, serve, sleep, sourceDir,
    withoutOverlays,
} from './harness.mjs';

const { engine, paths: [webDir, , keepDir, desktopBuild] } = parseArguments();
if (!webDir || !keepDir) {
    console.error('usage: browser_app_test.mjs [--engine=NAME] WEB_DIR SOURCE_DIR KEEP_DIR [DESKTOP_BUILD]');
    process.exit(2);
}
const chromium = engine === 'chromium';

rmSync(keepDir, { recursive: true, force: true });
mkdirSync(keepDir, { recursive: true });
const site = join(keepDir, 'site');
cpSync(webDir, site, { recursive: true });
const downloads = join(keepDir, 'downloads');
const consoleLines = [];

// ---------------------------------------------------------------------------
// serve.mjs serves the site; a proxy in front of it can break one file (a
// 404, or its body cut off part-way with the connection dropped), or stand
// for a network that is down.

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

// A page with storage of its own, or with sameAs's (another tab of its
// browser, in Chromium). Every page's console goes to one list.
async function openPage({ sameAs = null } = {}) {
    const page = await browser.newPage({ width: 856, height: 800, fresh: !sameAs, sameAs });
    page.consoleLines = consoleLines;
    return page;
}

// The canvas's top-left corner on the page.
function canvasAt(page) {
    return page.run(() => {
        const b = document.getElementById('canvas').getBoundingClientRect();
        return { x: b.left, y: b.top };
    });
}
// The game's picture, without the page's notices that float over its top.
async function canvasShot(page) {
    const at = await canvasAt(page);
    return PNG.sync.read(await withoutOverlays(engine, page, () => page.screenshot({ x: at.x, y: at.y, width: 800, height: 800 })));
}
function rgb(img, x, y) {
    const i = (y * img.width + x) * 4;
    return [img.data[i], img.data[i + 1], img.data[i + 2]];
}
// The canvas's top-left block shows the title page's sky once the game runs.
function showsSky(shot) {
    const [r, g, b] = rgb(shot, 50, 50);
    return b > 150 && g > 120 && r > 80;
}
async function titleShows(page) {
    let shot;
    try {
        shot = await canvasShot(page);
    } catch (e) {
        report.seen = e.message;  // the page reloads under a new build
        return false;
    }
    report.seen = `canvas (50, 50) is ${rgb(shot, 50, 50).join(',')}`;
    if (showsSky(shot)) return true;
    // What covers the game instead, if anything: a message, or the loading line.
    const said = await page.run(() => {
        const shown = (id) => { const e = document.getElementById(id); return e && !e.hidden && !e.closest('[hidden]') ? e.textContent.trim() : ''; };
        return { message: shown('message-text'), loading: shown('status'), screen: document.getElementById('game').dataset.screen || '' };
    }).catch((e) => ({ message: `(the page did not answer: ${e.message})`, loading: '', screen: '' }));
    report.seen += `; the page's message: ${JSON.stringify(said.message)}, its loading line: ${JSON.stringify(said.loading)}, ` +
        `the game's screen: ${JSON.stringify(said.screen)}`;
    return false;
}
async function waitForTitle(page, deadline, which = '') {
    await poll(`the title page does not show${which ? ` (${which})` : ''}`, () => titleShows(page), deadline);
}
async function clickCanvas(page, x, y) {
    const r = await canvasAt(page);
    await page.mouse.click(r.x + x, r.y + y);
}
// From the title page: a click to the instructions page, one to a new plant.
async function startPlaying(page) {
    await clickCanvas(page, 400, 400);
    await sleep(300);
    await clickCanvas(page, 400, 400);
    await sleep(1500);
}
// Clicks up the plant's stem, which buds it.
async function bud(page, clicks) {
    for (let i = 0; i < clicks; ++i) {
        await clickCanvas(page, 400, 560 - i * 25);
        await sleep(250);
    }
}
function visibleText(page, id) {
    return page.run((id) => {
        const e = document.getElementById(id);
        return e && !e.hidden && e.offsetParent !== null ? e.innerText : null;
    }, id);
}
const screenOf = (page) => page.run(() => document.getElementById('game').dataset.screen || 'title');
// The gardens this browser keeps, as stored in IndexedDB (Emscripten's IDBFS
// database for /gardens): name and bytes.
async function gardens(page) {
    await poll('the gardens are not read', () => page.run(() => !!(window.Module && Module.gardens && Module.gardens.mounted)));
    await sleep(300);  // a store just begun commits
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

// ---------------------------------------------------------------------------

async function install() {
    behaviour('install: the manifest parses, names the game and its icons at their sizes');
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

    behaviour('install on an iPhone: a square, opaque home-screen icon of 180 pixels, a full-screen app, and the page under the notch');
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
}

// A failed download of the file, said plainly with Try again, which starts
// the game.
async function failedDownload(file, how) {
    behaviour(`a failed download of ${file} (${how === '404' ? 'a 404' : 'cut off part-way'}) is said plainly, and Try again starts the game`);
    broken = { file, how };
    const page = await openPage();
    const started = Date.now();
    await page.goto(address);
    await poll('no message naming the file', async () => {
        report.seen = await visibleText(page, 'message');
        return report.seen && report.seen.includes(file) && (await visibleText(page, 'try-again')) !== null;
    }, 10000);
    console.log(`   said within ${Date.now() - started} ms: ${report.seen}`);
    /Aborted|RuntimeError|ASSERTIONS/.test(report.seen) && fail(`a message meant for developers: ${report.seen}`);
    broken = null;
    await page.clickElement('#try-again');
    await waitForTitle(page);
    await page.close();
}

async function musicFails() {
    behaviour('the music fails to arrive: the game plays on, says so, and Try again brings the music');
    const music = 'msc_Didudevuvozivedez_VodE_Aquarium.mp3';
    broken = { file: music, how: '404' };
    const page = await openPage();
    await page.goto(address);
    await waitForTitle(page);
    await poll('no notice names the music', async () => {
        report.seen = await visibleText(page, 'notice');
        return report.seen && report.seen.includes(music);
    }, 5000);
    broken = null;
    await page.clickElement('#notice-again');
    await poll('the music did not arrive', () => page.run(
        (m) => !!Module.audioOutput.decoded[`/res/audio/${m}`], music));
    await page.close();
}

// Played once online, the game starts and plays with the network down. The
// page is left playing, its service worker in control.
async function offline() {
    behaviour('offline: once loaded, the game starts and plays with the network down');
    const page = await openPage();
    await page.goto(address);
    await waitForTitle(page);
    await poll('the service worker does not control the page', () =>
        page.run(() => !!navigator.serviceWorker.controller));
    broken = { down: true };
    await page.reload();
    await waitForTitle(page);
    await startPlaying(page);
    const before = await canvasShot(page);
    const r = await canvasAt(page);
    await page.mouse.move(r.x + 400, r.y + 640);
    await page.mouse.down();
    for (let i = 0; i < 20; ++i) {
        await page.mouse.move(r.x + 380 + i * 2, r.y + 600 - i * 5);
        await sleep(30);
    }
    await page.mouse.up();
    await sleep(1500);
    const after = await canvasShot(page);
    let changed = 0;
    for (let y = 300; y < 700; y += 2) {
        for (let x = 200; x < 600; x += 2) {
            const p = rgb(before, x, y);
            const q = rgb(after, x, y);
            if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 60) ++changed;
        }
    }
    changed > 30 || fail(`the drag changed ${changed} sampled pixels: no growth offline`);
    console.log(`   offline: the drag changed ${changed} sampled pixels`);
    broken = null;
    return page;
}

// A rebuilt folder, served online, is taken up on the next visit (Chromium).
async function updates(played) {
    behaviour('updates: a rebuilt folder is taken up on the next visit, with none of the old files');
    let page = await openPage({ sameAs: played });
    await page.goto(address);
    await waitForTitle(page, undefined, 'the build as played');
    await poll('the service worker does not control the page', () =>
        page.run(() => !!navigator.serviceWorker.controller));
    const oldCache = await page.run(async () => (await caches.keys()).filter((k) => k.startsWith('vizidev-')));
    appendFileSync(join(site, 'gardens.mjs'), "\nwindow.vizidevBuildMark = 'rebuilt';\n");
    const made = spawnSync('cmake', [`-DFOLDER=${site}`, `-DTEMPLATE=${join(sourceDir, 'web', 'sw.js')}`,
        '-P', join(sourceDir, 'web', 'worker.cmake')]);
    made.status === 0 || fail(`worker.cmake failed: ${made.stderr}`);
    await page.close();
    page = await openPage({ sameAs: played });
    await page.goto(address);
    await waitForTitle(page, undefined, 'the next visit, before the rebuilt build is in');
    // The old build may show its title page until the new one is in,
    // and the page then reloads under the new build.
    await poll('the next visit does not run the rebuilt page', async () => {
        const [mark, update, workers] = await page.run(async () => {
            const r = await navigator.serviceWorker.getRegistration();
            const state = (w) => (w ? w.state : '-');
            return [window.vizidevBuildMark, window.vizidevUpdate,
                    r ? `${state(r.installing)} ${state(r.waiting)} ${state(r.active)}` : 'none'];
        }).catch(() => ['', 'reloaded', '']);
        report.seen = `the check for a newer build: ${update}; workers installing, waiting, active: ${workers}`;
        return mark === 'rebuilt';
    }, 40000);
    await waitForTitle(page, undefined, 'the rebuilt build');
    const caches = await page.run(async () => (await caches.keys()).filter((k) => k.startsWith('vizidev-')));
    caches.length === 1 && !oldCache.includes(caches[0]) ||
        fail(`caches ${caches.join(', ')}; the old build's was ${oldCache.join(', ')}`);
    const cached = await page.run(async (name) => {
        const cache = await caches.open(name);
        const response = await cache.match(new URL('gardens.mjs', location.href).href);
        return response ? response.text() : '';
    }, caches[0]);
    cached.includes('rebuilt') || fail('the cache holds the old gardens.mjs');
    return page;
}

// A garden played on page, saved to a file (a download), then (with the
// desktop build) continued by the desktop game and one grown there brought
// back; the file opened on the page goes on as a new garden of the browser.
async function carryGardens(page) {
    behaviour('carrying a garden: saved to a file in the browser, opened again as a new garden');
    await startPlaying(page);
    await bud(page, 6);
    await sleep(1500);
    const downloadsBefore = page.downloads().filter((n) => n.endsWith('.garden'));
    await page.clickElement('#more');
    await page.clickElement('#save-garden');
    let savedName = '';
    await poll('no garden file was downloaded', () => {
        const names = page.downloads().filter((n) => n.endsWith('.garden') && !downloadsBefore.includes(n));
        savedName = names[0] || '';
        report.seen = `downloads: ${page.downloads().join(', ')}`;
        return names.length === 1;
    });
    const saved = readFileSync(join(downloads, savedName));
    console.log(`   saved ${savedName}: ${saved.length} bytes`);

    let carried = saved;
    if (desktopBuild && chromium) {
        behaviour('carrying a garden: the desktop game continues the browser\'s file, every stem bit-identical; the file is not written to');
        const data = join(keepDir, 'desktop-data');
        const given = join(keepDir, 'given.garden');
        writeFileSync(given, saved);
        const run = spawnSync('bash', ['-c', `
            set -e
            source "${sourceDir}/scripts/private-display.sh"
            start_private_display
            cd "${sourceDir}"
            XDG_DATA_HOME="${data}" SDL_AUDIODRIVER=dummy "${desktopBuild}/vizidev" "${given}" &
            game=$!
            for _ in $(seq 100); do
                ls "${data}"/vizidev/gardens/*.garden >/dev/null 2>&1 && break
                sleep 0.1
            done
            kill -TERM $game; wait $game || true
            kill $xvfb`], { encoding: 'utf8' });
        const copies = readdirSync(join(data, 'vizidev', 'gardens')).filter((n) => n.endsWith('.garden'));
        copies.length === 1 || fail(`the desktop's gardens folder holds ${copies.join(', ')}: ${run.stdout}${run.stderr}`);
        const copy = readFileSync(join(data, 'vizidev', 'gardens', copies[0]));
        // On the instructions page the world stands still: the copy holds the same stems.
        Buffer.compare(copy.subarray(20), saved.subarray(20)) === 0 ||
            fail(`the desktop's copy differs from the browser's file (${copy.length} and ${saved.length} bytes)`);
        Buffer.compare(readFileSync(given), saved) === 0 || fail('the desktop game wrote to the file it was given');

        behaviour('carrying a garden: a garden made by the desktop\'s code continues in the browser');
        const grown = join(keepDir, 'desktop-grown.garden');
        const tool = spawnSync(join(desktopBuild, 'tests', 'vizidev_garden_tool'), ['grow', grown, '300', '7'], { encoding: 'utf8' });
        tool.status === 0 || fail(`vizidev_garden_tool grow failed: ${tool.stderr}`);
        carried = readFileSync(grown);
    }
    return carried;
}

async function openGardenFile(page, carried) {
    behaviour('carrying a garden: a garden file opened in the browser goes on as a new garden, stems unchanged');
    await page.goto(address);
    await waitForTitle(page);
    const known = (await gardens(page)).map((g) => g.name);
    const file = join(keepDir, 'opened.garden');
    writeFileSync(file, carried);
    await page.clickElement('#more');
    await page.chooseFile('#open-garden', '#garden-file', file);
    let fresh = null;
    await poll('the opened garden was not kept as a new garden', async () => {
        const now = await gardens(page);
        fresh = now.find((g) => !known.includes(g.name));
        report.seen = now.map((g) => g.name).join(', ');
        return !!fresh;
    });
    Buffer.compare(Buffer.from(fresh.bytes).subarray(20), carried.subarray(20)) === 0 ||
        fail('the kept garden\'s stems differ from the file\'s');

    behaviour('a damaged garden file dropped on the page is named with what is wrong, and nothing changes');
    await page.goto(address);
    await waitForTitle(page);
    const before = JSON.stringify(await gardens(page));
    const damaged = Array.from(carried);
    damaged[damaged.length - 3] ^= 0x55;
    await page.run((bytes) => {
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array(bytes)], 'damaged.garden'));
        const screen = document.getElementById('screen');
        for (const type of ['dragover', 'drop']) {
            screen.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
        }
    }, damaged);
    await poll('the page does not name the damaged file', async () => {
        report.seen = await visibleText(page, 'notice');
        return report.seen && report.seen.includes('damaged.garden') && /checksum|damaged/.test(report.seen);
    }, 5000);
    // WebKitGTK's console reaches the test a moment after the page shows it.
    await poll('no console line for the damaged file', async () =>
        consoleLines.some((l) => l.includes('Cannot open the garden file damaged.garden')), 5000);
    await sleep(500);
    JSON.stringify(await gardens(page)) === before || fail('the gardens changed');
    showsSky(await canvasShot(page)) || fail('the title page no longer shows');
}

// A browser that does not promise to keep the page's storage (persist()
// refused, or missing as in WebKitGTK): the next title page says so, once.
async function gardensMayGo() {
    behaviour('where the browser does not promise to keep the gardens, the title page says once that they may go after a week away');
    const page = await openPage();
    await page.goto(address);
    await waitForTitle(page);
    if (chromium) {
        // Chromium grants or refuses by its own measure of the site: refused here.
        await page.run(() => {
            navigator.storage.persist = () => Promise.resolve(false);
        });
    }
    (await visibleText(page, 'notice')) === null || fail(`a notice before any garden: ${await visibleText(page, 'notice')}`);
    await startPlaying(page);
    await page.run(() => Module._vizidevPageHidden());  // the first save
    await poll('the refusal was not noted', () => page.run(() => localStorage.getItem('vizidev-storage-refused') === '1'), 10000);
    await page.reload();
    await waitForTitle(page);
    await poll('the title page does not say the gardens may go', async () => {
        report.seen = await visibleText(page, 'notice');
        return report.seen && /week/.test(report.seen) && /Save garden/.test(report.seen) && /home screen/.test(report.seen);
    }, 10000);
    console.log(`   ${report.seen}`);
    await page.reload();
    await waitForTitle(page);
    await sleep(1000); // the line must not come back: there is nothing to wait for
    const again = await visibleText(page, 'notice');
    again === null || !/week/.test(again) || fail('the line came back on the next visit');
    await page.close();
}

// Firefox with no sound server keeps its output suspended for ever: the page
// says so once, after the first click, and play goes on. Elsewhere the
// music starts and nothing is said.
async function soundOutput() {
    const silent = engine === 'firefox';
    behaviour(silent ? 'with no sound output, the page says so once after the first click, and play goes on'
        : 'the sound output starts with the first click, and the page says nothing of it');
    const page = await openPage();
    const linesBefore = consoleLines.length;
    await page.goto(address);
    await waitForTitle(page);
    await clickCanvas(page, 400, 400);
    if (silent) {
        await poll('the page does not say there is no sound', async () => {
            report.seen = await visibleText(page, 'notice');
            return report.seen && /No sound/.test(report.seen);
        }, 15000);
        console.log(`   ${report.seen}`);
        await clickCanvas(page, 400, 400);
        await bud(page, 3);
        (await screenOf(page)) === 'playing' || fail('play did not go on');
        await sleep(5000); // nothing more must be said: there is nothing to wait for
        const said = consoleLines.slice(linesBefore).filter((l) => /No sound/.test(l)).length;
        said === 1 || fail(`the console says it ${said} times`);
    } else {
        await poll('the output did not start', () => page.run(() => Module.audioOutput.context &&
            Module.audioOutput.context.state === 'running'), 10000);
        await sleep(5000); // no line must come: there is nothing to wait for
        const said = await visibleText(page, 'notice');
        said === null || !/No sound/.test(said) || fail(`the page says: ${said}`);
    }
    await page.close();
}

// Persistent storage, a full quota and c before the gardens are read
// (Chromium: the quota is cut through the DevTools protocol).
async function storage() {
    behaviour('the first save asks the browser to keep the gardens (persistent storage), and only the first');
    const game = await openPage();
    await game.raw.evaluateOnNewDocument(() => {
        window.vizidevPersistAsked = 0;
        if (!navigator.storage || !navigator.storage.persist) return;
        const ask = navigator.storage.persist.bind(navigator.storage);
        navigator.storage.persist = () => {
            window.vizidevPersistAsked += 1;
            return ask();
        };
    });
    const asked = () => game.run(() => window.vizidevPersistAsked);
    await game.goto(address);
    await waitForTitle(game);
    await startPlaying(game);
    (await asked()) === 0 || fail('persistent storage was asked for before any save');
    const firstSave = Date.now();
    await game.run(() => Module._vizidevPageHidden());  // saves, as a hidden page does
    await poll('persistent storage was not asked for at the first save', async () => {
        report.seen = `asked ${await asked()} times`;
        return (await asked()) === 1;
    }, 5000);
    await sleep(1000);
    await game.run(() => Module._vizidevPageHidden());
    await sleep(500);
    (await asked()) === 1 || fail(`persistent storage asked for ${await asked()} times after two saves`);

    // The browser checks a store against the quota at most every 30
    // seconds and answers from what it found in between: the quota is
    // cut at once, and the refused save comes 31 s after the first.
    const origin = new URL(address).origin;
    await game.session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });

    behaviour('c pressed before the stored gardens are read continues the garden once they are');
    // Another tab holds the gardens' database in a long write, which the
    // game's read waits for.
    const holder = await openPage({ sameAs: game });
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
    await game.raw.bringToFront();
    await game.reload();
    await waitForTitle(game);
    const read = () => game.run(() => !!(Module.gardens && Module.gardens.mounted));
    (await read()) && fail('the gardens were read while another tab held them: the check proves nothing');
    await game.keyboard.press('c');
    await sleep(1000);
    (await screenOf(game)) === 'title' || fail(`c acted before the gardens were read: the screen is ${await screenOf(game)}`);
    await holder.run(() => { window.releaseGardens = true; });
    await poll('c pressed before the gardens were read did nothing once they were', async () => {
        report.seen = `the screen is ${await screenOf(game)}, the gardens ${(await read()) ? '' : 'not '}read`;
        return (await screenOf(game)) === 'instructions';
    }, 10000);

    behaviour('a save that the browser refuses for lack of space says so on the console; play goes on and the last save stays');
    await clickCanvas(game, 400, 400);  // the instructions page, then play
    await sleep(500);
    await sleep(Math.max(0, firstSave + 31000 - Date.now()));
    // The last save: the page's, as it reloaded.
    const saved = await gardens(game);
    saved.length === 1 || fail(`${saved.length} gardens kept: ${saved.map((g) => `${g.name} (${g.bytes.length} bytes)`).join(', ')}`);
    await bud(game, 4);  // so that the save differs
    const linesBefore = consoleLines.length;
    await game.run(() => Module._vizidevPageHidden());
    const refusal = /^log: Cannot save the garden \/gardens\/[^ ]+\.garden: no space is left for it in the browser's storage \(QuotaExceededError\); its last save stays as it was\.$/;
    await poll('no console line for the refused save', () => {
        report.seen = consoleLines.slice(linesBefore).join(' | ');
        return consoleLines.slice(linesBefore).some((l) => refusal.test(l.trim().replace(/^log: \s*/, 'log: ')));
    }, 10000);
    const first = await canvasShot(game);
    await sleep(1500);
    const later = await canvasShot(game);
    Buffer.compare(first.data, later.data) !== 0 || fail('the game stopped after the refused save');
    const kept = await gardens(game);
    kept.length === 1 && kept[0].name === saved[0].name &&
        Buffer.compare(Buffer.from(kept[0].bytes), Buffer.from(saved[0].bytes)) === 0 ||
        fail('the last save did not stay as it was');
    await game.session.send('Storage.overrideQuotaForOrigin', { origin });
    await game.run(() => Module._vizidevPageHidden());
    await poll('with space again, the next save was not kept', async () => {
        const now = await gardens(game);
        return now.length === 1 && Buffer.compare(Buffer.from(now[0].bytes), Buffer.from(saved[0].bytes)) !== 0;
    }, 10000);
    await holder.raw.close();
    await game.close();
}

// Two tabs of one browser play at once (Chromium: a tab in the background
// draws no frames, so each is brought to the front in turn).
async function twoTabs() {
    behaviour('two tabs play at once, both from the title page and both continuing the same garden, and every garden left behind loads');
    const a = await openPage();
    const b = await openPage({ sameAs: a });
    await Promise.all([a.goto(address), b.goto(address)]);
    await Promise.all([waitForTitle(a), waitForTitle(b)]);
    const play = async (tab) => {
        await tab.raw.bringToFront();
        await clickCanvas(tab, 400, 400);
        await sleep(1500);
        await tab.run(() => Module._vizidevPageHidden());
        await sleep(500);
    };
    for (const tab of [a, b]) {
        await tab.raw.bringToFront();
        await clickCanvas(tab, 400, 400);
    }
    await play(a);
    await play(b);
    // Then both continue the last garden with c.
    await Promise.all([a.reload(), b.reload()]);
    await Promise.all([waitForTitle(a), waitForTitle(b)]);
    await sleep(500);
    await Promise.all([a.keyboard.press('c'), b.keyboard.press('c')]);
    await sleep(800);
    await play(a);
    await play(b);
    await b.raw.close();
    const c = await openPage({ sameAs: a });
    await a.raw.close();
    await c.goto(address);
    await waitForTitle(c);
    const left = await gardens(c);
    console.log(`   gardens left: ${left.map((g) => `${g.name} (${g.bytes.length} bytes)`).join(', ')}`);
    left.length >= 3 || fail(`${left.length} gardens left, not the two new ones and the continued copy`);
    if (desktopBuild) {
        const folder = join(keepDir, 'two-tabs');
        mkdirSync(folder, { recursive: true });
        for (const g of left) writeFileSync(join(folder, g.name), Buffer.from(g.bytes));
        const check = spawnSync(join(desktopBuild, 'tests', 'vizidev_garden_tool'),
            ['check', ...left.map((g) => join(folder, g.name))], { encoding: 'utf8' });
        check.status === 0 || fail(`a garden does not load: ${check.stdout}${check.stderr}`);
    }
    await a.close();
}

let failed = false;
try {
    if (chromium) await install();
    const broken = chromium ? ['vizidev.js', 'vizidev.wasm', 'vizidev.data'].flatMap((f) => [[f, '404'], [f, 'cut']])
        : [['vizidev.wasm', '404'], ['vizidev.data', 'cut']];
    for (const [file, how] of broken) await failedDownload(file, how);
    if (chromium) await musicFails();

    let page;
    if (browser.can.serviceWorker === false) {
        console.log(`(${browser.name} keeps no service worker for a page driven by its WebDriver: the offline reload is not played in it)`);
        page = await openPage();
        await page.goto(address);
        await waitForTitle(page);
    } else {
        page = await offline();
    }
    if (chromium) {
        const played = page;
        await played.raw.close();
        page = await updates(played);
    }
    const carried = await carryGardens(page);
    await openGardenFile(page, carried);
    await page.close();

    await gardensMayGo();
    await soundOutput();
    if (chromium) {
        await storage();
        await twoTabs();
    }
    console.log(`PASS: ${browser.version}: ` + (chromium ? 'installable (an iPhone\'s icon and tags too), ' : '') +
        'failed downloads with Try again, ' + (chromium ? 'the music late, ' : '') +
        (browser.can.serviceWorker === false ? '' : 'offline, ') + (chromium ? 'updates, ' : '') +
        'gardens saved to a file and opened, a damaged file refused, the line that gardens may go, ' +
        (engine === 'firefox' ? 'the line that there is no sound' : 'the sound output started') +
        (chromium ? ', persistent storage, a full quota, c before the gardens are read, two tabs' : ''));
} catch (e) {
    failed = true;
    console.error(e instanceof Failure ? e.message : `FAIL: ${report.engine}: ${report.behaviour}: ${e.stack}`);
    writeFileSync(join(keepDir, 'console.txt'), consoleLines.join('\n'));
    console.error(`the page's console is in ${join(keepDir, 'console.txt')}`);
}
await browser.close();
proxy.close();
await closeAll();
process.exit(failed ? 1 : 0);
