// The web build played as a player plays it, in Chromium, Firefox or WebKit
// (--engine; tests/web/harness.mjs drives each), through the browser's own
// mouse and key events, and checked on screenshots of the canvas and in the
// page: the desktop game's console lines, the two pages, the plant growing,
// budding and being cut, the selector ring, the keys, zoom and edge
// scrolling, photos (downloaded, or handed to the share sheet where the
// browser can share files), the music held back until the first click and
// looping after it, Mute and a hidden page's pause, the garden kept across
// reloads (also one a moment after a bud or a cut), and a page with no
// errors, GL errors included. Then, where the engine's driver sends real
// touches (Chromium and Firefox; WebKitGTK's arrive as a mouse's), the same
// page on two emulated phones and a tablet, played with fingers.
//
// In Chromium, sound is allowed without a click
// (--autoplay-policy=no-user-gesture-required), so that only the game's own
// wait for the first click keeps the music back; Firefox and WebKit keep
// their own rule, that a page is silent until the player has done something
// on it. Everything read from the page goes without a user gesture.
//
// Usage: node browser_end_to_end_test.mjs [--engine=chromium|firefox|webkit] WEB_DIR SOURCE_DIR KEEP_DIR
//   WEB_DIR     the web build's output folder (build-web/web)
//   SOURCE_DIR  the project's root (res/, web/serve.mjs and web/node_modules)
//   KEEP_DIR    where a failing run leaves its screenshots and console output,
//               and a passing one too when VIZIDEV_KEEP_PICTURES is set
// CHROMIUM and FIREFOX in the environment name the browsers (default
// /usr/bin/chromium, /usr/bin/firefox-esr).
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import {
    H, PNG, W, behaviour, blackShare, boxWhere, closeAll, dark, deadlineMs, diff, fail, Failure, glErrorLines, heldView,
    isBlack, isDark, launch, match, pageAt, parseArguments, pixel, poll, reference, report, serve, showsPage, sleep,
    sourceDir, tgaSize, toCanvasPixels, withoutOverlays,
} from './harness.mjs';

const { engine, paths: [webDir, , keepDir] } = parseArguments();
if (!webDir || !keepDir) {
    console.error('usage: browser_end_to_end_test.mjs [--engine=NAME] WEB_DIR SOURCE_DIR KEEP_DIR');
    process.exit(2);
}
rmSync(keepDir, { recursive: true, force: true });
mkdirSync(keepDir, { recursive: true });

// ---------------------------------------------------------------------------
// The browser, the page, and reading the page without a user gesture.

// Photos are downloads: the browser puts them in a folder of the test's.
const downloadDir = join(keepDir, 'downloads');

let browser;
let page;
let canvasAt = { x: 0, y: 0 };
let servedAt = '';
let shotCount = 0;
const consoleAll = [];

// The game's console lines (console.log), in order.
const logLines = () => page.consoleLines.filter((line) => line.startsWith('log: ')).map((line) => line.slice(5));

async function peek(expression) {
    try {
        return await page.peek(expression);
    } catch (e) {
        fail(`the page could not answer ${expression}: ${e.message}`);
    }
}

async function shot(name) {
    const buffer = await withoutOverlays(engine, page, () => page.screenshot({ x: canvasAt.x, y: canvasAt.y, width: W, height: H }));
    shotCount += 1;
    writeFileSync(join(keepDir, `${name}.png`), buffer);
    const img = PNG.sync.read(buffer);
    if (img.width !== W || img.height !== H) {
        fail(`a screenshot of the canvas is ${img.width}x${img.height}`);
    }
    return img;
}

const mouse = {
    move: (x, y) => page.mouse.move(canvasAt.x + x, canvasAt.y + y),
    down: (button = 'left') => page.mouse.down(button),
    up: (button = 'left') => page.mouse.up(button),
    click: async (x, y) => {
        await mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.up();
    },
};

// The right button pressed at the root's base and moved up its stalk: a
// cut there, the button still held.
async function cutAtRoot() {
    await mouse.move(400, 646);
    await mouse.down('right');
    await mouse.move(401, 645);
    await mouse.move(400, 644);
}

// What the tap on the audio output reads now: the context's state, clock
// and whether it is muted, and the loudness (root mean square, full scale 1)
// of its latest 2048 samples.
const audioProbe = `(() => {
    const out = typeof Module === 'object' && Module.audioOutput;
    if (!out) return { published: false };
    const context = out.context;
    let rms = 0;
    if (out.tap) {
        const data = new Float32Array(out.tap.fftSize);
        out.tap.getFloatTimeDomainData(data);
        rms = Math.sqrt(data.reduce((sum, v) => sum + v * v, 0) / data.length);
    }
    const sounding = out.stream(out.sounding);
    return { published: true, state: context ? context.state : 'not made', rms,
             time: context ? context.currentTime : 0, muted: out.muted,
             looping: !!(sounding && sounding.node && sounding.node.loop) };
})()`;

const audioNow = () => peek(audioProbe);

// What assistive technology is offered, checked by axe-core on the page as it
// shows, and what the polite status says then: every violation fails, named
// with its first elements; the status must match said; the help speaks of
// the keys and of a mouse or a finger (words), as the device has.
const axeSource = readFileSync(createRequire(join(sourceDir, 'web', 'package.json')).resolve('axe-core/axe.min.js'), 'utf8');
async function checkAccessible(ask, where, said, words = 'Mouse:') {
    const answer = await ask(`(async () => {
        if (!window.axe) (0, eval)(${JSON.stringify(axeSource)});
        const result = await axe.run(document, { resultTypes: ['violations'] });
        return {
            violations: result.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
                nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' ')) })),
            status: document.getElementById('game-status').textContent,
            name: document.getElementById('canvas').getAttribute('aria-label'),
            h1: [...document.querySelectorAll('h1')].map((h) => h.textContent),
            help: [...document.querySelectorAll('#help p')].filter((p) => getComputedStyle(p).display !== 'none')
                .map((p) => p.querySelector('b') ? p.querySelector('b').textContent : ''),
        };
    })()`);
    const { violations, status, name, h1, help } = answer;
    help.includes(words) && help.includes('Keys:') && help.length === 3 ||
        fail(`on the ${where} the help's paragraphs begin ${JSON.stringify(help)}, not with ${words} and Keys:`);
    violations.length === 0 || fail(`axe-core finds on the ${where}: ` +
        violations.map((v) => `${v.id} (${v.impact}: ${v.help}) at ${v.nodes.join(', ')}`).join('; '));
    said.test(status) || fail(`on the ${where} the status says ${JSON.stringify(status)}`);
    h1.length === 1 || fail(`the page has ${h1.length} level-one headings: ${JSON.stringify(h1)}`);
    console.log(`${where}: no violation; the status says ${JSON.stringify(status)}, the canvas is named ${JSON.stringify(name)}`);
}

// The game's frames one at a time, on a clock of the test's own: the page's
// Date.now, the game's clock, holds still between frames, and each frame
// the game asks for waits for stepper.frame(ms), which moves the clock on by
// ms, draws the frame and may keep its pixels by name. A fall or a fade
// lasts under a second: a busy machine's slow frames and screenshots would
// miss it, or see it at any moment of its course.
const frameStepper = `(() => {
    if (window.stepper) return;
    const realNow = Date.now;
    let now = realNow.call(Date);
    Date.now = () => now;
    const raf = window.requestAnimationFrame;
    let asked = [];
    window.requestAnimationFrame = (callback) => asked.push(callback);
    const gl = Module.ctx;
    const w = gl.drawingBufferWidth;
    const h = gl.drawingBufferHeight;
    const kept = {};
    window.stepper = {
        async frame(ms, name) {
            for (let waited = 0; asked.length === 0; waited += 5) {
                if (waited > 5000) throw new Error('the game asked for no frame in 5 s');
                await new Promise((done) => setTimeout(done, 5));
            }
            now += ms;
            const callbacks = asked;
            asked = [];
            for (const callback of callbacks) callback(performance.now());
            if (name) {
                kept[name] = new Uint8Array(w * h * 4);
                gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, kept[name]);
            }
            return Module.audioOutput.samplesStarted || 0;
        },
        // What a cut took, as the pixels where frame at differs from frame
        // gone (the pieces have left it), against those where frame cut
        // does (the pieces where they stood): how many, how many of at's
        // lie more than 3 pixels from any of cut's, and the top row of each. The root left standing, its growth, sway and
        // ring, are kept out by a margin of 40 pixels around its dark pixels
        // in frame gone.
        compare(cut, at, gone) {
            const [C, A, G] = [kept[cut], kept[at], kept[gone]];
            let [left, right, top, bottom] = [w, -1, h, -1];
            for (let y = 0; y < h; ++y) {
                for (let x = 0; x < w; ++x) {
                    const i = (y * w + x) * 4;
                    if (G[i] <= 64 && G[i + 1] <= 64 && G[i + 2] <= 64) {
                        left = Math.min(left, x); right = Math.max(right, x);
                        top = Math.min(top, y); bottom = Math.max(bottom, y);
                    }
                }
            }
            const counted = (x, y) => right < 0 || x < left - 40 || x > right + 40 || y < top - 40 || y > bottom + 40;
            const differs = (X, i) => Math.abs(X[i] - G[i]) > 32 || Math.abs(X[i + 1] - G[i + 1]) > 32 ||
                Math.abs(X[i + 2] - G[i + 2]) > 32;
            const near = new Uint8Array(w * h);
            const result = { cut: 0, at: 0, away: 0, cutTop: h, atTop: h };
            for (let y = 0; y < h; ++y) {
                for (let x = 0; x < w; ++x) {
                    if (!counted(x, y) || !differs(C, (y * w + x) * 4)) continue;
                    result.cut += 1;
                    result.cutTop = Math.min(result.cutTop, h - 1 - y);
                    for (let v = Math.max(0, y - 3); v <= Math.min(h - 1, y + 3); ++v) {
                        near.fill(1, v * w + Math.max(0, x - 3), v * w + Math.min(w - 1, x + 3) + 1);
                    }
                }
            }
            for (let y = 0; y < h; ++y) {
                for (let x = 0; x < w; ++x) {
                    if (!counted(x, y) || !differs(A, (y * w + x) * 4)) continue;
                    result.at += 1;
                    result.atTop = Math.min(result.atTop, h - 1 - y);
                    if (!near[y * w + x]) result.away += 1;
                }
            }
            return result;
        },
        stop() {
            Date.now = realNow;
            window.requestAnimationFrame = raf;
            for (const callback of asked) raf.call(window, callback);
            delete window.stepper;
        },
    };
})()`;

// What a hidden page, another tab or a locked phone, looks like to the page.
const setHidden = (target, hidden) => target.run((hidden) => {
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

// ---------------------------------------------------------------------------
// The view as the game keeps it, to say where the root's stalk should be.

const view = { cx: 0, cy: 10, h: 10 };
// The view held in the world as the game holds it on the square canvas.
function clampView() {
    const { cx, cy } = heldView(view, 1, 1);
    Object.assign(view, { cx, cy });
}
const col = (x) => 400 + ((x - view.cx) * 400) / view.h;
const row = (y) => 400 - ((y - view.cy) * 400) / view.h;
const slack = () => 2 + 10 / view.h;

// The view comes to rest after a scroll: column(name), where the root stands
// in a shot of that name, reads the same twice in a row within 5 s of its
// first read (and settled holds of it), then stays there over three more reads pauseMs
// apart, for there is nothing to wait for. Resolves to that column. message
// and movedOn(from, to) are the failures' texts; seen(now, last) what a
// failed wait saw.
async function comesToRest(column, [settlingName, stillName], { message, seen, movedOn, pauseMs,
    settled = () => true }) {
    // The first read before the time runs: on a busy machine one shot of a
    // phone's canvas can take longer than the wait, which then ended with
    // nothing to compare it with.
    let last = await column(settlingName);
    await poll(message, async () => {
        const now = await column(settlingName);
        report.seen = seen(now, last);
        const done = now === last && settled(now);
        last = now;
        return done;
    }, 5000);
    for (let i = 0; i < 3; ++i) {
        await sleep(pauseMs);
        const now = await column(stillName);
        now === last || fail(movedOn(last, now));
    }
    return last;
}

// ---------------------------------------------------------------------------

// The downloaded photos, finished.
const downloadedPhotos = () => page.downloads().filter((name) => /^vizidev-.*\.png$/.test(name));

// The photo's text chunks, keyword and text.
function pngTexts(bytes) {
    const texts = [];
    for (let at = 8; at + 12 <= bytes.length;) {
        const length = bytes.readUInt32BE(at);
        if (bytes.toString('latin1', at + 4, at + 8) === 'tEXt') {
            texts.push(bytes.toString('latin1', at + 8, at + 8 + length).replace('\0', ': '));
        }
        at += 12 + length;
    }
    return texts;
}

// p and the Photo button download a photo of the view, without the ring, at
// twice the canvas's size. The plant is the root alone, standing still.
async function photos() {
    behaviour('p downloads a photo of the view, 1600 by 1600, named by its time');
    const window = await shot('before-photo');
    await page.keyboard.press('p');
    let names = [];
    await poll('no photo was downloaded', async () => {
        names = downloadedPhotos();
        report.seen = `downloads: ${page.downloads().join(', ') || 'none'}`;
        return names.length === 1;
    });
    /^vizidev-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ\.png$/.test(names[0]) || fail(`the photo is named ${names[0]}`);
    await poll('no console line for the photo', async () => logLines().some((line) => line === `Saved a photo as ${names[0]}`));
    const bytes = readFileSync(join(downloadDir, names[0]));
    const photo = PNG.sync.read(bytes);
    photo.width === 1600 && photo.height === 1600 || fail(`the photo is ${photo.width}x${photo.height}`);
    const texts = pngTexts(bytes);
    texts.includes('Description: A plant of 1 stem, grown in The Vizidev') ||
        fail(`the photo's text chunks: ${texts.join(' | ') || 'none'}`);

    behaviour('the photo, halved, is the canvas without the ring');
    const halved = { width: W, height: H, data: Buffer.alloc(W * H * 4) };
    for (let y = 0; y < H; ++y) {
        for (let x = 0; x < W; ++x) {
            for (let c = 0; c < 4; ++c) {
                let sum = 0;
                for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
                    sum += photo.data[((2 * y + dy) * 1600 + 2 * x + dx) * 4 + c];
                }
                halved.data[(y * W + x) * 4 + c] = Math.round(sum / 4);
            }
        }
    }
    const apart = diff(halved, window);
    console.log(`the photo, halved, differs from the canvas in ${apart.count} pixels`);
    apart.count <= 0.005 * W * H || fail(`${apart.count} pixels differ, in (${apart.left}, ${apart.top})-(${apart.right}, ${apart.bottom})`);
    const after = await shot('after-photo');
    diff(after, window).count === 0 || fail('the canvas changed with the photo');

    behaviour('the Photo button does what p does, and names its key');
    const tooltip = await peek("document.getElementById('photo').title");
    /\(p\)/.test(tooltip) || fail(`the button's tooltip is "${tooltip}"`);
    await page.clickElement('#photo');
    await poll('the button downloaded no photo', async () => {
        report.seen = `downloads: ${page.downloads().join(', ')}`;
        return downloadedPhotos().length === 2;
    });
    await mouse.move(400, 400);

    behaviour('where the browser can share files, Photo hands the PNG to the share sheet and downloads nothing');
    // The share sheet stubbed, recording what it was given, as a phone's
    // browser says it can share files.
    await page.run(() => {
        window.sharedFiles = [];
        const can = (data) => !!(data && data.files && data.files.every((f) => f instanceof File));
        Object.defineProperty(navigator, 'canShare', { value: can, configurable: true });
        Object.defineProperty(navigator, 'share', {
            configurable: true,
            value: async (data) => {
                for (const file of data.files) {
                    const bytes = new Uint8Array(await file.arrayBuffer());
                    let hex = '';
                    for (let i = 0; i < 33; ++i) hex += bytes[i].toString(16).padStart(2, '0');
                    window.sharedFiles.push({ name: file.name, type: file.type, size: bytes.length, head: hex });
                }
            },
        });
    });
    const downloadsBefore = downloadedPhotos().length;
    await page.clickElement('#photo');
    let shared = [];
    await poll('nothing was handed to the share sheet', async () => {
        shared = await peek('window.sharedFiles');
        report.seen = `shared: ${JSON.stringify(shared)}; downloads: ${page.downloads().join(', ')}`;
        return shared.length > 0;
    });
    shared.length === 1 || fail(`the share sheet was given ${shared.length} files`);
    const [file] = shared;
    /^vizidev-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ\.png$/.test(file.name) && file.type === 'image/png' ||
        fail(`the share sheet was given ${file.name} of type ${file.type}`);
    // The PNG's signature, then its header: 1600 by 1600.
    file.head.startsWith('89504e470d0a1a0a') && file.head.slice(32, 48) === '0000064000000640' ||
        fail(`what was shared does not start as a PNG of 1600 by 1600: ${file.head}`);
    await sleep(1000); // no download must follow: there is nothing to wait for
    downloadedPhotos().length === downloadsBefore || fail('the photo was downloaded as well as shared');
    await page.run(() => {
        delete navigator.canShare;
        delete navigator.share;
    });
}

// The garden being played, as the bytes of a garden file, in hexadecimal.
const gardenHex = `(() => {
    const at = Module._malloc(4);
    const bytes = Module._vizidevGardenFile(at);
    const size = Module.HEAP32[at >> 2];
    Module._free(at);
    let hex = '';
    for (let i = 0; i < size; ++i) hex += Module.HEAPU8[bytes + i].toString(16).padStart(2, '0');
    return hex;
})()`;
const stemsOf = (hex) => (hex.length / 2 - 20) / 48;

// A bud or a cut, then the page reloaded a moment later, as a player reloads
// by accident or closes the tab: Continue (c, or the page's button) brings
// back the garden exactly as it was when the page went. What it was is read as the page goes: a
// listener after the game's own, on the same pagehide, keeps it in the tab's
// session storage, which a reload keeps.
async function keptOnLeaving() {
    for (const [change, ms] of [['bud', 500], ['cut', 500], ['bud', 2000], ['cut', 2000]]) {
        behaviour(`the page reloaded ${ms / 1000} s after a ${change}: Continue brings back the garden exactly as the page left it`);
        if (change === 'bud') {
            await mouse.click(400, 625);
        } else {
            await cutAtRoot();
            await mouse.up('right');
        }
        await sleep(ms);
        await page.run((probe) => {
            window.addEventListener('pagehide', () => sessionStorage.setItem('vizidev-test-left', (0, eval)(probe)));
        }, gardenHex);
        await page.reload();
        const left = await peek("sessionStorage.getItem('vizidev-test-left') || ''");
        left.length > 0 || fail('the page kept no garden of its own to compare');
        const stems = stemsOf(left);
        console.log(`the garden as the page left it: ${stems} stems`);
        (change === 'cut' ? stems === 1 : stems > 1) ||
            fail(`the ${change} did not take: the garden held ${stems} stems as the page left it`);
        await poll('the reloaded page does not show the title image', async () => showsPage(await shot('left-title'), 'titlescreen.tga'));
        if (ms === 500) {
            await page.keyboard.press('c');
        } else {
            // The page's Continue button, once the gardens are read.
            await poll('the title page offers no Continue button', () => peek("!document.getElementById('continue').hidden"));
            await page.clickElement('#continue');
        }
        await poll('c did not turn to the instructions page', async () => showsPage(await shot('left-instructions'), 'instructions.tga'));
        // The instructions page stands still: the garden is as it came back.
        const back = await peek(gardenHex);
        back === left || fail(`the garden came back with ${stemsOf(back)} stems and differs from the ${stems} it held`);
        await mouse.click(400, 400);
    }
}

// Mute and the music, on every engine: the button silences the output and
// brings it back, and a hidden page holds the music where it is.
async function muteAndHiddenPage() {
    behaviour('the Mute button silences the output, and a second press brings the music back');
    await page.clickElement('#mute');
    await poll('Mute did not silence the output', async () => {
        const a = await audioNow();
        report.seen = `the output is ${a.state}, loudness ${a.rms.toFixed(4)}, muted ${a.muted}`;
        return a.muted && a.rms === 0;
    });
    await page.clickElement('#mute');
    await poll('unmuting did not bring the music back', async () => {
        const a = await audioNow();
        report.seen = `the output is ${a.state}, loudness ${a.rms.toFixed(4)}`;
        return a.state === 'running' && a.rms > 0.01;
    });

    behaviour('a hidden page pauses the music, and a shown page resumes it');
    await setHidden(page, true);
    await poll('the music plays on while the page is hidden', async () => {
        const a = await audioNow();
        report.seen = `the output is ${a.state}`;
        return a.state === 'suspended';
    });
    const pausedAt = (await audioNow()).time;
    await sleep(300); // the music must stay where it is: there is nothing to wait for
    (await audioNow()).time === pausedAt || fail('the music went on while the page was hidden');
    await setHidden(page, false);
    await poll('the music did not go on when the page showed again', async () => {
        const a = await audioNow();
        report.seen = `the output is ${a.state}, loudness ${a.rms.toFixed(4)}, at ${a.time.toFixed(2)} s`;
        return a.state === 'running' && a.rms > 0.01 && a.time > pausedAt;
    });
}

async function play() {
    behaviour(`the page is served on 127.0.0.1 and opens in ${browser.name}`);
    const url = await serve(webDir);
    servedAt = url;
    // A window whose play area, beside the bar of controls, is 800 by 800.
    page = await browser.newPage({ width: 856, height: 800 });
    await page.goto(url);
    console.log(`served at ${url}`);
    // Where the page's own handlers left each right-button menu: after the
    // canvas's listeners, a listener on the window sees whether one kept it shut.
    await page.run(() => {
        window.contextMenusSeen = [];
        window.addEventListener('contextmenu', (event) => {
            window.contextMenusSeen.push({ onCanvas: event.target.id === 'canvas', kept: event.defaultPrevented });
        });
    });

    behaviour('the page is titled "The Vizidev", with an 800 by 800 canvas');
    const title = await page.title();
    title === 'The Vizidev' || fail(`the title is "${title}"`);
    const box = await peek(`(() => { const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height }; })()`);
    box.w === W && box.h === H && box.pw === W && box.ph === H ||
        fail(`the canvas is ${box.w}x${box.h} on the page, ${box.pw}x${box.ph} pixels`);
    canvasAt = { x: box.x, y: box.y };

    // ------------------------------------------------------------------------
    behaviour('the console shows the six texture lines in start-up order, then the sound line');
    const expected = [''];
    for (const name of ['background2', 'titlescreen', 'instructions', 'selector', 'vizidevStalk_green', 'circle_black']) {
        expected.push(`Loading texture ./res/images/${name}.tga...${tgaSize(`${name}.tga`)}:4`);
    }
    expected.push('Loading sounds...done.');
    await poll('start-up did not finish', () => {
        report.seen = `console: ${JSON.stringify(logLines())}`;
        return logLines().length >= expected.length;
    });
    JSON.stringify(logLines()) === JSON.stringify(expected) ||
        fail(`the lines differ; expected ${JSON.stringify(expected)}, got ${JSON.stringify(logLines())}`);

    behaviour('the title page fills the canvas, with nothing of the plant');
    const shows = (name, image) => async () => showsPage(await shot(name), image);
    await poll('the canvas does not show the title image', shows('title', 'titlescreen.tga'));
    behaviour('the title page: nothing that axe-core finds, one level-one heading, and a status that names the page');
    await checkAccessible(peek, 'title page', /title page\. Click or press Enter to begin/);

    // ------------------------------------------------------------------------
    behaviour('before any click no music plays: the output is not running and the tap reads silence');
    for (let i = 0; i < 5; ++i) {
        const audio = await audioNow();
        audio.published || fail('the page publishes no audio output (Module.audioOutput)');
        audio.state !== 'running' && audio.rms === 0 ||
            fail(`music started before the first click: the output is ${audio.state}, loudness ${audio.rms}`);
        await sleep(200); // silence is checked over a second: there is nothing to wait for
    }

    // ------------------------------------------------------------------------
    behaviour("a click turns to the instructions page");
    // Movement on the pages already marks a stem; the press does not reach the plant.
    await mouse.click(400, 400);
    await poll('the canvas does not show the instructions image', shows('instructions', 'instructions.tga'));
    behaviour('the instructions page: nothing that axe-core finds, and a status that names it');
    await checkAccessible(peek, 'instructions page', /^How to play\. Click or press Enter to start\.$/);

    behaviour("after the title page's click the music plays: the output runs and the tap reads sound");
    await poll('no music after the first click', async () => {
        const audio = await audioNow();
        report.seen = `the output is ${audio.state}, loudness ${audio.rms?.toFixed(4)}`;
        return audio.state === 'running' && audio.rms > 0.01;
    });
    console.log(`music: ${report.seen}`);

    behaviour('the music loops');
    const looping = await audioNow();
    looping.looping || fail('the sounding stream is not set to loop');

    // ------------------------------------------------------------------------
    behaviour('a second click starts play: the backdrop fills the canvas');
    // The view at first: x from -10 to 10, y from 0 to 20 of the 32 by 32 world.
    const backdropRef = reference('background2.tga', '640x640+192+384');
    await mouse.click(400, 400);
    await poll('the canvas does not show the backdrop', async () => {
        const m = match(await shot('playing'), backdropRef);
        report.seen = `${(m.close * 100).toFixed(0)}% of the blocks match the backdrop`;
        return m.close >= 0.85;
    });

    behaviour('the playing screen: nothing that axe-core finds, and a status that gives the plant\'s size');
    await checkAccessible(peek, 'playing screen', /^Playing: [0-9]+ stems?\.$/);

    behaviour('the plant grows by itself on the playing screen');
    // The root stands at (0, 3.75): column 400, row 650. Without any input a
    // grown root stands there, at least 0.5 units (20 rows) tall with what it
    // budded and a few pixels wide. Drawn without growing it would keep its
    // first size, 1.25 units (50 columns) wide; with no time passing it would
    // stay at length 0 and show nothing. Seen late, the plant is tall, its
    // root thick on its joint, and it still moves from shot to shot.
    const sizes = [];
    let grown;
    let lastBox = '';
    const centredOnRoot = (left, right) => Math.abs((left + right + 1) / 2 - 400) <= 4;
    await poll('no grown plant at the root\'s place', async () => {
        const img = await shot('growing');
        grown = dark(img);
        const base = dark(img, 370, 636, 430, 652);
        sizes.push(grown.count);
        const boxText = `${grown.count} ${grown.left} ${grown.top} ${grown.right} ${grown.bottom}`;
        const moved = lastBox !== '' && boxText !== lastBox;
        lastBox = boxText;
        report.seen = `plant pixels ${sizes.join(' ')}; box (${grown.left}, ${grown.top})-(${grown.right}, ${grown.bottom}); ` +
            `at the base columns ${base.left}-${base.right}, rows ${base.top}-${base.bottom}`;
        if (!(base.count > 0 && base.bottom >= 647 && base.bottom <= 651 && grown.bottom - grown.top >= 18)) return false;
        if (base.right - base.left <= 24) return centredOnRoot(base.left, base.right);
        const wider = dark(img, 300, 636, 500, 652);
        return moved && grown.bottom - grown.top >= 120 && wider.left > 300 && wider.right < 499 &&
            centredOnRoot(wider.left, wider.right);
    });
    console.log(`plant pixels while it grew: ${sizes.join(' ')}`);

    // ------------------------------------------------------------------------
    behaviour('a left drag near the plant adds stems');
    const before = grown.count;
    await mouse.move(400, 630);
    await mouse.down();
    for (let step = 1; step <= 15; ++step) {
        await mouse.move(400 + (step % 3) - 1, 630 - step * 10);
    }
    let nudge = 0;
    await poll('the plant did not grow under the drag', async () => {
        const a = dark(await shot('dragged'));
        report.seen = `plant pixels ${before} before, ${a.count} after, ${a.bottom - a.top + 1} rows tall`;
        if (a.count >= before + 50 && a.bottom - a.top > 52) return true;
        nudge = 1 - nudge; // the drag goes on while the plant is short
        await mouse.move(400 + nudge, 480);
        return false;
    });
    await mouse.up();

    // ------------------------------------------------------------------------
    behaviour('a right drag from the root\'s base cuts everything away but the root, with a snip');
    let root;
    const onlyRoot = (name) => async () => {
        root = dark(await shot(name));
        report.seen = `plant pixels ${root.count} in (${root.left}, ${root.top})-(${root.right}, ${root.bottom})`;
        return root.count > 0 && root.right - root.left <= 4 && root.bottom >= 647 && root.bottom <= 651 &&
            root.bottom - root.top >= 18 && root.bottom - root.top <= 52;
    };
    const snips = () => peek('Module.audioOutput.samplesStarted || 0');
    const beforeCut = dark(await shot('before-cut')).count;
    const snipsBefore = await snips();
    await cutAtRoot();
    await poll('more than the root\'s thin stalk is left', onlyRoot('cut'));
    let cut = await shot('cut');
    const snipped = await snips();
    snipped > snipsBefore || fail('the cut played no snip');

    behaviour('the right button\'s menu never opens over the canvas');
    const menus = await peek('window.contextMenusSeen');
    const onCanvas = menus.filter((m) => m.onCanvas);
    onCanvas.length > 0 || fail('the right press raised no contextmenu event to check');
    onCanvas.every((m) => m.kept) ||
        fail(`the context menu opens over the canvas: ${onCanvas.filter((m) => !m.kept).length} of ${onCanvas.length} menus not blocked`);
    await mouse.up('right');

    const rootX = view.cx + ((root.left + root.right + 1) / 2 - 400) * view.h / 400;
    const rootTop = view.cy - (root.top - 400) * view.h / 400;
    const rootBottom = view.cy - (root.bottom + 1 - 400) * view.h / 400;
    console.log(`root stalk from y = ${rootBottom.toFixed(2)} to ${rootTop.toFixed(2)} at x = ${rootX.toFixed(2)}`);
    Math.abs(rootX) < 0.1 && rootBottom > 3.6 && rootBottom < 3.9 || fail('the root is not at (0, 3.75)');

    // ------------------------------------------------------------------------
    behaviour('u, Ctrl+Z and the Undo button each put the cut branches back; with nothing to undo the button is disabled');
    const undoButton = () => peek("(() => { const b = document.getElementById('undo'); return { hidden: b.hidden, disabled: b.disabled, title: b.title }; })()");
    const plantBack = (name) => async () => {
        const a = dark(await shot(name));
        report.seen = `plant pixels ${a.count}, ${beforeCut} before the cut`;
        return a.count >= beforeCut * 0.7;
    };
    const cutAgain = async (name) => {
        await cutAtRoot();
        await poll('more than the root\'s thin stalk is left', onlyRoot(name));
        await mouse.up('right');
    };
    for (const [how, undo] of [
        ['u', () => page.keyboard.press('u')],
        ['Ctrl+Z', async () => {
            await page.keyboard.down('Control');
            await page.keyboard.press('z');
            await page.keyboard.up('Control');
        }],
        ['the Undo button', () => page.clickElement('#undo')],
    ]) {
        if (how !== 'u') await cutAgain(`cut-before-${how}`);
        const offered = await undoButton();
        !offered.hidden && !offered.disabled && /\(u/.test(offered.title) ||
            fail(`after a cut the Undo button is ${JSON.stringify(offered)}`);
        await undo();
        await poll(`${how} did not put the cut branches back`, plantBack(`undone-by-${how}`), 5000);
        await poll('with nothing to undo the Undo button is not disabled', async () => (await undoButton()).disabled, 3000);
    }

    // ------------------------------------------------------------------------
    behaviour('a cut branch falls away below where it stood, then is gone; u puts it back');
    // Frames of the cut, at its moment, ms later and 0.3 s later, and once
    // its pieces are gone (0.85 s after it), on the test's clock.
    const watchCut = async (ms) => {
        const snipsBefore = await snips();
        await peek(frameStepper);
        try {
            await peek('window.stepper.frame(16)');
            await cutAtRoot();
            // The cut is made as its events come, between frames, which
            // stand still until the clock moves.
            let snipsNow = snipsBefore;
            for (let i = 0; i < 50 && snipsNow <= snipsBefore; ++i) {
                await sleep(100);
                snipsNow = await peek('window.stepper.frame(0)');
            }
            snipsNow > snipsBefore || fail('no snip started in 5 s after a cut, though the page drew its frames');
            await sleep(300); // the rest of the drag up the stalk
            await peek("window.stepper.frame(0, 'cut')");
            await peek(`window.stepper.frame(${ms}, 'at')`);
            await peek(`window.stepper.frame(${300 - ms}, 'late')`);
            await peek("window.stepper.frame(550, 'gone')");
            return { ...await peek("window.stepper.compare('cut', 'at', 'gone')"),
                late: (await peek("window.stepper.compare('cut', 'late', 'gone')")).at };
        } finally {
            await peek('window.stepper && window.stepper.stop()');
            await mouse.up('right');
        }
    };
    const undoByKey = async (name) => {
        await page.keyboard.press('u');
        await poll('u did not put the cut branches back', plantBack(name), 5000);
    };
    const fall = await watchCut(300);
    console.log(`a cut: ${fall.cut} pixels of its branches where they stood, the highest in row ${fall.cutTop}; ` +
        `0.3 s later ${fall.at}, ${fall.away} of them away from where they stood, the highest in row ${fall.atTop}`);
    fall.cut >= 200 || fail(`the cut took only ${fall.cut} pixels of branches away, too few to watch`);
    fall.at >= fall.cut * 0.25 || fail(`0.3 s after a cut only ${fall.at} of the ${fall.cut} pixels of its branches still show`);
    // 0.9 world units down by then, 36 pixels, drifting and turning aside.
    fall.away >= fall.at * 0.2 && (fall.cutTop === 0 || fall.atTop >= fall.cutTop + 15) ||
        fail(`0.3 s after a cut its branches have not fallen: ${fall.away} of their ${fall.at} pixels away from where they stood, ` +
            `the highest in row ${fall.atTop}, ${fall.cutTop} at the cut`);
    await undoByKey('undone-after-fall');

    // Chromium alone lets a test say what the player prefers.
    if (browser.can.cdp) {
        behaviour('with reduced motion asked for, a cut branch fades where it stood, and is gone in a quarter of a second');
        await page.raw.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
        try {
            await poll('the page does not say that reduced motion is asked for', () =>
                peek("matchMedia('(prefers-reduced-motion: reduce)').matches"), 3000);
            const fade = await watchCut(150);
            console.log(`with reduced motion, a cut: ${fade.cut} pixels of its branches where they stood, the highest in row ${fade.cutTop}; ` +
                `0.15 s later ${fade.at}, ${fade.away} of them away from where they stood, the highest in row ${fade.atTop}; ` +
                `0.3 s later ${fade.late}`);
            fade.cut >= 200 || fail(`the cut took only ${fade.cut} pixels of branches away, too few to watch`);
            fade.at >= fade.cut * 0.1 || fail(`0.15 s after a cut with reduced motion only ${fade.at} of the ${fade.cut} pixels of its branches show`);
            fade.away <= fade.at * 0.03 + 5 && Math.abs(fade.atTop - fade.cutTop) <= 2 ||
                fail(`with reduced motion a cut's branches still moved: ${fade.away} of their ${fade.at} pixels away from where they stood, ` +
                    `the highest in row ${fade.atTop}, ${fade.cutTop} at the cut`);
            fade.late <= 5 || fail(`with reduced motion a cut branch still shows 0.3 s after the cut: ${fade.late} pixels`);
        } finally {
            await page.raw.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
        }
        await undoByKey('undone-after-fade');
    }

    await cutAgain('cut-last');
    cut = await shot('cut');
    await mouse.move(400, 644);

    // ------------------------------------------------------------------------
    behaviour('plain movement shows the ring at the tip of the nearest stem, where the pointer is');
    const tipRow = row(rootBottom + 0.8 * (rootTop - rootBottom));
    let ring;
    await mouse.move(400, 600);
    await poll('plain movement changed nothing on the canvas', async () => {
        ring = diff(await shot('ring'), cut);
        report.seen = `${ring.count} pixels differ, in (${ring.left}, ${ring.top})-(${ring.right}, ${ring.bottom})`;
        return ring.count > 0;
    });
    ring.right - ring.left <= 12 && ring.bottom - ring.top <= 12 || fail(`more than a ring changed: ${report.seen}`);
    const ringX = (ring.left + ring.right + 1) / 2;
    const ringY = (ring.top + ring.bottom + 1) / 2;
    Math.abs(ringX - 400) <= 3 && Math.abs(ringY - tipRow) <= 4 ||
        fail(`the change is not around the root's tip at (400, ${tipRow.toFixed(0)}): ${report.seen}`);

    behaviour('during a drag with the right button no ring shows');
    await mouse.down('right');
    await mouse.move(401, 600);
    const sameAs = (name, reference) => async () => {
        const d = diff(await shot(name), reference);
        report.seen = `${d.count} pixels differ, in (${d.left}, ${d.top})-(${d.right}, ${d.bottom})`;
        return d.count === 0;
    };
    await poll('the ring did not go', sameAs('right-drag', cut));
    await mouse.up('right');
    await mouse.move(400, 400);
    let ringShot;
    await poll('the ring did not come back with plain movement', async () => {
        ringShot = await shot('ring-back');
        return diff(ringShot, cut).count > 0;
    });

    // ------------------------------------------------------------------------
    behaviour('keys reach the game, and the page, which fills the window, has nothing to scroll');
    const extent = await peek('[document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight, innerWidth, innerHeight]');
    extent[0] <= extent[2] && extent[1] <= extent[3] || fail(`the page is ${extent[0]}x${extent[1]} in a window of ${extent[2]}x${extent[3]}`);
    for (const key of ['Space', 'ArrowDown', 'PageDown', 'End', 'a']) {
        await page.keyboard.press(key);
    }
    // Upper-case W and S, typed as a player types them: with Shift held.
    await page.keyboard.down('Shift');
    await page.keyboard.press('W');
    await page.keyboard.press('S');
    await page.keyboard.up('Shift');
    await mouse.move(401, 400); // handled after the keys: the game has seen them
    const scrolled = await peek('window.scrollY');
    scrolled === 0 || fail(`the page scrolled by ${scrolled} pixels`);
    await poll('keys other than w and s changed the view', sameAs('other-keys', ringShot), 3000);

    // ------------------------------------------------------------------------
    // Where the root's stalk should be for the current view; passes when the
    // shot shows it there, or shows no plant when it lies out of view.
    const rootInView = (name) => async () => {
        const a = dark(await shot(name));
        const top = row(rootTop);
        const bottom = row(rootBottom);
        const centre = col(rootX);
        report.seen = `plant pixels ${a.count} in (${a.left}, ${a.top})-(${a.right}, ${a.bottom}); ` +
            `the root expected in column ${centre.toFixed(0)}, rows ${top.toFixed(0)} to ${bottom.toFixed(0)}`;
        if (bottom < 0 || top > H || centre < 0 || centre > W) return a.count === 0;
        const t = slack();
        return a.count > 0 && Math.abs((a.left + a.right + 1) / 2 - centre) <= t &&
            Math.abs(a.top - top) <= t && Math.abs(a.bottom + 1 - bottom) <= t;
    };
    const rootColumn = async (name) => {
        const a = dark(await shot(name));
        return a.count > 0 ? (a.left + a.right + 1) / 2 : NaN;
    };

    behaviour('the pointer acts where it is: in the edge band the view scrolls at once, and stops as soon as the pointer leaves it');
    // Slowly: at column 120 the view moves about 15 pixels a second. Read one
    // event late, the pointer would not start the view, or not stop it short
    // of the world's edge (the root at column 640). The stop is allowed the
    // time a screenshot takes to reach this test on a busy machine.
    const start = await rootColumn('band-start');
    await mouse.move(120, 400);
    let moved;
    await poll('the view did not scroll with the pointer in the left band', async () => {
        moved = await rootColumn('band-moving');
        report.seen = `the root at column ${moved}, ${start} before`;
        return moved >= start + 15;
    }, 10000);
    await mouse.move(400, 400);
    const last = await comesToRest(rootColumn, ['band-left', 'band-still'], {
        message: 'the view went on scrolling after the pointer left the band',
        seen: (now, previous) => `the root at column ${now}, ${previous} a moment before, ${moved} when the pointer left`,
        settled: (now) => now <= moved + 45,
        movedOn: (from, to) => `the view moved on from column ${from} to ${to}`,
        pauseMs: 200,
    });
    view.cx -= ((last - start) * view.h) / 400;

    // The world's edge on one side: no black (the clear colour) in the
    // window's outermost line there.
    const sides = {
        left: { column: 0 },
        right: { column: W - 1 },
        top: { row: 0 },
        bottom: { row: H - 1 },
    };
    const edgeBlack = (img, side) => blackShare(img, sides[side]);
    const scrollToEdge = async (side, x, y) => {
        behaviour(`the pointer in the ${side} edge band scrolls the view that way until the world's ${side} edge meets the window's, and no further`);
        await mouse.move(x, y);
        const target = { ...view };
        if (side === 'left') target.cx = -16;
        if (side === 'right') target.cx = 16;
        if (side === 'top') target.cy = 32;
        if (side === 'bottom') target.cy = 0;
        Object.assign(view, target);
        clampView();
        await poll("the view did not reach the world's edge", async () => {
            const img = await shot(`${side}-edge`);
            const black = edgeBlack(img, side);
            if (black > 0.02) fail(`the view went past the world's edge: ${(black * 100).toFixed(0)}% of the ${side}most line is black`);
            return rootInView(`${side}-edge`)();
        });
        for (let i = 0; i < 3; ++i) {
            await sleep(200); // the view must stay put: there is nothing to wait for
            (await rootInView(`${side}-edge`)()) || fail(`the view went on past the world's edge: ${report.seen}`);
        }
        await mouse.move(400, 400);
    };
    await scrollToEdge('left', 2, 400);
    await scrollToEdge('right', 797, 400);
    await scrollToEdge('top', 400, 2);
    await scrollToEdge('bottom', 400, 797);

    // ------------------------------------------------------------------------
    const rootLength = async (name) => {
        const a = dark(await shot(name));
        return a.count > 0 ? a.bottom - a.top + 1 : 0;
    };
    const zoom = async (key, times) => {
        for (let i = 0; i < times; ++i) await page.keyboard.press(key);
        view.h = Math.min(16, Math.max(1, view.h + (key === 'w' ? 0.5 : -0.5) * times));
        clampView();
    };

    behaviour('w zooms out: the plant covers less of the canvas');
    const lengthAt10 = await rootLength('before-zoom');
    await zoom('w', 4);
    await poll('the root is not where a view zoomed out to half extent 12 puts it', rootInView('zoomed-out'));
    const lengthAt12 = await rootLength('zoomed-out');
    lengthAt12 < lengthAt10 || fail(`the root is ${lengthAt12} pixels long, ${lengthAt10} before`);

    behaviour('fully zoomed out the whole world fits the canvas');
    await zoom('w', 10);
    await poll('the world does not fill the canvas edge to edge', async () => {
        const img = await shot('whole-world');
        const black = Object.keys(sides).map((side) => edgeBlack(img, side));
        report.seen = `black in the outermost lines: ${black.map((b) => b.toFixed(2)).join(' ')}`;
        return black.every((b) => b <= 0.02) && (await rootInView('whole-world')());
    });
    const lengthAt16 = await rootLength('whole-world');

    behaviour('s zooms in: the plant covers more of the canvas');
    await zoom('s', 4);
    await poll('the root is not where a view zoomed in to half extent 14 puts it', rootInView('zoomed-in'));
    const lengthAt14 = await rootLength('zoomed-in');
    lengthAt14 > lengthAt16 || fail(`the root is ${lengthAt14} pixels long, ${lengthAt16} fully zoomed out`);
    console.log(`root length in pixels at half extent 10, 12, 16, 14: ${lengthAt10} ${lengthAt12} ${lengthAt16} ${lengthAt14}`);

    behaviour('the Zoom out and Zoom in buttons do what w and s do, and name their keys');
    for (const [id, key] of [['zoom-out', 'w'], ['zoom-in', 's']]) {
        const tooltip = await peek(`document.getElementById('${id}').title`);
        tooltip.includes(`(${key})`) || fail(`the ${id} button's tooltip is "${tooltip}"`);
        await page.clickElement(`#${id}`);
        await page.clickElement(`#${id}`);
        view.h = Math.min(16, Math.max(1, view.h + (key === 'w' ? 1 : -1)));
        clampView();
        await poll(`the root is not where two presses of ${id} put it`, rootInView(`${id}-button`));
    }

    // ------------------------------------------------------------------------
    await photos();

    // ------------------------------------------------------------------------
    behaviour('the music still plays');
    const audio = await audioNow();
    audio.state === 'running' && audio.rms > 0.01 || fail(`the output is ${audio.state}, loudness ${audio.rms}`);

    behaviour('no page errors, no GL errors');
    const glError = await peek('Module.ctx.getError()');
    glError === 0 || fail(`WebGL reports error 0x${glError.toString(16)}`);
    const glWarnings = glErrorLines(page.consoleLines);
    glWarnings.length === 0 || fail(`the browser reports GL errors: ${glWarnings.join(' | ')}`);
    page.errors.length === 0 || fail(`page errors: ${page.errors.join(' | ')}`);

    // ------------------------------------------------------------------------
    // The plant is the root alone again, as the first cut left it: it never
    // sways, so continued it must show pixel for pixel as in the cut's shot
    // (same view, no ring). A new plant's root would be growing.
    behaviour('hiding the page keeps the garden in IndexedDB; reloaded, c on the title page brings it back');
    // What the browser does when the tab is switched away from or closed.
    await page.run(() => {
        Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
    });
    const storedGardens = () => page.run(() => new Promise((done) => {
        const request = indexedDB.open('/gardens');
        request.onerror = () => done([]);
        request.onsuccess = () => {
            const db = request.result;
            if (!db.objectStoreNames.contains('FILE_DATA')) {
                db.close();
                done([]);
                return;
            }
            const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
            keys.onsuccess = () => { db.close(); done(keys.result.map(String)); };
            keys.onerror = () => { db.close(); done([]); };
        };
    }));
    await poll('no garden stored in IndexedDB', async () => {
        const names = await storedGardens();
        report.seen = `stored: ${names.join(', ') || 'nothing'}`;
        return names.some((name) => /^\/gardens\/\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ\.garden$/.test(name));
    });
    console.log(report.seen);
    const linesBefore = logLines().length;
    await page.reload();
    await poll('the reloaded page does not show the title image', shows('again-title', 'titlescreen.tga'));
    await page.keyboard.press('c');
    await poll('c did not turn to the instructions page', shows('again-instructions', 'instructions.tga'));
    await mouse.click(400, 400);
    await mouse.move(400, 646);
    await mouse.down('right');
    await mouse.move(401, 645);
    await poll('the continued root does not stand as it did', async () => {
        const d = diff(await shot('continued'), cut);
        report.seen = `${d.count} pixels differ from the root alone before the reload`;
        return d.count === 0;
    });
    await mouse.up('right');
    const garden = logLines().slice(linesBefore).filter((line) => /garden/i.test(line));
    garden.length === 0 || fail(`the console says: ${garden.join(' | ')}`);
    page.errors.length === 0 || fail(`page errors after the reload: ${page.errors.join(' | ')}`);
    (await storedGardens()).length === 1 || fail(`IndexedDB holds ${(await storedGardens()).join(', ')}`);

    await keptOnLeaving();
    await muteAndHiddenPage();

    // A browser without WebGL (turned off by a flag), then one without
    // WebAssembly (taken away before the page's scripts run): the page says
    // what is missing and does not start the game.
    if (engine !== 'chromium') {
        console.log(`(the pages without WebGL or WebAssembly are played in Chromium, whose flags take them away)`);
        return;
    }
    const puppeteer = createRequire(join(sourceDir, 'web', 'package.json'))('puppeteer-core');
    for (const [flag, missing] of [['--disable-webgl', 'WebGL'], ['', 'WebAssembly']]) {
        behaviour(`without ${missing} the page says so plainly and starts nothing`);
        const bare = await puppeteer.launch({
            executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
            headless: true,
            args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', flag].filter(Boolean),
        });
        try {
            const barePage = await bare.newPage();
            barePage.on('pageerror', () => {});
            if (missing === 'WebAssembly') {
                await barePage.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
            }
            const requested = [];
            barePage.on('request', (request) => requested.push(request.url()));
            await barePage.goto(url, { waitUntil: 'load' });
            const said = await barePage.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
            said.includes(`needs ${missing}`) || fail(`the page shows "${said}"`);
            const started = requested.filter((address) => /vizidev\.(js|wasm|data)$/.test(address));
            started.length === 0 || fail(`the page still fetched ${started.join(', ')}`);
        } finally {
            await bare.close();
        }
    }
}

// ---------------------------------------------------------------------------
// Phones and tablets: the same page on emulated touch screens (the viewport
// and pixel ratio of each; in Chromium also isMobile, hasTouch and a phone's
// user agent), played with fingers: in Chromium through the DevTools
// protocol's touch events, in Firefox through WebDriver BiDi's touch actions.

// One device: a page of its own with storage of its own (no gardens).
//
// The play area fills the device's screen, whatever its shape, and the
// camera's half extent spans its shorter side. The test sees it through a
// square of that side that shows the view the test keeps (view, as on the
// desktop's 800 by 800 canvas), resampled to 800 by 800: its "canvas
// pixels". The camera's own view, wider or taller, holds that square
// (heldView), so the square lies wholly in the play area.
class TouchScreen {
    constructor(name, width, height, scale, mobile = true) {
        Object.assign(this, { name, width, height, scale, mobile });
    }

    async open(url) {
        this.page = await browser.newPage({
            width: this.width, height: this.height, scale: this.scale, mobile: this.mobile, fresh: true, name: this.name,
        });
        await this.page.goto(url);
        await this.measure();
    }

    async close() {
        if (this.page) await this.page.close();
    }

    async peek(expression) {
        try {
            return await this.page.peek(expression);
        } catch (e) {
            fail(`the page could not answer ${expression}: ${e.message}`);
        }
    }

    // Where the page shows the canvas, its drawing buffer, and what there is
    // to scroll.
    async measure() {
        this.layout = await this.peek(`(() => {
            const c = document.getElementById('canvas');
            const r = c.getBoundingClientRect();
            const buttons = [...document.querySelectorAll('#controls button')].filter((b) => !b.hidden)
                .map((b) => { const q = b.getBoundingClientRect();
                    return { id: b.id, label: (b.getAttribute('aria-label') || b.textContent).trim(), title: b.title,
                             x: q.left, y: q.top, w: q.width, h: q.height }; });
            const e = document.scrollingElement;
            return { x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height,
                     ratio: window.devicePixelRatio,
                     innerWidth: window.innerWidth, innerHeight: window.innerHeight,
                     scrollWidth: e.scrollWidth, scrollHeight: e.scrollHeight, scrollX: window.scrollX, scrollY: window.scrollY,
                     pageScale: window.visualViewport ? window.visualViewport.scale : 1, buttons };
        })()`);
        return this.layout;
    }

    // The square the test sees: its top-left corner and side, in CSS pixels.
    // On the title and instructions pages, the page's own centred square.
    square(centred = false) {
        const box = this.layout;
        const side = Math.min(box.w, box.h);
        if (centred) return { x: box.x + (box.w - side) / 2, y: box.y + (box.h - side) / 2, side };
        const corner = pageAt(box, heldView(view, box.w, box.h), view.cx - view.h, view.cy + view.h);
        return { ...corner, side };
    }

    // A canvas pixel of the square to the page's CSS pixels.
    at(x, y, centred = false) {
        const { x: left, y: top, side } = this.square(centred);
        return { x: left + (x * side) / W, y: top + (y * side) / H };
    }

    // Fingers on canvas pixels; each path is a list of [x, y], all of one
    // length, as the engine's touch sends them (harness.mjs).
    gesture(paths, options) {
        return this.page.touch.gesture(paths.map((path) => path.map(([x, y]) => this.at(x, y))), options);
    }

    tap(x, y, centred = false) {
        const p = this.at(x, y, centred);
        return this.page.touch.gesture([[p]]);
    }

    // A finger put down and held, at the page's CSS pixels, then lifted.
    holdAt(p) {
        return this.page.touch.start([p]);
    }

    lift() {
        return this.page.touch.end();
    }

    // The square as shown, resampled to 800 by 800 pixels.
    async shot(name, centred = false) {
        const { x, y, side } = this.square(centred);
        const buffer = await withoutOverlays(engine, this.page, () => this.page.screenshot({ x, y, width: side, height: side }));
        shotCount += 1;
        writeFileSync(join(keepDir, `${this.name}-${name}.png`), buffer);
        return toCanvasPixels(PNG.sync.read(buffer));
    }

    // The whole play area as shown, at the device's own pixels.
    async wholeShot(name) {
        const { x, y, w, h } = this.layout;
        const buffer = await withoutOverlays(engine, this.page, () => this.page.screenshot({ x, y, width: w, height: h }));
        shotCount += 1;
        writeFileSync(join(keepDir, `${this.name}-${name}.png`), buffer);
        return PNG.sync.read(buffer);
    }

    audio() {
        return this.peek(audioProbe);
    }

    async button(id) {
        await this.measure();
        const b = this.layout.buttons.find((button) => button.id === id);
        b || fail(`the page shows no ${id} button`);
        await this.press({ x: b.x + b.w / 2, y: b.y + b.h / 2 });
    }

    // A tap, or on a page without touch a click, at the page's CSS pixels.
    async press(p) {
        if (this.mobile) return this.page.touch.tap(p.x, p.y);
        return this.page.mouse.click(p.x, p.y);
    }

    // A finger held, or the mouse at rest, at the page's CSS pixels for ms,
    // then lifted or moved to the play area's middle, out of the bands.
    async rest(p, ms) {
        if (this.mobile) {
            await this.page.touch.start([p]);
            await sleep(ms);
            await this.page.touch.end();
        } else {
            await this.page.mouse.move(p.x, p.y);
            await sleep(ms);
            await this.page.mouse.move(this.layout.x + this.layout.w / 2, this.layout.y + this.layout.h / 2);
        }
    }
}

// At the furthest zoom the whole world is in view, and there, and zoomed in
// and scrolled to each corner, the view's edges show sky, soil or the
// backdrop's sides, never the black of the clear colour (a plant's stalk may
// cross an edge: an edge counts as black when a fifth of it is).
async function checkEdgesNeverBlack(device) {
    behaviour(`${device.name}: at the furthest zoom, and zoomed in and scrolled to each corner, no edge of the view is black`);
    const blackEdges = async (name) => {
        await device.measure();
        const img = await device.wholeShot(name);
        const share = (count, at) => {
            let black = 0;
            for (let i = 0; i < count; ++i) black += isBlack(at(i)) ? 1 : 0;
            return black / count;
        };
        const { width: w, height: h } = img;
        const edges = {
            top: share(w, (i) => pixel(img, i, 0)),
            bottom: share(w, (i) => pixel(img, i, h - 1)),
            left: share(h, (i) => pixel(img, 0, i)),
            right: share(h, (i) => pixel(img, w - 1, i)),
        };
        report.seen = `black share of each edge: ${JSON.stringify(edges)}`;
        // Where the view reaches past the world, the edge along that side
        // lies wholly beyond it; the plant's own stalks, grown across an
        // edge, blacken only part of it.
        return Object.entries(edges).filter(([, black]) => black > 0.9).map(([edge]) => edge);
    };
    for (let i = 0; i < 14; ++i) await device.button('zoom-out');
    await poll('at the furthest zoom an edge of the view is black', async () => (await blackEdges('furthest')).length === 0);
    for (let i = 0; i < 4; ++i) await device.button('zoom-in');
    // Corners a little inside the bands, clear of the bar where it floats over the play area.
    const { x, y, w, h } = device.layout;
    const inset = 80;
    for (const [cx, cy] of [[x + 10, y + 10], [x + w - inset, y + 10], [x + 10, y + h - inset], [x + w - inset, y + h - inset]]) {
        await device.rest({ x: cx, y: cy }, 2500);
        await poll(`scrolled towards (${cx}, ${cy}) an edge of the view is black`,
            async () => (await blackEdges(`corner-${Math.round(cx)}-${Math.round(cy)}`)).length === 0);
    }
}

// Drawn at the device's own pixels, a thick stalk's edge goes from the
// stalk's dark to the sky's light within 2 device pixels: the root alone,
// across the middle of its stalk.
async function checkSharp(device, root) {
    behaviour(`${device.name}: a thick stalk's edges go from dark to sky within 2 device pixels`);
    await device.measure();
    const img = await device.wholeShot('sharp');
    const { x, y, w } = device.layout;
    const ratio = img.width / w;
    const middle = device.at((root.left + root.right + 1) / 2, (root.top + root.bottom) / 2);
    const rowY = Math.round((middle.y - y) * ratio);
    const centre = Math.round((middle.x - x) * ratio);
    const brightness = (px) => Math.max(...pixel(img, px, rowY));
    brightness(centre) <= 64 || fail(`the root's stalk is not dark at device pixel (${centre}, ${rowY}): ${brightness(centre)}`);
    const widths = [];
    for (const step of [-1, 1]) {
        let px = centre;
        while (px > 0 && px < img.width - 1 && brightness(px) <= 64) px += step;
        let between = 0;
        while (px > 0 && px < img.width - 1 && brightness(px) < 150) {
            px += step;
            between += 1;
        }
        widths.push(between);
    }
    report.seen = `device pixels between dark and sky on each side: ${widths.join(' and ')}, at ${ratio} device pixels a CSS pixel`;
    console.log(report.seen);
    widths.every((n) => n <= 2) || fail(`a stalk's edge is blurred: ${report.seen}`);
}

// The whole screen is the play area: at least 90% of the viewport, drawn at
// the device's own pixels (or the cap), with nothing to scroll or zoom, and
// the controls in a slim bar of buttons large enough for a finger, named,
// and inside the viewport.
async function checkFits(device) {
    behaviour(`${device.name}: the play area fills the screen at the device's own pixels, and the page neither scrolls nor zooms`);
    const l = await device.measure();
    const share = (l.w * l.h) / (l.innerWidth * l.innerHeight);
    const perDevicePixel = l.pw / (l.w * l.ratio);
    report.seen = `canvas ${l.w}x${l.h} CSS px at (${l.x}, ${l.y}) in ${l.innerWidth}x${l.innerHeight}, ` +
        `${(share * 100).toFixed(1)}% of it; buffer ${l.pw}x${l.ph} at pixel ratio ${l.ratio}, ` +
        `${perDevicePixel.toFixed(3)} buffer pixels a device pixel; page ${l.scrollWidth}x${l.scrollHeight}, scale ${l.pageScale}`;
    console.log(report.seen);
    share >= 0.9 || fail(`the play area is under 90% of the viewport: ${report.seen}`);
    l.x >= 0 && l.y >= 0 && l.x + l.w <= l.innerWidth + 0.5 && l.y + l.h <= l.innerHeight + 0.5 ||
        fail(`the canvas is not wholly on screen: ${report.seen}`);
    const capped = Math.round(l.w * l.ratio) * Math.round(l.h * l.ratio) > 4.2e6;
    if (capped) {
        l.pw * l.ph <= 4.2e6 && l.pw * l.ph > 4.1e6 || fail(`the buffer is not capped at 4.2 million pixels: ${report.seen}`);
    } else {
        Math.abs(l.pw - l.w * l.ratio) <= 1 && Math.abs(l.ph - l.h * l.ratio) <= 1 ||
            fail(`the buffer is not at the device's own pixels: ${report.seen}`);
    }
    Math.abs(l.pw / l.ph - l.w / l.h) < 0.01 || fail(`the buffer is stretched: ${report.seen}`);
    l.scrollWidth <= l.innerWidth && l.scrollHeight <= l.innerHeight || fail(`the page can scroll: ${report.seen}`);
    l.pageScale === 1 || fail(`the page is shown scaled: ${report.seen}`);
    for (const id of ['zoom-out', 'zoom-in', 'mute', 'photo', 'more']) {
        l.buttons.some((b) => b.id === id) || fail(`no ${id} button`);
    }
    for (const b of l.buttons) {
        b.w >= 44 && b.h >= 44 || fail(`the ${b.id} button is ${b.w}x${b.h} CSS pixels`);
        b.label || fail(`the ${b.id} button has no name`);
        b.x >= 0 && b.x + b.w <= l.innerWidth + 0.5 && b.y >= 0 && b.y + b.h <= l.innerHeight + 0.5 ||
            fail(`the ${b.id} button is off screen: ${JSON.stringify(b)}`);
    }
    const keys = Object.fromEntries(l.buttons.map((b) => [b.id, b.title]));
    /\(w\)/.test(keys['zoom-out']) && /\(s\)/.test(keys['zoom-in']) && /\(m\)/.test(keys.mute) && /\(p\)/.test(keys.photo) ||
        fail(`the buttons' tooltips do not name their keys: ${JSON.stringify(keys)}`);
}

// A press at the page's CSS point p (a tap, or a click without touch)
// reaches the game at the drawing buffer's pixel under it, within one CSS
// pixel: the point that the page hands the game (watched on its way in) is
// taken back to CSS pixels through the canvas's place and its buffer's scale.
async function checkLandsWhereTapped(device, p, press) {
    await device.peek(`(() => { const send = Module._vizidevPointer; window.pointsSent = [];
        Module._vizidevPointer = (...a) => { window.pointsSent.push({ type: a[2], x: a[5], y: a[6] }); return send(...a); };
        window.pointsSender = send; })()`);
    try {
        await press();
    } finally {
        await device.peek('(() => { Module._vizidevPointer = window.pointsSender; })()');
    }
    const sent = await device.peek('window.pointsSent');
    const down = sent.find((e) => e.type === 0);
    down || fail(`the press at (${p.x}, ${p.y}) reached the game as no pointer down: ${JSON.stringify(sent)}`);
    const l = device.layout;
    const landed = { x: l.x + (down.x * l.w) / l.pw, y: l.y + (down.y * l.h) / l.ph };
    report.seen = `pressed at (${p.x.toFixed(2)}, ${p.y.toFixed(2)}) CSS px; the game got (${down.x.toFixed(1)}, ${down.y.toFixed(1)}) ` +
        `of ${l.pw}x${l.ph}, which is (${landed.x.toFixed(2)}, ${landed.y.toFixed(2)}) CSS px`;
    console.log(`${device.name}: ${report.seen}`);
    Math.abs(landed.x - p.x) <= 1 && Math.abs(landed.y - p.y) <= 1 ||
        fail(`the press reached the game more than 1 CSS pixel from where it landed: ${report.seen}`);
}

// On the phone, from the root alone: the Undo button puts back the
// branches that the hold-then-drag at the root took, and a cut takes them
// again. Returns the root alone, as cutToRoot measures it.
async function checkUndo(device, grown) {
    behaviour(`${device.name}: the Undo button puts the cut branches back`);
    await device.button('undo');
    await poll('the Undo button did not put the cut branches back', async () => {
        const a = dark(await device.shot('undone'));
        report.seen = `plant pixels ${a.count}, ${grown} before the cut`;
        return a.count >= grown * 0.7;
    }, 8000);
    return cutToRoot(device, 'root-again');
}

async function turnPagesByTaps(device) {
    behaviour(`${device.name}: taps turn the title and instructions pages`);
    const titleRef = reference('titlescreen.tga');
    // In a finger's words once a finger has touched the game.
    const instructionsRef = reference('instructions_touch.tga');
    const backdropRef = reference('background2.tga', '640x640+192+384');
    const shows = (name, ref, enough, centred = true) => async () => {
        const m = match(await device.shot(name, centred), ref);
        report.seen = `mean difference ${m.mean.toFixed(1)}, ${(m.close * 100).toFixed(0)}% of blocks close`;
        return enough(m);
    };
    const page = (m) => m.mean <= 8 && m.worst <= 40;
    const ask = (expression) => device.peek(expression);
    // A finger's word where the browser reports a touch screen's coarse
    // pointer; Firefox's emulated phone reports a fine one.
    const coarse = await ask("matchMedia('(pointer: coarse)').matches");
    const go = coarse ? 'Tap' : 'Click or press Enter';
    const words = coarse ? 'Finger:' : 'Mouse:';
    await poll('the title page does not show', shows('title', titleRef, page));
    await checkAccessible(ask, `${device.name}'s title page`, new RegExp(`title page\\. ${go} to begin`), words);
    await device.tap(400, 400, true);
    await poll('a tap did not turn to the instructions page', shows('instructions', instructionsRef, page));
    await checkAccessible(ask, `${device.name}'s instructions page`, new RegExp(`^How to play\\. ${go} to start\\.$`), words);
    await device.tap(400, 400, true);
    await poll('a second tap did not start play', shows('playing', backdropRef, (m) => m.close >= 0.85, false));
    await checkAccessible(ask, `${device.name}'s playing screen`, /^Playing: [0-9]+ stems?\.$/, words);
}

// The root's base and the plant's pixels, in the view as created.
const rootBase = { x: 400, y: 646 };
async function cutToRoot(device, name, at = rootBase) {
    // Touch and hold still, then drag: the finger cuts.
    // Up the root's stalk, further than a finger trembles, and back.
    await device.gesture([[[at.x, at.y], [at.x, at.y - 26], [at.x + 1, at.y - 12], [at.x, at.y - 2]]], { holdMs: 800 });
    let root;
    await poll('a hold-then-drag at the root does not cut back to the root (the hold never turns into cutting)', async () => {
        root = dark(await device.shot(name));
        report.seen = `plant pixels ${root.count} in (${root.left}, ${root.top})-(${root.right}, ${root.bottom})`;
        return root.count > 0 && root.right - root.left <= 6 && root.bottom - root.top <= 60;
    }, 8000);
    return root;
}

async function playWithFingers(device, url, { full }) {
    Object.assign(view, { cx: 0, cy: 10, h: 10 }); // the view as created, once play starts
    await device.open(url);
    await checkFits(device);
    await turnPagesByTaps(device);

    behaviour(`${device.name}: the root grows; a tap near it reaches the game where it landed and buds it`);
    let beforeTap = 0;
    await poll('no grown root', async () => {
        const a = dark(await device.shot('growing'));
        report.seen = `plant pixels ${a.count}, rows ${a.top}-${a.bottom}`;
        beforeTap = a.count;
        return a.count > 0 && a.bottom >= 640 && a.bottom - a.top >= 18;
    });
    // From the root alone, so that what the plant grows by itself meanwhile,
    // which a slow page leaves more time for, stays small beside a bud.
    beforeTap = (await cutToRoot(device, 'root-before-tap')).count;
    const start = { x: 400, y: 600 };
    const grownAfter = async (name) => {
        await sleep(1500);
        return dark(await device.shot(name)).count;
    };
    const tapped = device.at(start.x, start.y);
    await checkLandsWhereTapped(device, tapped, () => device.tap(start.x, start.y));
    const afterTap = await grownAfter('after-tap');

    behaviour(`${device.name}: a one-finger drag buds along its path, far more than a tap at its start`);
    // Its first step is already further than a finger trembles: a busy page
    // may see the next one only after the time a hold takes.
    const path = [];
    for (let step = 0; step <= 25; ++step) path.push([start.x + (step % 3) - 1, start.y - (step ? 24 + step * 12 : 0)]);
    await device.gesture([path], { stepMs: 40 });
    const afterDrag = await grownAfter('after-drag');
    const byTap = afterTap - beforeTap;
    const byDrag = afterDrag - afterTap;
    console.log(`plant pixels: ${beforeTap} before a tap, ${afterTap} 1.5 s after it, ${afterDrag} 1.5 s after a drag from the same place`);
    byDrag >= 2 * byTap + 1500 ||
        fail(`a drag is reported as a move with no button: it added ${byDrag} plant pixels, the tap ${byTap}`);

    behaviour(`${device.name}: a hold-then-drag at the root cuts back to the root`);
    let root = await cutToRoot(device, 'root-alone');
    await checkSharp(device, root);
    if (!full) {
        await checkEdgesNeverBlack(device);
        return;
    }
    root = await checkUndo(device, afterDrag);
    const rootShot = await device.shot('root-alone');

    // The root alone, as the first test measured it: stalk from y = 3.75.
    const rootX = view.cx + ((root.left + root.right + 1) / 2 - 400) * view.h / 400;
    const rootTop = view.cy - (root.top - 400) * view.h / 400;
    const rootBottom = view.cy - (root.bottom + 1 - 400) * view.h / 400;
    // Zoomed out, the thin root shown at a phone's size is a line of greys
    // rather than black: its greys count too (the backdrop has none so dark).
    const rootAt = (name) => async () => {
        const img = await device.shot(name);
        const a = boxWhere(3, 3, W - 3, H - 3, (x, y) => Math.max(...pixel(img, x, y)) <= 110);
        const top = row(rootTop);
        const bottom = row(rootBottom);
        const centre = col(rootX);
        report.seen = `plant pixels ${a.count} in (${a.left}, ${a.top})-(${a.right}, ${a.bottom}); ` +
            `the root expected in column ${centre.toFixed(0)}, rows ${top.toFixed(0)} to ${bottom.toFixed(0)}`;
        const t = slack() + 2;
        return a.count > 0 && Math.abs((a.left + a.right + 1) / 2 - centre) <= t &&
            Math.abs(a.top - top) <= t && Math.abs(a.bottom + 1 - bottom) <= t;
    };

    behaviour(`${device.name}: a finger held at an edge scrolls the view, and the scrolling stops once it lifts`);
    // The root's stalk just above its base: at this size a line a few pixels
    // wide, whose greys count too, wherever the view puts it.
    const baseColumn = async (name) => {
        const img = await device.shot(name);
        const y0 = Math.round(row(rootBottom)) - 14;
        const a = boxWhere(3, y0, W - 3, y0 + 12, (x, y) => Math.max(...pixel(img, x, y)) <= 110);
        if (a.count === 0) fail(`no root's stalk in rows ${y0} to ${y0 + 12} of the ${name} shot`);
        return (a.left + a.right + 1) / 2;
    };
    const before = await baseColumn('edge-before');
    // In the play area's left band, an eighth of its width from the edge,
    // where the view takes seconds to reach the world's edge. The finger is
    // held for a set time, not until a screenshot shows the move: on a busy
    // machine a screenshot of a big plant takes long enough for the view to
    // get all the way there. Held again, longer, while frames were too slow
    // to show a move.
    let moved = before;
    for (let holdMs = 700; moved < before + 15; holdMs *= 2) {
        holdMs <= 2800 || fail(`a finger held in the left band did not scroll the view: the root's base at column ${moved}, ${before} before`);
        await device.holdAt({ x: device.layout.x + device.layout.w * 0.125, y: device.layout.y + device.layout.h / 2 });
        await sleep(holdMs);
        await device.lift();
        moved = await baseColumn('edge-held');
    }
    const last = await comesToRest(baseColumn, ['edge-lifted', 'edge-still'], {
        message: 'the view went on scrolling after the finger lifted',
        seen: (now, previous) => `the root's base at column ${now}, ${previous} a moment before, ${moved} as the finger lifted`,
        movedOn: (from, to) => `a lifted finger keeps scrolling: the root's base moved on from column ${from} to ${to}`,
        pauseMs: 300,
    });
    const atEdge = 400 + ((rootX - (-16 + view.h)) * 400) / view.h;
    last < atEdge - 5 || fail(`the view went on scrolling after the finger lifted, up to the world's edge: the root's base at column ${last}`);
    view.cx -= ((last - before) * view.h) / 400;

    behaviour(`${device.name}: a pinch apart zooms in as s does, a pinch together zooms out as w does, and the page's own scale stays 1`);
    const pinch = (from, to) => {
        const steps = 12;
        const a = [];
        const b = [];
        for (let i = 0; i <= steps; ++i) {
            const d = from + ((to - from) * i) / steps;
            a.push([400 - d / 2, 400]);
            b.push([400 + d / 2, 400]);
        }
        return [a, b];
    };
    const share = 7 / 6;
    const far = 200 * share ** 3 * 1.06; // three zoom steps, and a little
    await device.gesture(pinch(200, far));
    let scale = (await device.measure()).pageScale;
    scale === 1 || fail(`the pinch zoomed the page instead of the game: its scale is ${scale}`);
    view.h = 8.5;
    clampView();
    await poll('the pinch apart did not zoom the game in by three steps', rootAt('pinched-apart'));
    await device.gesture(pinch(far, far / share ** 3 / 1.06 / 1.06));
    scale = (await device.measure()).pageScale;
    scale === 1 || fail(`the pinch zoomed the page instead of the game: its scale is ${scale}`);
    view.h = 10;
    clampView();
    await poll('the pinch together did not zoom the game out by three steps', rootAt('pinched-together'));

    behaviour(`${device.name}: two fingers moved together pan the view with them, and stop at the world's edge`);
    // Far enough apart, and in steps small enough, that one finger's step
    // seen a frame before the other's is no pinch.
    const drag2 = (dx, dy, steps = 10) => {
        const a = [];
        const b = [];
        for (let i = 0; i <= steps; ++i) {
            a.push([250 + (dx * i) / steps, 400 + (dy * i) / steps]);
            b.push([550 + (dx * i) / steps, 400 + (dy * i) / steps]);
        }
        return [a, b];
    };
    await device.gesture(drag2(120, 0));
    view.cx -= (120 * view.h) / 400;
    clampView();
    await poll('two fingers moved right did not pan the view by as much', rootAt('panned'));
    for (let i = 0; i < 5; ++i) await device.gesture(drag2(200, 0));
    view.cx = -16;
    clampView();
    await poll('the view did not stop at the world\'s left edge', async () => {
        const img = await device.shot('panned-to-edge');
        const black = blackShare(img, { column: 0 });
        if (black > 0.02) fail(`the pan ran past the world's edge: ${(black * 100).toFixed(0)}% of the leftmost column is black`);
        return rootAt('panned-to-edge')();
    });

    behaviour(`${device.name}: Mute silences the output, a hidden page pauses the music and a shown page resumes it`);
    await poll('no music after the first taps', async () => {
        const a = await device.audio();
        report.seen = `the output is ${a.state}, loudness ${a.rms.toFixed(4)}`;
        return a.state === 'running' && a.rms > 0.01;
    });
    await device.button('mute');
    await poll('Mute did not silence the output', async () => {
        const a = await device.audio();
        report.seen = `the output is ${a.state}, loudness ${a.rms.toFixed(4)}`;
        return a.rms === 0;
    });
    await poll('the Mute button does not offer to unmute', async () => {
        await device.measure();
        const b = device.layout.buttons.find((x) => x.id === 'mute');
        report.seen = `it reads "${b?.label}"`;
        return b && /unmute/i.test(b.label);
    });
    await device.button('mute');
    await poll('unmuting did not bring the music back', async () => {
        const a = await device.audio();
        report.seen = `the output is ${a.state}, loudness ${a.rms.toFixed(4)}`;
        return a.state === 'running' && a.rms > 0.01;
    });
    const setHidden = (hidden) => device.peek(`(() => {
        Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
        Object.defineProperty(document, 'visibilityState', { value: '${hidden ? 'hidden' : 'visible'}', configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
    })()`);
    await setHidden(true);
    await poll('the music plays on while the page is hidden', async () => {
        const a = await device.audio();
        report.seen = `the output is ${a.state}`;
        return a.state === 'suspended';
    });
    const pausedAt = (await device.audio()).time;
    await sleep(300); // the music must stay where it is: there is nothing to wait for
    (await device.audio()).time === pausedAt || fail('the music went on while the page was hidden');
    await setHidden(false);
    await poll('the music did not go on when the page showed again', async () => {
        const a = await device.audio();
        report.seen = `the output is ${a.state}, loudness ${a.rms.toFixed(4)}, at ${a.time.toFixed(2)} s`;
        return a.state === 'running' && a.rms > 0.01 && a.time > pausedAt;
    });

    behaviour(`${device.name}: muted, reloaded: still muted; the Continue button continues the saved garden`);
    await cutToRoot(device, 'root-again', { x: col(rootX), y: row(rootBottom) - 4 });
    await device.button('mute');
    await setHidden(true); // saves the garden, as a phone does when its page goes away
    await sleep(500);
    await device.page.reload();
    await device.measure();
    Object.assign(view, { cx: 0, cy: 10, h: 10 });
    await poll('no Continue button on the title page with a garden saved', async () => {
        await device.measure();
        report.seen = `buttons: ${device.layout.buttons.map((b) => b.id).join(', ')}`;
        return device.layout.buttons.some((b) => b.id === 'continue');
    });
    await device.button('continue');
    // The button hides with the title page: the focus goes to the play area,
    // never to the page's body.
    await poll('after Continue the focus is not on the play area', async () => {
        report.seen = `the focus is on ${await device.peek("document.activeElement ? document.activeElement.id || document.activeElement.tagName : 'nothing'")}`;
        return report.seen === 'the focus is on canvas';
    }, 5000);
    // The button's press may or may not have reached the game as a finger's.
    const instructionsRefs = [reference('instructions_touch.tga'), reference('instructions.tga')];
    await poll('Continue did not turn to the instructions page', async () => {
        const shot = await device.shot('continued-instructions', true);
        const m = instructionsRefs.map((ref) => match(shot, ref)).sort((a, b) => a.mean - b.mean)[0];
        report.seen = `mean difference ${m.mean.toFixed(1)}`;
        return m.mean <= 8 && m.worst <= 40;
    });
    // The tap leaves no ring where the finger was: the root stands exactly as it did.
    await device.tap(700, 200, true);
    await poll('the continued root does not stand as it did, alone and with no ring', async () => {
        const d = diff(await device.shot('continued'), rootShot);
        report.seen = `${d.count} pixels differ from the root alone before the reload, in (${d.left}, ${d.top})-(${d.right}, ${d.bottom})`;
        return d.count === 0;
    });
    const a = await device.audio();
    a.muted && a.rms === 0 || fail(`muting did not last across the reload: muted ${a.muted}, loudness ${a.rms}`);
    await checkEdgesNeverBlack(device);
}

// A desktop browser's window, at pixel ratio 1 and 2: the play area is the
// window less the bar, at the device's own pixels, and its view's edges
// are never black; played with the mouse.
async function playInWindow(device, url) {
    Object.assign(view, { cx: 0, cy: 10, h: 10 });
    await device.open(url);
    await checkFits(device);
    behaviour(`${device.name}: clicks turn the title and instructions pages`);
    const middle = { x: device.layout.x + device.layout.w / 2, y: device.layout.y + device.layout.h / 2 };
    await poll('the title page does not show', async () => {
        const m = match(await device.shot('title', true), reference('titlescreen.tga'));
        report.seen = `mean difference ${m.mean.toFixed(1)}`;
        return m.mean <= 8 && m.worst <= 40;
    });
    await device.press(middle);
    await sleep(300);
    await device.press(middle);
    await poll('the clicks did not start play', async () => {
        const m = match(await device.shot('playing'), reference('background2.tga', '640x640+192+384'));
        report.seen = `${(m.close * 100).toFixed(0)}% of blocks close`;
        return m.close >= 0.85;
    });
    behaviour(`${device.name}: a click reaches the game where it landed`);
    const off = { x: device.layout.x + device.layout.w * 0.37 + 0.4, y: device.layout.y + device.layout.h * 0.61 + 0.3 };
    await checkLandsWhereTapped(device, off, () => device.press(off));
    await checkEdgesNeverBlack(device);
}

// ---------------------------------------------------------------------------
// The game by keys alone, on a page of its own from a fresh load, with the
// status that a screen reader hears read at each step; the browser's own
// keys left to it; and in Chromium, with reduced motion asked for, an edge
// band that scrolls nothing.
async function playByKeys(url) {
    const keysPage = await browser.newPage({ width: 856, height: 800, fresh: true, name: 'keys' });
    try {
        await keysPage.goto(url);
        const ask = async (expression) => {
            try {
                return await keysPage.peek(expression);
            } catch (e) {
                fail(`the page could not answer ${expression}: ${e.message}`);
            }
        };
        const status = () => ask("document.getElementById('game-status').textContent");
        const stems = () => ask('Module._vizidevStemCount()');
        const says = (message, pattern, deadline = 8000) => poll(message, async () => {
            const text = await status();
            report.seen = `the status says ${JSON.stringify(text)}`;
            return pattern.test(text);
        }, deadline);
        // What became of each key: a listener on the window, added after the
        // page's and the game's, sees whether one of them cancelled it; kept
        // in the session's storage, which a reload by F5 leaves.
        const watchKeys = () => ask(`(() => {
            sessionStorage.setItem('keys-seen', '[]');
            if (window.keysWatched) return;
            window.keysWatched = true;
            window.addEventListener('keydown', (event) => {
                const seen = JSON.parse(sessionStorage.getItem('keys-seen') || '[]');
                seen.push({ key: event.key, ctrl: event.ctrlKey, cancelled: event.defaultPrevented,
                            focus: document.activeElement ? document.activeElement.tagName : '' });
                sessionStorage.setItem('keys-seen', JSON.stringify(seen));
            });
        })()`);
        const keysSeen = () => ask("JSON.parse(sessionStorage.getItem('keys-seen') || '[]')");
        const pressCtrl = async (key) => {
            await keysPage.keyboard.down('Control');
            await keysPage.keyboard.press(key);
            await keysPage.keyboard.up('Control');
        };
        // The browser's keys, and one of the game's, pressed where the page
        // has the focus: only the game's is cancelled.
        const browserKeysLeftAlone = async (where, withF5) => {
            await watchKeys();
            // The play area has the focus until Tab moves it on.
            const keys = ['ArrowLeft', 'Backspace', 'F12', 'F1', 'Tab'];
            for (const key of keys) await keysPage.keyboard.press(key);
            await pressCtrl('l');
            if (withF5) await keysPage.keyboard.press('F5');
            await sleep(300);
            const seen = await keysSeen();
            const name = (k) => (k.ctrl ? `Ctrl+${k.key}` : k.key);
            const wanted = [...keys, 'Ctrl+l', ...(withF5 ? ['F5'] : [])];
            for (const key of wanted) {
                const k = seen.find((s) => name(s) === key);
                k || fail(`on the ${where} the page never saw ${key}: ${JSON.stringify(seen)}`);
                // The game's key, where no button or other control has the focus.
                const cancelled = key === 'ArrowLeft' && (k.focus === 'CANVAS' || k.focus === 'BODY');
                k.cancelled === cancelled || fail(`on the ${where} ${key} was ${k.cancelled ? '' : 'not '}cancelled, ` +
                    `with the focus on ${k.focus}: ${JSON.stringify(seen)}`);
            }
            console.log(`${where}: ${seen.filter((k) => k.key !== 'Control')
                .map((k) => `${name(k)} ${k.cancelled ? 'cancelled' : 'left to the browser'} (focus on ${k.focus.toLowerCase()})`).join(', ')}`);
        };

        behaviour('by keys alone, from a fresh load: c with no garden kept says so; the browser keeps its own keys on the title page');
        await says('the title page is not said', /title page/, deadlineMs);
        await poll('the game does not run', () => ask('!!(window.Module && Module.calledRun && Module.gardens && Module.gardens.mounted)'));
        await keysPage.keyboard.press('c');
        await poll('c with no garden kept says nothing in the notice line', async () => {
            const text = await ask("(() => document.getElementById('notice').hidden ? '' : document.getElementById('notice-text').textContent)()");
            report.seen = `the notice line says ${JSON.stringify(text)}`;
            return /no garden/i.test(text);
        }, 8000);
        console.log(`c with no garden: ${report.seen}`);
        await ask("document.getElementById('canvas').focus()");
        await browserKeysLeftAlone('title page', false);

        behaviour('by keys alone: Enter turns the title page, and the line about no garden goes with it; Enter starts play');
        await ask("document.getElementById('canvas').focus()");
        await keysPage.keyboard.press('Enter');
        await says('Enter did not turn to the instructions page', /^How to play\./);
        await poll('the line that there is no garden to continue stays after the title page', () =>
            ask("document.getElementById('notice').hidden"), 3000);
        await keysPage.keyboard.press('Enter');
        await says('a second Enter did not start play', /^Playing: 1 stem\./);

        behaviour('by keys alone: Home then Enter buds the root, and the status says the new size at once');
        await keysPage.keyboard.press('Home');
        await keysPage.keyboard.press('Enter');
        await says('Home and Enter did not bud the root, or the status did not say so within 4 s', /^Playing: ([2-9]|[1-9][0-9]+) stems\./, 4000);
        console.log(`budded by keys: ${report.seen}`);

        behaviour('by keys alone: Up moves the ring off the root, and the status says where it is');
        await sleep(1000); // the shoots grow out of the root's tip, where they start
        await keysPage.keyboard.press('ArrowUp');
        await says('Up did not move the ring to a stem above the root, or the status did not say so',
            /The ring is on stem 2 of [0-9]+ up from the root\./, 4000);
        console.log(`the ring moved: ${report.seen}`);

        behaviour('by keys alone: Home then Delete cuts at the root, the status says 1 stem, and still 1 a moment later');
        const grown = await stems();
        await keysPage.keyboard.press('Home');
        await keysPage.keyboard.press('Delete');
        await says('Home and Delete did not cut back to the root', /^Playing: 1 stem\./, 4000);
        await sleep(1500);
        /^Playing: 1 stem\./.test(await status()) && await stems() === 1 ||
            fail(`a moment after the cut the status says ${JSON.stringify(await status())}, ${await stems()} stems`);

        behaviour('by keys alone: u puts the cut back, and the count with it');
        await keysPage.keyboard.press('u');
        let back = 0;
        await poll('u did not put the cut back', async () => {
            back = await stems();
            report.seen = `${back} stems, ${grown} before the cut; the status says ${JSON.stringify(await status())}`;
            return back >= grown && new RegExp(`^Playing: ${back} stems\\.`).test(await status());
        }, 4000);
        console.log(`undone by u: ${report.seen}`);

        behaviour('by keys alone: cut at the root again, then Enter five times buds it to at least 6 stems');
        await keysPage.keyboard.press('Home');
        await keysPage.keyboard.press('Delete');
        await says('Home and Delete did not cut back to the root', /^Playing: 1 stem\./, 4000);
        for (let i = 0; i < 5; ++i) {
            await keysPage.keyboard.press('Enter');
            await sleep(250);
        }
        await says('five Enters on the root did not bud it to 6 stems', /^Playing: ([6-9]|[1-9][0-9]+) stems\./, 4000);
        console.log(`five buds by Enter: ${report.seen}`);

        behaviour('Space on the focused Mute button presses it, and again');
        await ask("document.getElementById('mute').focus()");
        for (const want of ['true', 'false']) {
            await keysPage.keyboard.press('Space');
            await poll(`Space on the focused Mute button did not turn it ${want === 'true' ? 'on' : 'off'}`, async () => {
                report.seen = `aria-pressed ${await ask("document.getElementById('mute').getAttribute('aria-pressed')")}`;
                return report.seen === `aria-pressed ${want}`;
            }, 4000);
        }

        if (browser.can.cdp) {
            behaviour('with reduced motion asked for, the pointer resting in an edge band scrolls nothing');
            await keysPage.raw.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
            try {
                // The root's base: the lowest dark pixels of the play area.
                const baseColumn = async (name) => {
                    const buffer = await withoutOverlays(engine, keysPage, () => keysPage.screenshot({ x: 0, y: 0, width: W, height: H }));
                    shotCount += 1;
                    writeFileSync(join(keepDir, `keys-${name}.png`), buffer);
                    const img = PNG.sync.read(buffer);
                    const a = dark(img);
                    a.count > 0 || fail(`no plant in the ${name} shot`);
                    const base = boxWhere(3, a.bottom - 3, W - 3, a.bottom, (x, y) => isDark(pixel(img, x, y)));
                    return (base.left + base.right + 1) / 2;
                };
                await keysPage.mouse.move(400, 400);
                const before = await baseColumn('still-before');
                await keysPage.mouse.move(12, 400);
                await sleep(1500);
                const after = await baseColumn('still-after');
                console.log(`reduced motion: the root's base at column ${before}, and ${after} after 1.5 s in the left edge band`);
                Math.abs(after - before) <= 1 || fail(`with reduced motion the edge band scrolled the view: the root's base from column ${before} to ${after}`);
            } finally {
                await keysPage.raw.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
            }
        }

        behaviour('the browser keeps its own keys on the playing screen, F5 too, and cancels only the game\'s');
        await ask("document.getElementById('canvas').focus()");
        await browserKeysLeftAlone('playing screen', true);
        const errors = keysPage.errors;
        errors.length === 0 || fail(`page errors: ${errors.join(' | ')}`);
    } finally {
        consoleAll.push(...keysPage.consoleLines);
        await keysPage.close();
    }
}

async function playOnTouchScreens() {
    const url = servedAt;
    const devices = [
        [new TouchScreen('phone-portrait', 390, 844, 3), { full: true }],
        [new TouchScreen('phone-landscape', 844, 390, 3), { full: false }],
        [new TouchScreen('tablet', 820, 1180, 2), { full: false }],
    ];
    const windows = [new TouchScreen('window-ratio-1', 1280, 800, 1, false), new TouchScreen('window-ratio-2', 1280, 800, 2, false)];
    for (const device of windows) {
        try {
            await playInWindow(device, url);
            const errors = device.page.errors;
            errors.length === 0 || fail(`page errors: ${errors.join(' | ')}`);
        } finally {
            consoleAll.push(...(device.page ? device.page.consoleLines : []));
            await device.close();
        }
    }
    for (const [device, how] of devices) {
        try {
            await playWithFingers(device, url, how);
            const errors = device.page.errors;
            errors.length === 0 || fail(`page errors: ${errors.join(' | ')}`);
        } finally {
            consoleAll.push(...(device.page ? device.page.consoleLines : []));
            await device.close();
        }
    }
}

let status = 0;
try {
    browser = await launch(engine, { downloadDir });
    console.log(`engine: ${browser.version}`);
    await play();
    await playByKeys(servedAt);
    if (browser.can.touch) {
        await playOnTouchScreens();
    } else {
        console.log(`(${browser.name}'s driver delivers touch actions as a mouse's: the phone and tablet gestures are not played in it)`);
    }
    console.log(`PASS: played in ${browser.version}: console lines, pages, growth, buds, cuts, context menu, ring, keys, ` +
        'edge scrolling, zoom by keys and buttons, photos downloaded and shared, music, Mute, a hidden page, the garden kept in IndexedDB ' +
        'and across reloads a moment after a bud or a cut, brought back by c and by Continue' +
        (engine === 'chromium' ? '; plain messages without WebGL or WebAssembly' : '') +
        (browser.can.touch ? '; on two phones and a tablet: the page fits, taps, finger drags, hold-to-cut, pinch ' +
            'zoom, two-finger pan, a lifted finger, Mute, a hidden page and Continue' : '') +
        ` (${shotCount} screenshots)`);
} catch (error) {
    status = 1;
    console.log(error instanceof Failure ? error.message : `FAIL: ${report.engine}: ${report.behaviour}: ${error.stack || error}`);
    console.log(`Screenshots and console output are in ${keepDir}`);
} finally {
    if (page) consoleAll.unshift(...page.consoleLines, ...page.errors.map((e) => `pageerror: ${e}`));
    writeFileSync(join(keepDir, 'console.txt'), `${consoleAll.join('\n')}\n`);
    if (status !== 0 && consoleAll.length) {
        console.log('Console output of the page:');
        for (const line of consoleAll.slice(-20)) console.log(`  ${line}`);
    }
    if (browser) await browser.close();
    await closeAll();
    if (status === 0 && !process.env.VIZIDEV_KEEP_PICTURES) rmSync(keepDir, { recursive: true, force: true });
}
process.exit(status);
