// The web build played in Chromium, Firefox or WebKit (--engine;
// tests/web/harness.mjs drives each), as short cases on the game's state.
// Each case opens a fresh page (storage of its own) for a test (?test:
// web/contract.mjs, vizidevTest), starts from a new game or a garden
// fixture it names (tests/fixtures/gardens), steps the game's clock and
// reads the game's state (app/GameState.h) and the page. Nothing in a case
// depends on another's leftovers, nor on how fast the machine is: the game's
// clock moves only as a case steps it.
//
// Input goes through the game's control (the same path as the page's events
// once the platform layer has read them) or through the page's own buttons
// (real clicks), but for what only the browser does with an event: one
// smoke case for each engine and kind of device sends real mouse, key and
// touch events and checks that each reached the game, and the cases on the
// browser's keys, scrolling and the right button's menu press real keys and
// buttons. Pixels are read only where the picture is the point: each
// screen against the game's own image, the photo against the canvas, no
// black edge at the world's bounds, a stalk's sharpness at a phone's pixels.
//
// --part=desktop: the desktop page (856 by 800, an 800 by 800 canvas beside
// the bar): its screens, the mouse, zoom, edge scrolling, photos and the real
// mouse and keys; --part=keys: the same page by keys, the browser's own keys,
// the sound, the gardens kept across reloads, and a browser without WebGL or
// WebAssembly; --part=windows: windows at pixel ratio 1 and 2, played with
// the mouse, and a tablet; --part=phones: a phone held either way. The
// tablet and the phones are played with fingers, only where the driver sends
// real touches (Chromium, Firefox). --case=TEXT runs the cases whose names hold it.
//
// Usage: node browser_end_to_end_test.mjs [--engine=NAME] [--part=desktop|keys|windows|phones] [--case=TEXT]
//            WEB_DIR SOURCE_DIR KEEP_DIR
//   WEB_DIR     the web build's output folder (build-web/web)
//   SOURCE_DIR  the project's root (res/, tests/fixtures, web/serve.mjs, web/node_modules)
//   KEEP_DIR    where a failing case leaves its pictures and the page's console
//               (a passing one too when VIZIDEV_KEEP_PICTURES is set)
// CHROMIUM and FIREFOX in the environment name the browsers (default
// /usr/bin/chromium, /usr/bin/firefox-esr).
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import {
    PNG, W, H, Failure, behaviour, closeAll, diff, fail, glErrorLines, isBlack, launch, match,
    pixel, poll, reference, report, serve, sourceDir, tgaSize, toCanvasPixels,
} from './harness.mjs';
import { canvasPoint, command, commands, gameRuns, pagePoint, testAddress } from './control.mjs';

const argv = process.argv.slice(2);
const option = (name, otherwise) => {
    const found = argv.find((a) => a.startsWith(`--${name}=`));
    return found ? found.slice(name.length + 3) : otherwise;
};
const engine = option('engine', 'chromium');
const part = option('part', 'desktop');
const only = option('case', process.env.VIZIDEV_CASE || '');
const [webDir, , keepDir] = argv.filter((a) => !a.startsWith('--'));
if (!webDir || !keepDir || !['desktop', 'keys', 'windows', 'phones'].includes(part)) {
    console.error('usage: browser_end_to_end_test.mjs [--engine=NAME] [--part=desktop|keys|windows|phones] [--case=TEXT] WEB_DIR SOURCE_DIR KEEP_DIR');
    process.exit(2);
}
rmSync(keepDir, { recursive: true, force: true });
mkdirSync(keepDir, { recursive: true });
const downloadDir = join(keepDir, 'downloads');
const keepPictures = !!process.env.VIZIDEV_KEEP_PICTURES;

// Generous deadlines for what the browser does in its own time (storage,
// sound, downloads, a page's load): waited for as states, never slept.
const BROWSER_MS = 30000;

// The devices a case plays on: a viewport of width by height CSS pixels at
// scale device pixels to each; touch ones are emulated phones and tablets.
const DEVICES = {
    desktop: { width: 856, height: 800, scale: 1 },
    'window-ratio-1': { width: 1280, height: 800, scale: 1 },
    'window-ratio-2': { width: 1280, height: 800, scale: 2 },
    'phone-portrait': { width: 390, height: 844, scale: 3, touch: true },
    'phone-landscape': { width: 844, height: 390, scale: 3, touch: true },
    tablet: { width: 820, height: 1180, scale: 2, touch: true },
};

// GLUT's codes, as the control takes keys.
const KEY = { enter: 13, ctrlZ: 26, c: 99, m: 109, p: 112, s: 115, u: 117, w: 119 };
const SPECIAL = { up: 101, home: 106, delete: 111 };  // Delete as Emscripten's GLUT hands it over
const MASK = { 0: 1, 1: 4, 2: 2 };  // Pointer Events' buttons: left, middle, right

const fixtureBytes = (name) => [...readFileSync(join(sourceDir, 'tests', 'fixtures', 'gardens', `${name}.garden`))];
// The checksum a garden file carries, at bytes 16 to 19, as the state gives a plant's.
const checksumOf = (bytes) => [19, 18, 17, 16].map((i) => bytes[i].toString(16).padStart(2, '0')).join('');
const stemsInFile = (bytes) => (bytes.length - 20) / 48;

const near = (a, b, within) => Math.abs(a - b) <= within;
const sameCamera = (a, b) => ['x', 'y', 'halfExtent'].every((k) => a.camera[k] === b.camera[k]);
const cameraText = (s) => `centre (${s.camera.x.toFixed(3)}, ${s.camera.y.toFixed(3)}), half extent ${s.camera.halfExtent.toFixed(3)}`;

// ---------------------------------------------------------------------------
// One case's game: a fresh page of its device, opened for a test.

let browser;
let base;

class Game {
    constructor(deviceName, caseName) {
        this.deviceName = deviceName;
        this.device = DEVICES[deviceName];
        this.caseName = caseName;
        this.pictures = [];
        this.held = 0;  // the mouse's buttons held, as Pointer Events' mask
    }

    async open(from) {
        const d = this.device;
        this.page = await browser.newPage({ width: d.width, height: d.height, scale: d.scale, mobile: !!d.touch, fresh: true });
        await this.page.goto(testAddress(base));
        await gameRuns(this.page);
        await this.until('the gardens kept in the browser were never read', () =>
            this.peek('!!(Module.gardens && Module.gardens.mounted)'));
        // The same random numbers for every case's buds, from here on (the
        // new garden's root drew its own as the game started).
        await this.cmd('seed 1');
        await this.measure();
        this.now = await this.step(1);
        if (from === 'title') return this.now;
        if (from === 'new') {
            await this.press(this.now.window.width / 2, this.now.window.height / 2);
        } else {
            // The page's own Open garden path (web/gardens.mjs): on the title
            // page it goes on to the instructions.
            const problem = await this.page.run((bytes) => {
                const at = Module._malloc(bytes.length);
                Module.HEAPU8.set(bytes, at);
                const said = Module.UTF8ToString(Module._vizidevOpenGarden(at, bytes.length));
                Module._free(at);
                return said;
            }, fixtureBytes(from));
            problem === '' || fail(`the fixture ${from}.garden did not open: ${problem}`);
        }
        this.now = await this.step(1);
        this.now.screen === 'instructions' || fail(`the game shows the ${this.now.screen} screen, not the instructions`);
        await this.press(this.now.window.width / 2, this.now.window.height / 2);
        this.now = await this.step(1);
        this.now.screen === 'playing' || fail(`a click on the instructions did not start play: the ${this.now.screen} screen`);
        return this.now;
    }

    async close() {
        if (this.page) await this.page.close();
    }

    // -- the control ---------------------------------------------------------

    cmd(line) {
        return command(this.page, line);
    }

    cmds(lines) {
        return commands(this.page, lines);
    }

    async step(frames = 1, ms = 20) {
        this.now = JSON.parse(await this.cmd(`step ${frames} ${ms}`));
        return this.now;
    }

    async state() {
        this.now = JSON.parse(await this.cmd('state'));
        return this.now;
    }

    // Steps of ms in runs of chunk frames until done(state), at most frames
    // of them; the last state, which the case then checks.
    async stepUntil(done, frames, { chunk = 5, ms = 20 } = {}) {
        let now = await this.state();
        for (let run = 0; run < frames && !done(now); run += chunk) now = await this.step(chunk, ms);
        return now;
    }

    // A world point in the canvas's pixels, as the state's camera sees it now.
    at(x, y) {
        return canvasPoint(this.now, x, y);
    }

    // The mouse, through the control: kind 0, as the page's pointer events
    // reach the game.
    mouseLine(type, button, x, y) {
        if (type === 0) this.held |= MASK[button];
        if (type === 2) this.held &= ~MASK[button];
        return `pointer 1 0 ${type} ${button} ${this.held} ${x} ${y} ${this.scale}`;
    }

    mouse(type, button, x, y) {
        return this.cmd(this.mouseLine(type, button, x, y));
    }

    press(x, y, button = 0) {
        return this.cmds([this.mouseLine(1, -1, x, y), this.mouseLine(0, button, x, y), this.mouseLine(2, button, x, y)]);
    }

    // Commands and steps in one call to the page: the state after the last step.
    async play(lines) {
        const replies = await this.cmds(lines);
        const last = replies.filter((reply) => reply.startsWith('{')).pop();
        if (last) this.now = JSON.parse(last);
        return this.now;
    }

    // A finger, through the control: kind 2, id one of its own.
    finger(id, type, x, y) {
        return `pointer ${id + 10} 2 ${type} ${type === 1 ? -1 : 0} ${type === 2 ? 0 : 1} ${x} ${y} ${this.scale}`;
    }

    key(code, times = 1) {
        return this.cmds(Array(times).fill([`key ${code}`, `keyup ${code}`]).flat());
    }

    special(code) {
        return this.cmds([`special ${code}`, `specialup ${code}`]);
    }

    // The right button pressed at the root's base and moved up its stalk: a
    // cut there, the button still held unless let go.
    async cutAtRoot({ release = true } = {}) {
        const { root } = this.now.plant;
        const from = this.at(root.x, root.y + 0.05);
        await this.mouse(1, -1, from.x, from.y);
        await this.mouse(0, 2, from.x, from.y);
        for (let i = 1; i <= 4; ++i) await this.mouse(1, -1, from.x + (i % 2), from.y - i * 2);
        if (release) await this.mouse(2, 2, from.x, from.y - 8);
        // A frame of no time: the plant as the cut left it.
        return this.step(1, 0);
    }

    // -- the page ------------------------------------------------------------

    async peek(expression) {
        try {
            return await this.page.peek(expression);
        } catch (e) {
            fail(`the page could not answer ${expression.slice(0, 80)}: ${e.message}`);
        }
    }

    until(message, check, deadline = BROWSER_MS) {
        return poll(message, check, deadline);
    }

    // Where the page shows the canvas, its drawing buffer, its buttons and
    // what there is to scroll.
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
                     ratio: window.devicePixelRatio, innerWidth: window.innerWidth, innerHeight: window.innerHeight,
                     scrollWidth: e.scrollWidth, scrollHeight: e.scrollHeight, scrollY: window.scrollY,
                     pageScale: window.visualViewport ? window.visualViewport.scale : 1, buttons };
        })()`);
        this.box = { x: this.layout.x, y: this.layout.y, w: this.layout.w, h: this.layout.h };
        // The canvas's pixels to a CSS pixel, as the page hands the game its events.
        this.scale = this.layout.pw / this.layout.w;
        return this.layout;
    }

    status() {
        return this.peek("document.getElementById('game-status').textContent");
    }

    button(id) {
        return this.peek(`(() => { const b = document.getElementById('${id}');
            return { hidden: b.hidden, disabled: b.disabled, title: b.title, label: b.getAttribute('aria-label') || '',
                     pressed: b.getAttribute('aria-pressed') }; })()`);
    }

    // A real click on one of the page's buttons, then a frame for the game to act.
    async click(id) {
        await this.page.clickElement(`#${id}`);
        return this.step(1);
    }

    audio() {
        return this.peek(audioProbe);
    }

    // A frame drawn again at the clock's moment (0 ms), and two of the
    // page's own frames to show it, then the canvas as shown, at the
    // device's pixels; square: the centred square the title and
    // instructions pages fill. Taken again should the page have laid the
    // canvas out anew meanwhile, which clears it. Kept for a failing case.
    async picture(name, { square = false } = {}) {
        for (let tries = 0; ; ++tries) {
            await this.peek('0');
            await this.page.fitViewport?.();
            // Every new size of the canvas the page hands the game, counted.
            const resized = () => this.peek(`(() => {
                if (!Module.resizesSeen) {
                    const resize = Module._vizidevResize;
                    Module.resizesSeen = 1;
                    Module._vizidevResize = (...size) => { Module.resizesSeen += 1; return resize(...size); };
                }
                return Module.resizesSeen; })()`);
            const before = JSON.stringify([await this.measure(), await resized()]);
            await this.step(1, 0);
            const { x, y, w, h } = this.box;
            const side = Math.min(w, h);
            const clip = square ? { x: x + (w - side) / 2, y: y + (h - side) / 2, width: side, height: side }
                : { x, y, width: w, height: h };
            // The page's notices and bar, which float over the play area,
            // hidden, and two frames painted so (a page for a test is in front).
            await this.peek(`(() => { ${overlays('hidden')}; return ${pageFrames(2)}; })()`);
            let buffer;
            try {
                buffer = await this.page.screenshot(clip);
            } finally {
                await this.peek(`(() => { ${overlays('')}; })()`);
            }
            if (JSON.stringify([await this.measure(), await resized()]) !== before && tries < 3) continue;
            this.pictures.push([name, buffer]);
            return PNG.sync.read(buffer);
        }
    }

    // No page errors and no GL errors, after every case.
    async noErrors() {
        const glError = await this.peek('Module.ctx.getError()');
        glError === 0 || fail(`WebGL reports error 0x${glError.toString(16)}`);
        const glLines = glErrorLines(this.page.consoleLines);
        glLines.length === 0 || fail(`the browser reports GL errors: ${glLines.join(' | ')}`);
        const errors = [...this.page.errors, ...(await this.peek('window.vizidevPageErrors || []'))];
        errors.length === 0 || fail(`the page has errors: ${[...new Set(errors)].join(' | ')}`);
    }

    keep(folder) {
        mkdirSync(folder, { recursive: true });
        for (const [name, buffer] of this.pictures) writeFileSync(join(folder, `${name}.png`), buffer);
        if (this.page) writeFileSync(join(folder, 'console.txt'), `${[...this.page.consoleLines, ...this.page.errors.map((e) => `pageerror: ${e}`)].join('\n')}\n`);
    }
}

// A finger held still at the root's base, on the game's clock, until it
// cuts, then drawn up the stalk and lifted: a cut there. Resolves to the
// state after the cut; g.held, the plant as the hold left it.
async function fingerCut(g) {
    const { root } = g.now.plant;
    const base = g.at(root.x, root.y + 0.05);
    await g.cmd(g.finger(0, 0, base.x, base.y));
    await g.step(6, 100);  // 0.6 s
    g.now.cutting || fail('a finger held still for 0.6 s does not turn to cutting');
    g.held = (await g.step(1, 0)).plant;
    await g.cmds([g.finger(0, 1, base.x, base.y - 26 * g.scale), g.finger(0, 1, base.x + 1, base.y - 12 * g.scale),
        g.finger(0, 1, base.x, base.y - 2 * g.scale), g.finger(0, 2, base.x, base.y - 2 * g.scale)]);
    return g.step(1, 0);
}

// What the tap on the audio output reads now: the context's state, clock and
// whether it is muted, and the loudness (root mean square, full scale 1) of
// its latest 2048 samples.
const audioProbe = `(() => {
    const out = typeof Module === 'object' && Module.audioOutput;
    if (!out) return { published: false, state: 'none', rms: 0, time: 0 };
    const context = out.context;
    let rms = 0;
    if (out.tap) {
        const data = new Float32Array(out.tap.fftSize);
        out.tap.getFloatTimeDomainData(data);
        rms = Math.sqrt(data.reduce((sum, v) => sum + v * v, 0) / data.length);
    }
    const sounding = out.stream(out.sounding);
    return { published: true, state: context ? context.state : 'not made', rms,
             time: context ? context.currentTime : 0, muted: out.muted, samples: out.samplesStarted || 0,
             looping: !!(sounding && sounding.node && sounding.node.loop) };
})()`;
const audioText = (a) => `the output is ${a.state}, loudness ${a.rms.toFixed(4)}${a.muted ? ', muted' : ''}`;

// The page's notices, its bar of controls and the keys' focus ring, hidden
// or shown again ('').
const overlays = (how) => `['notice', 'controls'].forEach((id) => { document.getElementById(id).style.visibility = '${how}'; });
    document.getElementById('canvas').style.outline = '${how === 'hidden' ? 'none' : ''}'`;

// Page frames: the page's own animation frames, which run no game frame on
// a page for a test; a real-time stretch measured in what the page did.
const pageFrames = (n) => `new Promise((done) => { let left = ${n}; const next = () => (--left > 0 ? requestAnimationFrame(next) : done(true)); requestAnimationFrame(next); })`;

// What a hidden page, another tab or a locked phone, looks like to the page.
const setHidden = (hidden) => `(() => {
    Object.defineProperty(document, 'hidden', { value: ${hidden}, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: '${hidden ? 'hidden' : 'visible'}', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
})()`;

// The garden being played, as the bytes of a garden file.
const gardenBytes = `(() => {
    const at = Module._malloc(4);
    const bytes = Module._vizidevGardenFile(at);
    const size = Module.HEAP32[at >> 2];
    Module._free(at);
    return Array.from(Module.HEAPU8.subarray(bytes, bytes + size));
})()`;

// The keys IndexedDB holds for the gardens.
const storedGardens = `new Promise((done) => {
    const request = indexedDB.open('/gardens');
    request.onerror = () => done([]);
    request.onsuccess = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); done([]); return; }
        const keys = db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        keys.onsuccess = () => { db.close(); done(keys.result.map(String)); };
        keys.onerror = () => { db.close(); done([]); };
    };
})`;

// What assistive technology is offered, checked by axe-core on the page as
// it shows: every violation fails, named with its first elements; the
// status must match said; the help speaks of the keys and of a mouse or a
// finger (words); one level-one heading.
const axeSource = readFileSync(createRequire(join(sourceDir, 'web', 'package.json')).resolve('axe-core/axe.min.js'), 'utf8');
async function checkAccessible(g, where, said, words = 'Mouse:') {
    const answer = await g.peek(`(async () => {
        if (!window.axe) (0, eval)(${JSON.stringify(axeSource)});
        const result = await axe.run(document, { resultTypes: ['violations'] });
        return {
            violations: result.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
                nodes: v.nodes.slice(0, 3).map((n) => n.target.join(' ')) })),
            status: document.getElementById('game-status').textContent,
            h1: [...document.querySelectorAll('h1')].map((h) => h.textContent),
            help: [...document.querySelectorAll('#help p')].filter((p) => getComputedStyle(p).display !== 'none')
                .map((p) => p.querySelector('b') ? p.querySelector('b').textContent : ''),
        };
    })()`);
    const { violations, status, h1, help } = answer;
    help.includes(words) && help.includes('Keys:') && help.length === 3 ||
        fail(`on the ${where} the help's paragraphs begin ${JSON.stringify(help)}, not with ${words} and Keys:`);
    violations.length === 0 || fail(`axe-core finds on the ${where}: ` +
        violations.map((v) => `${v.id} (${v.impact}: ${v.help}) at ${v.nodes.join(', ')}`).join('; '));
    said.test(status) || fail(`on the ${where} the status says ${JSON.stringify(status)}, not ${said}`);
    h1.length === 1 || fail(`the page has ${h1.length} level-one headings: ${JSON.stringify(h1)}`);
}

// The pictures: a page of the game's (mean and largest difference of 20 by
// 20 blocks), the backdrop of the part of the world seen (most blocks close).
function showsImage(img, name, what) {
    const m = match(toCanvasPixels(img), reference(name));
    m.mean <= 8 && m.worst <= 40 ||
        fail(`the canvas does not show ${what}: blocks differ from ${name} by ${m.mean.toFixed(1)} on average, ${m.worst.toFixed(1)} at most`);
}
function showsBackdrop(img, seen) {
    // background2.tga spans the world, 1024 pixels across its 32 units; the
    // view may see past the world on a long screen's longer side, where the
    // part of the canvas that shows the world is compared.
    const { camera, world } = seen;
    const seenPart = {
        left: Math.max(camera.left, world.left), right: Math.min(camera.right, world.right),
        bottom: Math.max(camera.bottom, world.bottom), top: Math.min(camera.top, world.top),
    };
    const perUnit = 1024 / (world.right - world.left);
    const crop = `${Math.round((seenPart.right - seenPart.left) * perUnit)}x${Math.round((seenPart.top - seenPart.bottom) * perUnit)}` +
        `+${Math.round((seenPart.left - world.left) * perUnit)}+${Math.round((world.top - seenPart.top) * perUnit)}`;
    const across = img.width / (camera.right - camera.left);
    const down = img.height / (camera.top - camera.bottom);
    const x0 = Math.round((seenPart.left - camera.left) * across);
    const y0 = Math.round((camera.top - seenPart.top) * down);
    const part = new PNG({ width: Math.round((seenPart.right - seenPart.left) * across), height: Math.round((seenPart.top - seenPart.bottom) * down) });
    PNG.bitblt(img, part, x0, y0, part.width, part.height, 0, 0);
    const m = match(toCanvasPixels(part), reference('background2.tga', crop));
    m.close >= 0.85 || fail(`the canvas does not show the backdrop: ${(m.close * 100).toFixed(0)}% of its blocks match it (${crop})`);
}

// Share of black (the clear colour) along each edge of a picture of any size.
function blackEdges(img) {
    const share = (count, at) => {
        let black = 0;
        for (let i = 0; i < count; ++i) black += isBlack(at(i)) ? 1 : 0;
        return black / count;
    };
    const { width: w, height: h } = img;
    return {
        top: share(w, (i) => pixel(img, i, 0)),
        bottom: share(w, (i) => pixel(img, i, h - 1)),
        left: share(h, (i) => pixel(img, 0, i)),
        right: share(h, (i) => pixel(img, w - 1, i)),
    };
}
// Where the view reaches past the world, the edge along that side lies
// wholly beyond it; a plant's stalks, grown across an edge, blacken part.
function noBlackEdge(img, where) {
    const edges = blackEdges(img);
    const black = Object.entries(edges).filter(([, share]) => share > 0.9).map(([edge]) => edge);
    black.length === 0 || fail(`${where} the ${black.join(' and ')} edge of the view is black: ${JSON.stringify(edges)}`);
}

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
const PHOTO_NAME = /^vizidev-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ\.png$/;
const photosOf = (page) => page.downloads().filter((name) => /^vizidev-.*\.png$/.test(name));

// The next photo downloaded beside those before.
async function downloadedPhoto(g, before) {
    await g.cmd('settle');
    let names = [];
    await g.until('no photo was downloaded', () => {
        names = photosOf(g.page).filter((name) => !before.includes(name));
        report.seen = `downloads: ${g.page.downloads().join(', ') || 'none'}`;
        return names.length > 0;
    });
    names.length === 1 || fail(`${names.length} photos were downloaded: ${names.join(', ')}`);
    return names[0];
}

// ---------------------------------------------------------------------------
// The cases. Each: name (the behaviour), device, from ('title', 'new' or a
// fixture), engines (all by default), run(g) with g.now the state as it
// starts.

const cases = [];
let section = 'desktop';  // the part that the cases added next belong to
const add = (c) => cases.push({ device: 'desktop', from: 'new', part: section, ...c });

// -- Start-up and the three screens ------------------------------------------

add({
    name: `the page opens in ${{ chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKitGTK' }[engine]}, titled "The Vizidev" ` +
        'with an 800 by 800 canvas, and the console shows the six texture lines in start-up order, then the sound line',
    from: 'title',
    async run(g) {
        const title = await g.page.title();
        title === 'The Vizidev' || fail(`the title is "${title}"`);
        const l = g.layout;
        l.w === W && l.h === H && l.pw === W && l.ph === H || fail(`the canvas is ${l.w}x${l.h} on the page, ${l.pw}x${l.ph} pixels`);
        const expected = [''];
        for (const name of ['background2', 'titlescreen', 'instructions', 'selector', 'vizidevStalk_green', 'circle_black']) {
            expected.push(`Loading texture ./res/images/${name}.tga...${tgaSize(`${name}.tga`)}:4`);
        }
        expected.push('Loading sounds...done.');
        const lines = await g.peek('Module.consoleLines');
        JSON.stringify(lines) === JSON.stringify(expected) ||
            fail(`the lines differ; expected ${JSON.stringify(expected)}, got ${JSON.stringify(lines)}`);
    },
});

add({
    name: 'the title page fills the canvas, with nothing of the plant; nothing that axe-core finds, one level-one heading, and a status that names the page',
    from: 'title',
    async run(g) {
        g.now.screen === 'title' || fail(`the game starts on the ${g.now.screen} screen`);
        showsImage(await g.picture('title'), 'titlescreen.tga', 'the title page');
        await checkAccessible(g, 'title page', /title page\. Click or press Enter to begin/);
    },
});

add({
    name: 'a click turns to the instructions page, which shows them; nothing that axe-core finds, and a status that names it',
    from: 'title',
    async run(g) {
        await g.press(400, 400);
        (await g.step(1)).screen === 'instructions' || fail(`a click left the game on the ${g.now.screen} screen`);
        showsImage(await g.picture('instructions'), 'instructions.tga', 'the instructions page');
        await checkAccessible(g, 'instructions page', /^How to play\. Click or press Enter to start\.$/);
    },
});

add({
    name: 'a second click starts play: the backdrop fills the canvas; nothing that axe-core finds, and a status that gives the plant\'s size',
    async run(g) {
        g.now.plant.stems === 1 || fail(`a new garden begins with ${g.now.plant.stems} stems`);
        showsBackdrop(await g.picture('playing'), g.now);
        await checkAccessible(g, 'playing screen', /^Playing: 1 stem\.$/);
    },
});

add({
    name: 'the plant grows by itself on the playing screen, from the root at (0, 3.75)',
    from: 'title',
    async run(g) {
        const { width, height } = g.now.window;
        await g.press(width / 2, height / 2);
        await g.step(1);
        await g.press(width / 2, height / 2);
        // Play's first frame, with no time passed: nothing has grown yet.
        const start = (await g.step(1, 0)).plant;
        g.now.screen === 'playing' && start.root.length === 0 ||
            fail(`with no time passed the root is ${start.root.length} long on the ${g.now.screen} screen`);
        const lengths = [];
        for (const frames of [2, 8, 40]) lengths.push((await g.step(frames)).plant.root.length);
        const { root } = g.now.plant;
        root.x === 0 && near(root.y, 3.75, 1e-6) || fail(`the root stands at (${root.x}, ${root.y})`);
        // The root's own growing time comes from the random numbers the game
        // started with, under half a second: it may be done within a frame.
        // Drawn without growing, it would keep the first size it has on the
        // title page, 1.25 wide.
        lengths[0] > 0 && lengths[1] >= lengths[0] && lengths[2] >= lengths[1] && lengths[2] >= 0.5 && root.width > 0 &&
            root.width < 1.25 && g.now.plant.bounds.top > start.bounds.top ||
            fail(`the root's length after 0.04, 0.2 and 1 s of play: ${lengths.map((l) => l.toFixed(3)).join(', ')}; its width ${root.width}`);
    },
});

// -- The mouse, through the control ------------------------------------------

add({
    name: 'a left drag near the plant adds stems along it',
    from: 'root',
    async run(g) {
        const before = g.now.plant.stems;
        const { root, bounds } = g.now.plant;
        const start = g.at(root.x, (root.y + bounds.top) / 2);
        const lines = [g.mouseLine(1, -1, start.x, start.y), g.mouseLine(0, 0, start.x, start.y)];
        for (let i = 1; i <= 15; ++i) lines.push(g.mouseLine(1, -1, start.x + (i % 3) - 1, start.y - i * 10), 'step 2 20');
        lines.push(g.mouseLine(2, 0, start.x, start.y - 150));
        await g.play(lines);
        await g.step(50);
        g.now.plant.stems >= before + 3 || fail(`a drag up from the root left ${g.now.plant.stems} stems, ${before} before`);
    },
});

add({
    name: 'a right drag from the root\'s base cuts everything away but the root',
    from: 'young',
    async run(g) {
        const { stems, checksum } = g.now.plant;
        stems > 10 || fail(`the young garden has ${stems} stems`);
        await g.cutAtRoot();
        g.now.plant.stems === 1 || fail(`the cut left ${g.now.plant.stems} stems of ${stems}`);
        g.now.undo === 1 || fail(`the cut is ${g.now.undo} gestures to undo`);
        g.now.plant.checksum !== checksum || fail('the plant is as it was');
    },
});

for (const [how, undo] of [
    ['u', (g) => g.key(KEY.u)],
    ['Ctrl+Z', (g) => g.key(KEY.ctrlZ)],
    ['the Undo button', (g) => g.page.clickElement('#undo')],
]) {
    add({
        name: `${how} puts the cut branches back; with nothing to undo the Undo button is disabled`,
        from: 'young',
        async run(g) {
            const { checksum, stems } = (await g.step(1, 0)).plant;
            await g.cutAtRoot();
            g.now.plant.stems === 1 || fail(`the cut left ${g.now.plant.stems} stems`);
            const offered = await g.button('undo');
            !offered.hidden && !offered.disabled && /\(u/.test(offered.title) || fail(`after a cut the Undo button is ${JSON.stringify(offered)}`);
            await undo(g);
            await g.step(1, 0);
            g.now.plant.checksum === checksum && g.now.plant.stems === stems ||
                fail(`after ${how} the plant has ${g.now.plant.stems} stems of the ${stems} before the cut, checksum ${g.now.plant.checksum}, not ${checksum}`);
            g.now.undo === 0 || fail(`${g.now.undo} cuts are left to undo`);
            (await g.button('undo')).disabled || fail('with nothing to undo the Undo button is not disabled');
        },
    });
}

add({
    name: 'a cut branch falls away below where it stood, then is gone; u puts it back',
    from: 'young',
    async run(g) {
        await g.cutAtRoot();
        g.now.falling.pieces > 0 || fail('the cut left nothing falling');
        const { stems } = (await g.step(1)).plant;
        await g.step(14);  // 0.3 s
        g.now.falling.pieces > 0 && g.now.falling.drop > 0.5 ||
            fail(`0.3 s after the cut ${g.now.falling.pieces} pieces fall, ${g.now.falling.drop.toFixed(2)} below where they stood`);
        await g.step(30);  // 0.9 s
        g.now.falling.pieces === 0 || fail(`0.9 s after the cut ${g.now.falling.pieces} pieces still fall`);
        await g.key(KEY.u);
        (await g.step(1)).plant.stems > stems && g.now.undo === 0 || fail(`u did not put the cut branches back: ${g.now.plant.stems} stems`);
    },
});

add({
    name: 'with reduced motion asked for, a cut branch fades where it stood, and is gone in a quarter of a second',
    engines: ['chromium'],
    from: 'young',
    async run(g) {
        await g.page.raw.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
        await g.until('the game was not told that reduced motion is asked for', async () => (await g.step(1)).reducedMotion);
        await g.cutAtRoot();
        await g.step(5);  // 0.1 s
        g.now.falling.pieces > 0 && g.now.falling.drop === 0 ||
            fail(`0.1 s after the cut ${g.now.falling.pieces} pieces show, ${g.now.falling.drop.toFixed(2)} below where they stood`);
        await g.step(8);  // 0.26 s
        g.now.falling.pieces === 0 || fail(`a quarter of a second after the cut ${g.now.falling.pieces} pieces still show`);
    },
});

add({
    name: 'plain movement shows the ring at the tip of the nearest stem, where the pointer is',
    from: 'root',
    async run(g) {
        const { root, bounds } = g.now.plant;
        const tip = { x: root.x, y: bounds.top };
        const p = g.at(tip.x + 0.2, tip.y - 0.3);
        await g.mouse(1, -1, p.x, p.y);
        const s = await g.step(1);
        s.ring.stem === 0 && s.ring.by === 'pointer' || fail(`the ring is ${JSON.stringify(s.ring)}`);
        near(s.ring.x, tip.x, 0.05) && near(s.ring.y, tip.y, 0.05) || fail(`the ring is at (${s.ring.x}, ${s.ring.y}), the root's tip at (${tip.x}, ${tip.y})`);
        near(s.pointer.x, tip.x + 0.2, 0.05) && near(s.pointer.y, tip.y - 0.3, 0.05) ||
            fail(`the pointer is taken at (${s.pointer.x}, ${s.pointer.y}), not where it moved`);
    },
});

add({
    name: 'during a drag with the right button no ring shows, and plain movement brings it back',
    from: 'root',
    async run(g) {
        const { root, bounds } = g.now.plant;
        const p = g.at(root.x + 0.2, bounds.top - 0.3);
        await g.mouse(1, -1, p.x, p.y);
        (await g.step(1)).ring.stem === 0 || fail('plain movement showed no ring');
        await g.mouse(0, 2, p.x, p.y);
        await g.mouse(1, -1, p.x + 1, p.y);
        (await g.step(1)).ring.by === 'none' || fail(`with the right button held the ring is ${JSON.stringify(g.now.ring)}`);
        await g.mouse(2, 2, p.x + 1, p.y);
        await g.mouse(1, -1, p.x, p.y);
        (await g.step(1)).ring.stem === 0 || fail(`after the drag plain movement shows no ring: ${JSON.stringify(g.now.ring)}`);
        g.now.plant.stems === 1 || fail(`the drag changed the root alone into ${g.now.plant.stems} stems`);
    },
});

add({
    name: 'the pointer acts where it is: in the edge band the view scrolls at once, and stops as soon as the pointer leaves it',
    from: 'root',
    async run(g) {
        const before = g.now;
        await g.mouse(1, -1, 120, 400);
        await g.step(1);
        g.now.camera.scrollX !== 0 && g.now.camera.x < before.camera.x ||
            fail(`in the left band the view does not scroll left at once: ${cameraText(g.now)}, ${cameraText(before)} before`);
        await g.mouse(1, -1, 400, 400);
        const left = await g.step(1);
        left.camera.scrollX === 0 && left.camera.scrollY === 0 || fail(`out of the band the view still scrolls at ${left.camera.scrollX}`);
        await g.step(25);
        sameCamera(g.now, left) || fail(`out of the band the view moved on from ${cameraText(left)} to ${cameraText(g.now)}`);
    },
});

for (const [side, x, y, prepare] of [
    ['left', 2, 400], ['right', 797, 400], ['top', 400, 2],
    // The view starts on the world's bottom: it is taken up first.
    ['bottom', 400, 797, async (g) => { await g.mouse(1, -1, 400, 2); await g.step(50); }],
]) {
    add({
        name: `the pointer in the ${side} edge band scrolls the view that way until the world's ${side} edge meets the window's, and no further`,
        from: 'root',
        async run(g) {
            if (prepare) await prepare(g);
            const start = g.now.camera[side];
            await g.mouse(1, -1, x, y);
            const reached = await g.stepUntil((s) => near(s.camera[side], s.world[side], 1e-9), 500);
            near(reached.camera[side], reached.world[side], 1e-9) ||
                fail(`after 10 s in the band the view's ${side} edge is at ${reached.camera[side]}, from ${start}; the world's at ${reached.world[side]}`);
            await g.step(25);
            sameCamera(g.now, reached) || fail(`the view went on past the world's edge, to ${cameraText(g.now)}`);
        },
    });
}

// -- Zoom ---------------------------------------------------------------------

add({
    name: 'w zooms out: the plant covers less of the canvas',
    from: 'root',
    async run(g) {
        const before = g.now.camera.halfExtent;
        await g.key(KEY.w, 4);
        (await g.step(1)).camera.halfExtent > before || fail(`after four w the half extent is ${g.now.camera.halfExtent}, ${before} before`);
    },
});

add({
    name: 'fully zoomed out the whole world fits the canvas, and no edge of the view is black',
    from: 'root',
    async run(g) {
        await g.key(KEY.w, 14);
        const out = await g.step(1);
        const { camera, world } = out;
        const e = 1e-9;
        camera.left <= world.left + e && camera.right >= world.right - e && camera.bottom <= world.bottom + e && camera.top >= world.top - e ||
            fail(`fully zoomed out the view sees ${JSON.stringify(camera)} of the world ${JSON.stringify(world)}`);
        await g.key(KEY.w);
        sameCamera(await g.step(1), out) || fail(`w zooms out further: ${cameraText(g.now)}`);
        noBlackEdge(await g.picture('whole-world'), 'fully zoomed out');
    },
});

add({
    name: 's zooms in: the plant covers more of the canvas',
    from: 'root',
    async run(g) {
        const before = g.now.camera.halfExtent;
        await g.key(KEY.s, 4);
        (await g.step(1)).camera.halfExtent < before || fail(`after four s the half extent is ${g.now.camera.halfExtent}, ${before} before`);
    },
});

add({
    name: 'the Zoom out and Zoom in buttons do what w and s do, and name their keys',
    from: 'root',
    async run(g) {
        for (const [id, key] of [['zoom-out', KEY.w], ['zoom-in', KEY.s]]) {
            const { title } = await g.button(id);
            title.includes(`(${String.fromCharCode(key)})`) || fail(`the ${id} button's tooltip is "${title}"`);
            const before = g.now.camera.halfExtent;
            await g.key(key);
            const byKey = (await g.step(1)).camera.halfExtent - before;
            byKey !== 0 || fail(`${String.fromCharCode(key)} changed no zoom`);
            await g.click(id);
            near(g.now.camera.halfExtent - before, 2 * byKey, 1e-9) ||
                fail(`the ${id} button changed the half extent by ${g.now.camera.halfExtent - before - byKey}, the key by ${byKey}`);
        }
    },
});

// -- Keys and the page ---------------------------------------------------------
section = 'keys';

add({
    name: 'keys reach the game, and the page, which fills the window, has nothing to scroll',
    from: 'root',
    async run(g) {
        const l = g.layout;
        l.scrollWidth <= l.innerWidth && l.scrollHeight <= l.innerHeight ||
            fail(`the page is ${l.scrollWidth}x${l.scrollHeight} in a window of ${l.innerWidth}x${l.innerHeight}`);
        const before = g.now;
        await g.peek("document.getElementById('canvas').focus()");
        for (const key of ['Space', 'ArrowDown', 'PageDown', 'End', 'a']) await g.page.keyboard.press(key);
        // Upper-case W and S, typed as a player types them: with Shift held.
        await g.page.keyboard.down('Shift');
        await g.page.keyboard.press('W');
        await g.page.keyboard.press('S');
        await g.page.keyboard.up('Shift');
        // Space and Down are the game's; the others the game is not handed.
        await g.until('the keys did not reach the game', async () => (await g.step(1)).keyPresses >= before.keyPresses + 2);
        (await g.peek('window.scrollY')) === 0 || fail('the page scrolled');
        sameCamera(g.now, before) || fail(`keys other than w and s changed the view from ${cameraText(before)} to ${cameraText(g.now)}`);
    },
});

// The browser's keys, and one of the game's, pressed where the play area has
// the focus: only the game's is cancelled. A listener on the window, after
// the page's and the game's, sees whether one of them cancelled each key;
// what it saw is kept in the session's storage, which F5's reload leaves.
for (const [where, from, withF5] of [['title page', 'title', false], ['playing screen', 'root', true]]) {
    add({
        name: `the browser keeps its own keys on the ${where}${withF5 ? ', F5 too,' : ''} and the game cancels only its own`,
        from,
        async run(g) {
            await g.peek(`(() => {
                sessionStorage.setItem('keys-seen', '[]');
                window.addEventListener('keydown', (event) => {
                    const seen = JSON.parse(sessionStorage.getItem('keys-seen') || '[]');
                    seen.push({ key: event.key, ctrl: event.ctrlKey, cancelled: event.defaultPrevented,
                                focus: document.activeElement ? document.activeElement.tagName : '' });
                    sessionStorage.setItem('keys-seen', JSON.stringify(seen));
                });
                document.getElementById('canvas').focus();
            })()`);
            // The play area has the focus until Tab moves it on.
            const keys = ['ArrowLeft', 'Backspace', 'F12', 'F1', 'Tab'];
            for (const key of keys) await g.page.keyboard.press(key);
            await g.page.keyboard.down('Control');
            await g.page.keyboard.press('l');
            await g.page.keyboard.up('Control');
            if (withF5) await g.page.keyboard.press('F5');
            const wanted = [...keys, 'Ctrl+l', ...(withF5 ? ['F5'] : [])];
            const name = (k) => (k.ctrl && k.key !== 'Control' ? `Ctrl+${k.key}` : k.key);
            let seen = [];
            await g.until('the page never saw every key', async () => {
                seen = await g.page.peek("JSON.parse(sessionStorage.getItem('keys-seen') || '[]')").catch(() => []);
                report.seen = JSON.stringify(seen);
                return wanted.every((key) => seen.some((s) => name(s) === key));
            });
            for (const key of wanted) {
                const k = seen.find((s) => name(s) === key);
                const cancelled = key === 'ArrowLeft' && (k.focus === 'CANVAS' || k.focus === 'BODY');
                k.cancelled === cancelled || fail(`${key} was ${k.cancelled ? '' : 'not '}cancelled, with the focus on ${k.focus}`);
            }
            if (withF5) await gameRuns(g.page);
        },
    });
}

add({
    name: 'by keys alone, from a fresh load: c with no garden kept says so in the notice line',
    from: 'title',
    async run(g) {
        await g.key(KEY.c);
        await g.until('c with no garden kept says nothing', async () => /no garden/i.test((await g.step(1)).notice));
        const shown = await g.peek("document.getElementById('notice').hidden ? '' : document.getElementById('notice-text').textContent");
        /no garden/i.test(shown) || fail(`the notice line says ${JSON.stringify(shown)}`);
        g.now.screen === 'title' || fail(`c with no garden turned to the ${g.now.screen} screen`);
    },
});

add({
    name: 'by keys alone: Enter turns the title page, and the line about no garden goes with it; Enter starts play',
    from: 'title',
    async run(g) {
        await g.key(KEY.c);
        await g.until('c with no garden kept says nothing', async () => (await g.step(1)).notice !== '');
        await g.key(KEY.enter);
        (await g.step(1)).screen === 'instructions' || fail(`Enter left the ${g.now.screen} screen`);
        /^How to play\./.test(await g.status()) || fail(`the status says ${JSON.stringify(await g.status())}`);
        (await g.peek("document.getElementById('notice').hidden")) || fail('the line that there is no garden stays after the title page');
        await g.key(KEY.enter);
        (await g.step(1)).screen === 'playing' || fail(`a second Enter left the ${g.now.screen} screen`);
        /^Playing: 1 stem\.$/.test(await g.status()) || fail(`the status says ${JSON.stringify(await g.status())}`);
    },
});

add({
    name: 'by keys alone: Home then Enter buds the root, and the status says the new size at once',
    from: 'root',
    async run(g) {
        await g.special(SPECIAL.home);
        await g.key(KEY.enter);
        (await g.step(1)).plant.stems === 2 || fail(`Home and Enter left ${g.now.plant.stems} stems`);
        const said = await g.status();
        said === 'Playing: 2 stems. The ring is on stem 1 of 1 up from the root.' || /^Playing: 2 stems\./.test(said) ||
            fail(`the status says ${JSON.stringify(said)}`);
    },
});

add({
    name: 'by keys alone: Up moves the ring off the root, and the status says where it is',
    from: 'root',
    async run(g) {
        await g.special(SPECIAL.home);
        await g.key(KEY.enter);
        await g.step(50);  // the shoot grows out of the root's tip
        await g.special(SPECIAL.up);
        (await g.step(1)).ring.depth === 1 && g.now.ring.by === 'keys' || fail(`after Up the ring is ${JSON.stringify(g.now.ring)}`);
        const said = await g.status();
        /The ring is on stem 2 of [0-9]+ up from the root\./.test(said) || fail(`the status says ${JSON.stringify(said)}`);
    },
});

add({
    name: 'by keys alone: Home then Delete cuts at the root, the status says 1 stem, and still 1 a moment later; u puts the cut back, and the count with it',
    from: 'young',
    async run(g) {
        const { stems } = g.now.plant;
        await g.special(SPECIAL.home);
        await g.special(SPECIAL.delete);
        (await g.step(1)).plant.stems === 1 || fail(`Home and Delete left ${g.now.plant.stems} stems`);
        /^Playing: 1 stem\./.test(await g.status()) || fail(`the status says ${JSON.stringify(await g.status())}`);
        (await g.step(15, 100)).plant.stems === 1 || fail(`1.5 s after the cut the plant has ${g.now.plant.stems} stems`);
        /^Playing: 1 stem\./.test(await g.status()) || fail(`1.5 s after the cut the status says ${JSON.stringify(await g.status())}`);
        await g.key(KEY.u);
        (await g.step(1)).plant.stems === stems || fail(`u put back ${g.now.plant.stems} stems of ${stems}`);
        new RegExp(`^Playing: ${stems} stems\\.`).test(await g.status()) || fail(`after u the status says ${JSON.stringify(await g.status())}`);
    },
});

add({
    name: 'by keys alone: cut at the root, then Enter five times buds it to at least 6 stems',
    from: 'young',
    async run(g) {
        await g.special(SPECIAL.home);
        await g.special(SPECIAL.delete);
        (await g.step(1)).plant.stems === 1 || fail(`Home and Delete left ${g.now.plant.stems} stems`);
        for (let i = 0; i < 5; ++i) {
            await g.key(KEY.enter);
            await g.step(12);
        }
        g.now.plant.stems >= 6 || fail(`five Enters budded the root to ${g.now.plant.stems} stems`);
        /^Playing: ([6-9]|[1-9][0-9]+) stems\./.test(await g.status()) || fail(`the status says ${JSON.stringify(await g.status())}`);
    },
});

add({
    name: 'Space on the focused Mute button presses it, and again',
    from: 'root',
    async run(g) {
        await g.peek("document.getElementById('mute').focus()");
        for (const want of [true, false]) {
            await g.page.keyboard.press('Space');
            await g.until(`Space on the focused Mute button did not turn it ${want ? 'on' : 'off'}`, async () => {
                const muted = (await g.step(1)).muted;
                const pressed = (await g.button('mute')).pressed;
                report.seen = `the game is ${muted ? '' : 'not '}muted, aria-pressed ${pressed}`;
                return muted === want && pressed === String(want);
            });
        }
    },
});

add({
    name: 'with reduced motion asked for, the pointer resting in an edge band scrolls nothing',
    engines: ['chromium'],
    from: 'root',
    async run(g) {
        await g.page.raw.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
        await g.until('the game was not told that reduced motion is asked for', async () => (await g.step(1)).reducedMotion);
        const before = g.now;
        await g.mouse(1, -1, 12, 400);
        await g.step(75);
        sameCamera(g.now, before) && g.now.camera.scrollX === 0 ||
            fail(`with reduced motion the edge band scrolled the view from ${cameraText(before)} to ${cameraText(g.now)}`);
    },
});

// -- Photos --------------------------------------------------------------------
section = 'desktop';

add({
    name: 'p downloads a photo of the view, 1600 by 1600, named by its time; halved, it is the canvas without the ring',
    from: 'root',
    async run(g) {
        const before = photosOf(g.page);
        const canvas = await g.picture('before-photo');
        await g.key(KEY.p);
        await g.step(1);
        const name = await downloadedPhoto(g, before);
        PHOTO_NAME.test(name) || fail(`the photo is named ${name}`);
        await g.until('no console line for the photo', async () => (await g.peek('Module.consoleLines')).includes(`Saved a photo as ${name}`));
        const bytes = readFileSync(join(downloadDir, name));
        const photo = PNG.sync.read(bytes);
        photo.width === 1600 && photo.height === 1600 || fail(`the photo is ${photo.width}x${photo.height}`);
        const texts = pngTexts(bytes);
        texts.includes('Description: A plant of 1 stem, grown in The Vizidev') || fail(`the photo's text chunks: ${texts.join(' | ') || 'none'}`);
        const halved = { width: W, height: H, data: Buffer.alloc(W * H * 4) };
        for (let y = 0; y < H; ++y) {
            for (let x = 0; x < W; ++x) {
                for (let c = 0; c < 4; ++c) {
                    let sum = 0;
                    for (const [dx, dy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) sum += photo.data[((2 * y + dy) * 1600 + 2 * x + dx) * 4 + c];
                    halved.data[(y * W + x) * 4 + c] = Math.round(sum / 4);
                }
            }
        }
        g.pictures.push(['photo-halved', PNG.sync.write(Object.assign(new PNG({ width: W, height: H }), { data: halved.data }))]);
        const apart = diff(halved, canvas);
        apart.count <= 0.005 * W * H || fail(`the photo, halved, differs from the canvas in ${apart.count} pixels, in (${apart.left}, ${apart.top})-(${apart.right}, ${apart.bottom})`);
        diff(await g.picture('after-photo'), canvas).count === 0 || fail('the canvas changed with the photo');
    },
});

add({
    name: 'the Photo button does what p does, and names its key',
    from: 'root',
    async run(g) {
        const { title } = await g.button('photo');
        /\(p\)/.test(title) || fail(`the button's tooltip is "${title}"`);
        const before = photosOf(g.page);
        await g.click('photo');
        PHOTO_NAME.test(await downloadedPhoto(g, before)) || fail('the photo is not named by its time');
    },
});

add({
    name: 'where the browser can share files, Photo hands the PNG to the share sheet and downloads nothing',
    from: 'root',
    async run(g) {
        // The share sheet stubbed, recording what it was given, as a phone's
        // browser says it can share files; and every download link counted.
        await g.page.run(() => {
            window.sharedFiles = [];
            window.downloadsStarted = 0;
            const click = HTMLAnchorElement.prototype.click;
            HTMLAnchorElement.prototype.click = function () {
                if (this.download) window.downloadsStarted += 1;
                return click.call(this);
            };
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
        await g.click('photo');
        await g.cmd('settle');
        let shared = [];
        await g.until('nothing was handed to the share sheet', async () => {
            shared = await g.peek('window.sharedFiles');
            return shared.length > 0;
        });
        shared.length === 1 || fail(`the share sheet was given ${shared.length} files`);
        const [file] = shared;
        PHOTO_NAME.test(file.name) && file.type === 'image/png' || fail(`the share sheet was given ${file.name} of type ${file.type}`);
        // The PNG's signature, then its header: 1600 by 1600.
        file.head.startsWith('89504e470d0a1a0a') && file.head.slice(32, 48) === '0000064000000640' ||
            fail(`what was shared does not start as a PNG of 1600 by 1600: ${file.head}`);
        (await g.peek('window.downloadsStarted')) === 0 || fail('the photo was downloaded as well as shared');
    },
});

// -- Sound ---------------------------------------------------------------------
section = 'keys';

// Mute and the music: the button silences the output and brings it back, and
// a hidden page holds the music where it is. Its first press is the page's
// first click, which lets the sound out.
async function muteAndHiddenPage(g) {
    await g.click('mute');
    await g.until('Mute did not silence the output', async () => {
        const a = await g.audio();
        report.seen = audioText(a);
        return g.now.muted && a.muted && a.rms === 0;
    });
    /unmute/i.test((await g.button('mute')).label) || fail(`muted, the Mute button reads "${(await g.button('mute')).label}"`);
    await g.click('mute');
    await g.until('unmuting did not bring the music back', async () => {
        const a = await g.audio();
        report.seen = audioText(a);
        return !g.now.muted && a.state === 'running' && a.rms > 0.01;
    });
    await g.page.run((probe) => (0, eval)(probe), setHidden(true));
    await g.until('the music plays on while the page is hidden', async () => (await g.audio()).state === 'suspended');
    const pausedAt = (await g.audio()).time;
    await g.peek(pageFrames(10));
    (await g.audio()).time === pausedAt || fail('the music went on while the page was hidden');
    await g.page.run((probe) => (0, eval)(probe), setHidden(false));
    await g.until('the music did not go on when the page showed again', async () => {
        const a = await g.audio();
        report.seen = `${audioText(a)}, at ${a.time.toFixed(2)} s`;
        return a.state === 'running' && a.rms > 0.01 && a.time > pausedAt;
    });
}

add({
    name: 'the Mute button silences the output, and a second press brings the music back; a hidden page pauses the music, and a shown page resumes it',
    from: 'root',
    run: muteAndHiddenPage,
});

// -- Gardens kept --------------------------------------------------------------

add({
    name: 'hiding the page keeps the garden in IndexedDB; reloaded, c on the title page brings it back as it was',
    from: 'young',
    async run(g) {
        await g.special(SPECIAL.home);
        await g.key(KEY.enter);
        await g.step(25);
        const { checksum, stems } = g.now.plant;
        await g.peek(setHidden(true));
        await g.cmd('settle');
        let names = [];
        await g.until('no garden stored in IndexedDB', async () => {
            names = await g.peek(storedGardens);
            report.seen = `stored: ${names.join(', ') || 'nothing'}`;
            return names.some((name) => /^\/gardens\/\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ\.garden$/.test(name));
        });
        names.length === 1 || fail(`IndexedDB holds ${names.join(', ')}`);
        await g.page.reload();
        await gameRuns(g.page);
        await g.until('the gardens were never read again', () => g.peek('!!(Module.gardens && Module.gardens.mounted)'));
        await g.key(KEY.c);
        await g.until('c did not turn to the instructions page', async () => (await g.step(1)).screen === 'instructions');
        g.now.plant.checksum === checksum && g.now.plant.stems === stems ||
            fail(`the garden came back with ${g.now.plant.stems} stems, checksum ${g.now.plant.checksum}; it held ${stems}, ${checksum}`);
        const said = (await g.peek('Module.consoleLines')).filter((line) => /garden/i.test(line));
        said.length === 0 || fail(`the console says: ${said.join(' | ')}`);
        (await g.peek(storedGardens)).length === 1 || fail(`IndexedDB holds ${(await g.peek(storedGardens)).join(', ')}`);
    },
});

for (const [change, ms] of [['bud', 500], ['cut', 500], ['bud', 2000], ['cut', 2000]]) {
    add({
        name: `the page reloaded ${ms / 1000} s after a ${change}: Continue brings back the garden exactly as the page left it`,
        from: 'young',
        async run(g) {
            const before = g.now.plant.stems;
            await g.special(SPECIAL.home);
            if (change === 'bud') await g.key(KEY.enter);
            else await g.special(SPECIAL.delete);
            const changed = (await g.step(1)).plant.stems;
            await g.step(ms / 100, 100);
            // What the garden was is read as the page goes: a listener after
            // the game's own, on the same pagehide, keeps it in the tab's
            // session storage, which a reload keeps.
            await g.page.run((probe) => {
                window.addEventListener('pagehide', () => sessionStorage.setItem('vizidev-test-left', JSON.stringify((0, eval)(probe))));
            }, gardenBytes);
            await g.page.reload();
            await gameRuns(g.page);
            const left = JSON.parse((await g.peek("sessionStorage.getItem('vizidev-test-left')")) || '[]');
            left.length > 20 || fail('the page kept no garden of its own to compare');
            const stems = stemsInFile(left);
            (change === 'cut' ? changed === 1 && stems === 1 : changed === before + 1 && stems >= changed) ||
                fail(`the ${change} did not take: the garden held ${stems} stems as the page left it, ${changed} after the ${change}, ${before} before`);
            await g.until('the gardens were never read again', () => g.peek('!!(Module.gardens && Module.gardens.mounted)'));
            if (ms === 500) {
                await g.key(KEY.c);
            } else {
                await g.until('the title page offers no Continue button', async () => {
                    await g.step(1);
                    return !(await g.button('continue')).hidden;
                });
                await g.page.clickElement('#continue');
            }
            await g.until(`${ms === 500 ? 'c' : 'Continue'} did not turn to the instructions page`, async () => (await g.step(1)).screen === 'instructions');
            g.now.plant.checksum === checksumOf(left) && g.now.plant.stems === stems ||
                fail(`the garden came back with ${g.now.plant.stems} stems, checksum ${g.now.plant.checksum}, not the ${stems}, ${checksumOf(left)} it held`);
        },
    });
}

// -- Real input ----------------------------------------------------------------
section = 'desktop';

// The real mouse and keys, through the browser: each reaches the game, as the
// state's change shows. The first click also lets the music out.
add({
    name: 'real input reaches the game: before any click no music plays; a click turns the page and starts the music, which loops; ' +
        'a drag buds, a right drag cuts with a snip and opens no menu, a key zooms',
    from: 'title',
    async run(g) {
        // Where the page's own handlers left each right-button menu: a
        // listener on the window, after the canvas's, sees whether one kept it shut.
        await g.peek(`(() => { window.contextMenusSeen = [];
            window.addEventListener('contextmenu', (event) => {
                window.contextMenusSeen.push({ onCanvas: event.target.id === 'canvas', kept: event.defaultPrevented });
            }); })()`);
        const css = (x, y) => ({ x: g.box.x + x / g.scale, y: g.box.y + y / g.scale });
        for (let i = 0; i < 5; ++i) {
            await g.step(10);
            await g.peek(pageFrames(4));
            const a = await g.audio();
            a.published || fail('the page publishes no audio output (Module.audioOutput)');
            a.state !== 'running' && a.rms === 0 || fail(`music started before the first click: ${audioText(a)}`);
        }
        const middle = css(400, 400);
        await g.page.mouse.click(middle.x, middle.y);
        await g.until('a real click did not turn the title page', async () => (await g.step(1)).screen === 'instructions');
        await g.until('no music after the first click', async () => {
            const a = await g.audio();
            report.seen = audioText(a);
            return a.state === 'running' && a.rms > 0.01;
        });
        (await g.audio()).looping || fail('the sounding stream is not set to loop');
        await g.page.mouse.click(middle.x, middle.y);
        await g.until('a second real click did not start play', async () => (await g.step(1)).screen === 'playing');
        await g.step(100);

        const stems = g.now.plant.stems;
        const { root, bounds } = g.now.plant;
        const from = g.at(root.x, (root.y + bounds.top) / 2);
        let p = css(from.x, from.y);
        await g.page.mouse.move(p.x, p.y);
        await g.page.mouse.down();
        for (let i = 1; i <= 10; ++i) {
            p = css(from.x + (i % 3) - 1, from.y - i * 12);
            await g.page.mouse.move(p.x, p.y);
            await g.step(2);
        }
        await g.page.mouse.up();
        await g.until('a real drag budded nothing', async () => (await g.step(5)).plant.stems > stems);

        await g.step(25);
        const snips = g.now.snips;
        const samples = (await g.audio()).samples;
        const base = g.at(g.now.plant.root.x, g.now.plant.root.y + 0.05);
        p = css(base.x, base.y);
        await g.page.mouse.move(p.x, p.y);
        await g.page.mouse.down('right');
        for (let i = 1; i <= 4; ++i) {
            p = css(base.x + (i % 2), base.y - i * 2);
            await g.page.mouse.move(p.x, p.y);
        }
        await g.until('a real right drag from the root\'s base did not cut back to the root', async () => (await g.step(1)).plant.stems === 1);
        g.now.snips === snips + 1 || fail(`the cut played ${g.now.snips - snips} snips`);
        await g.until('the cut\'s snip did not start in the sound output', async () => (await g.audio()).samples > samples);
        const menus = await g.peek('window.contextMenusSeen');
        const onCanvas = menus.filter((m) => m.onCanvas);
        onCanvas.length > 0 || fail('the right press raised no contextmenu event to check');
        onCanvas.every((m) => m.kept) || fail(`the context menu opens over the canvas: ${onCanvas.filter((m) => !m.kept).length} of ${onCanvas.length} not blocked`);
        // WebKitGTK's driver never lets the right button go in the page.
        if (engine !== 'webkit') await g.page.mouse.up('right');

        const zoom = g.now.camera.halfExtent;
        await g.peek("document.getElementById('canvas').focus()");
        await g.page.keyboard.press('w');
        await g.until('a real w did not zoom out', async () => (await g.step(1)).camera.halfExtent > zoom);
    },
});

// -- Without WebGL or WebAssembly (Chromium, whose flags take them away) --------
section = 'keys';

for (const [flag, missing] of [['--disable-webgl', 'WebGL'], ['', 'WebAssembly']]) {
    add({
        name: `without ${missing} the page says so plainly and starts nothing`,
        engines: ['chromium'],
        from: null,
        async run() {
            const puppeteer = createRequire(join(sourceDir, 'web', 'package.json'))('puppeteer-core');
            const bare = await puppeteer.launch({
                executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                headless: true,
                args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', flag].filter(Boolean),
            });
            try {
                const barePage = await bare.newPage();
                barePage.on('pageerror', () => {});
                if (missing === 'WebAssembly') await barePage.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
                const requested = [];
                barePage.on('request', (request) => requested.push(request.url()));
                await barePage.goto(base, { waitUntil: 'load' });
                const said = await barePage.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
                said.includes(`needs ${missing}`) || fail(`the page shows "${said}"`);
                const started = requested.filter((address) => /vizidev\.(js|wasm|data)$/.test(address));
                started.length === 0 || fail(`the page still fetched ${started.join(', ')}`);
            } finally {
                await bare.close();
            }
        },
    });
}

// ---------------------------------------------------------------------------
// Windows, phones and tablets: the play area fills the screen, whatever its
// shape, at the device's own pixels.

const devices = ['window-ratio-1', 'window-ratio-2', 'phone-portrait', 'phone-landscape', 'tablet'];
const devicePart = (device) => (device.startsWith('phone') ? 'phones' : 'windows');
const addOn = (device, c) => cases.push({ from: 'new', ...c, device, part: devicePart(device), name: `${device}: ${c.name}` });

for (const device of devices) {
    const touch = !!DEVICES[device].touch;
    // A press where the game's pages turn: a finger's tap, or a mouse's click.
    const tap = async (g, x, y) => {
        if (!touch) return g.press(x, y);
        return g.cmds([g.finger(0, 0, x, y), g.finger(0, 2, x, y)]);
    };

    addOn(device, {
        name: 'the play area fills the screen at the device\'s own pixels, and the page neither scrolls nor zooms',
        from: 'title',
        async run(g) {
            const l = g.layout;
            const share = (l.w * l.h) / (l.innerWidth * l.innerHeight);
            report.seen = `canvas ${l.w}x${l.h} CSS px at (${l.x}, ${l.y}) in ${l.innerWidth}x${l.innerHeight}, ` +
                `${(share * 100).toFixed(1)}% of it; buffer ${l.pw}x${l.ph} at pixel ratio ${l.ratio}; page ${l.scrollWidth}x${l.scrollHeight}, scale ${l.pageScale}`;
            share >= 0.9 || fail(`the play area is under 90% of the viewport: ${report.seen}`);
            l.x >= 0 && l.y >= 0 && l.x + l.w <= l.innerWidth + 0.5 && l.y + l.h <= l.innerHeight + 0.5 || fail(`the canvas is not wholly on screen: ${report.seen}`);
            if (Math.round(l.w * l.ratio) * Math.round(l.h * l.ratio) > 4.2e6) {
                l.pw * l.ph <= 4.2e6 && l.pw * l.ph > 4.1e6 || fail(`the buffer is not capped at 4.2 million pixels: ${report.seen}`);
            } else {
                near(l.pw, l.w * l.ratio, 1) && near(l.ph, l.h * l.ratio, 1) || fail(`the buffer is not at the device's own pixels: ${report.seen}`);
            }
            near(l.pw / l.ph, l.w / l.h, 0.01) || fail(`the buffer is stretched: ${report.seen}`);
            g.now.window.width === l.pw && g.now.window.height === l.ph || fail(`the game draws ${g.now.window.width}x${g.now.window.height}: ${report.seen}`);
            l.scrollWidth <= l.innerWidth && l.scrollHeight <= l.innerHeight || fail(`the page can scroll: ${report.seen}`);
            l.pageScale === 1 || fail(`the page is shown scaled: ${report.seen}`);
            for (const id of ['zoom-out', 'zoom-in', 'mute', 'photo', 'more']) l.buttons.some((b) => b.id === id) || fail(`no ${id} button`);
            for (const b of l.buttons) {
                b.w >= 44 && b.h >= 44 || fail(`the ${b.id} button is ${b.w}x${b.h} CSS pixels`);
                b.label || fail(`the ${b.id} button has no name`);
                b.x >= 0 && b.x + b.w <= l.innerWidth + 0.5 && b.y >= 0 && b.y + b.h <= l.innerHeight + 0.5 || fail(`the ${b.id} button is off screen: ${JSON.stringify(b)}`);
            }
            const keys = Object.fromEntries(l.buttons.map((b) => [b.id, b.title]));
            /\(w\)/.test(keys['zoom-out']) && /\(s\)/.test(keys['zoom-in']) && /\(m\)/.test(keys.mute) && /\(p\)/.test(keys.photo) ||
                fail(`the buttons' tooltips do not name their keys: ${JSON.stringify(keys)}`);
        },
    });

    addOn(device, {
        name: `${touch ? 'taps' : 'clicks'} turn the title and instructions pages to play, each screen showing as it should and saying so`,
        from: 'title',
        async run(g) {
            // A finger's words where the browser reports a touch screen's
            // coarse pointer; Firefox's emulated phone reports a fine one.
            const coarse = await g.peek("matchMedia('(pointer: coarse)').matches");
            const go = coarse ? 'Tap' : 'Click or press Enter';
            const words = coarse ? 'Finger:' : 'Mouse:';
            showsImage(await g.picture('title', { square: true }), 'titlescreen.tga', 'the title page');
            await checkAccessible(g, 'title page', new RegExp(`title page\\. ${go} to begin`), words);
            const { width, height } = g.now.window;
            await tap(g, width / 2, height / 2);
            (await g.step(1)).screen === 'instructions' || fail(`a ${touch ? 'tap' : 'click'} left the ${g.now.screen} screen`);
            // In a finger's words once a finger has touched the game.
            showsImage(await g.picture('instructions', { square: true }), touch ? 'instructions_touch.tga' : 'instructions.tga', 'the instructions page');
            await checkAccessible(g, 'instructions page', new RegExp(`^How to play\\. ${go} to start\\.$`), words);
            await tap(g, width / 2, height / 2);
            (await g.step(1)).screen === 'playing' || fail(`a second ${touch ? 'tap' : 'click'} left the ${g.now.screen} screen`);
            showsBackdrop(await g.picture('playing'), g.now);
            await checkAccessible(g, 'playing screen', /^Playing: 1 stem\.$/, words);
        },
    });

    addOn(device, {
        name: 'at the furthest zoom, and zoomed in and scrolled to each corner, no edge of the view is black',
        from: 'root',
        async run(g) {
            await g.key(KEY.w, 14);
            noBlackEdge(await g.picture('furthest'), 'at the furthest zoom');
            await g.key(KEY.s, 4);
            const { width, height } = (await g.step(1)).window;
            const inset = 10 * g.scale;
            for (const [x, y] of [[inset, inset], [width - inset, inset], [inset, height - inset], [width - inset, height - inset]]) {
                const where = `scrolled towards (${Math.round(x)}, ${Math.round(y)})`;
                if (touch) await g.cmd(g.finger(0, 0, x, y));
                else await g.mouse(1, -1, x, y);
                let last = await g.step(1);
                for (let run = 0; run < 40; ++run) {
                    const now = await g.step(1, 500);
                    if (sameCamera(now, last)) break;
                    last = now;
                }
                sameCamera(await g.step(1, 500), last) || fail(`${where} the view never came to rest: ${cameraText(g.now)}`);
                noBlackEdge(await g.picture(`corner-${Math.round(x)}-${Math.round(y)}`), where);
                if (touch) await g.cmd(g.finger(0, 3, x, y));
                else await g.mouse(1, -1, width / 2, height / 2);
                await g.step(1);
            }
        },
    });

    if (!touch) {
        addOn(device, {
            name: 'a real click turns the title page, and a click reaches the game where it landed',
            from: 'title',
            async run(g) {
                const middle = { x: g.box.x + g.box.w / 2, y: g.box.y + g.box.h / 2 };
                await g.page.mouse.click(middle.x, middle.y);
                await g.until('a real click did not turn the title page', async () => (await g.step(1)).screen === 'instructions');
                await g.page.mouse.click(middle.x, middle.y);
                await g.until('a second real click did not start play', async () => (await g.step(1)).screen === 'playing');
                const off = { x: g.box.x + g.box.w * 0.37 + 0.4, y: g.box.y + g.box.h * 0.61 + 0.3 };
                await g.page.mouse.click(off.x, off.y);
                await g.until('the click never reached the game', async () => {
                    const s = await g.step(1);
                    const landed = pagePoint(s, g.box, s.pointer.x, s.pointer.y);
                    report.seen = `clicked at (${off.x.toFixed(2)}, ${off.y.toFixed(2)}) CSS px; the game took (${landed.x.toFixed(2)}, ${landed.y.toFixed(2)})`;
                    return near(landed.x, off.x, 1) && near(landed.y, off.y, 1);
                });
            },
        });
        continue;
    }

    addOn(device, {
        name: 'real fingers reach the game: a tap turns the page and lands where it touched, a hold then drag cuts, a pinch zooms, and the page\'s own scale stays 1',
        from: 'title',
        async run(g) {
            const { touch: fingers } = g.page;
            fingers || fail('the page has no touch');
            const middle = { x: g.box.x + g.box.w / 2, y: g.box.y + g.box.h / 2 };
            await fingers.tap(middle.x, middle.y);
            await g.until('a real tap did not turn the title page', async () => (await g.step(1)).screen === 'instructions');
            await fingers.tap(middle.x, middle.y);
            await g.until('a second real tap did not start play', async () => (await g.step(1)).screen === 'playing');
            await g.step(15, 100);
            // A tap near the root: where it landed, and a bud.
            const stems = g.now.plant.stems;
            const { root, bounds } = g.now.plant;
            const near1 = g.at(root.x, (root.y + bounds.top) / 2);
            const at = { x: g.box.x + near1.x / g.scale + 0.4, y: g.box.y + near1.y / g.scale + 0.3 };
            await fingers.tap(at.x, at.y);
            await g.until('the tap never reached the game where it landed', async () => {
                const s = await g.step(1);
                const landed = pagePoint(s, g.box, s.pointer.x, s.pointer.y);
                report.seen = `tapped at (${at.x.toFixed(2)}, ${at.y.toFixed(2)}) CSS px; the game took (${landed.x.toFixed(2)}, ${landed.y.toFixed(2)})`;
                return near(landed.x, at.x, 1) && near(landed.y, at.y, 1);
            });
            await g.until('a real tap near the root budded nothing', async () => (await g.step(5)).plant.stems > stems);
            // A hold, on the game's clock, then a drag up the root's stalk: cutting, then the cut.
            await g.step(10, 100);
            const base = g.at(g.now.plant.root.x, g.now.plant.root.y + 0.05);
            const p = { x: g.box.x + base.x / g.scale, y: g.box.y + base.y / g.scale };
            await fingers.start([p]);
            await g.until('a finger held still never turned to cutting', async () => (await g.step(2, 100)).cutting);
            await fingers.move([{ x: p.x, y: p.y - 12 }]);
            await fingers.move([{ x: p.x + 1, y: p.y - 4 }]);
            await fingers.end();
            await g.until('a real hold then drag at the root did not cut back to the root', async () => (await g.step(1)).plant.stems === 1);
            // Two fingers drawn apart: the game zooms in, the page does not.
            const zoom = g.now.camera.halfExtent;
            const apart = [[], []];
            for (let i = 0; i <= 12; ++i) {
                const d = 60 + i * 10;
                apart[0].push({ x: middle.x - d / 2, y: middle.y });
                apart[1].push({ x: middle.x + d / 2, y: middle.y });
            }
            await fingers.gesture(apart);
            await g.until('a real pinch apart did not zoom the game in', async () => (await g.step(1)).camera.halfExtent < zoom);
            (await g.measure()).pageScale === 1 || fail(`the pinch zoomed the page instead of the game: its scale is ${g.layout.pageScale}`);
        },
    });

    addOn(device, {
        name: 'a tap near the root buds it; a one-finger drag buds along its path, far more than a tap',
        from: 'root',
        async run(g) {
            const { root, bounds } = g.now.plant;
            const start = g.at(root.x, (root.y + bounds.top) / 2);
            const before = g.now.plant.stems;
            await tap(g, start.x, start.y);
            const byTap = (await g.step(10, 100)).plant.stems - before;
            byTap > 0 || fail('a tap near the root budded nothing');
            const afterTap = g.now.plant.stems;
            const unit = g.scale * 12;
            const lines = [g.finger(0, 0, start.x, start.y)];
            for (let i = 1; i <= 25; ++i) lines.push(g.finger(0, 1, start.x + (i % 3) - 1, start.y - 2 * unit - i * unit));
            await g.play([...lines.flatMap((line) => [line, 'step 1 40']), g.finger(0, 2, start.x, start.y - 27 * unit)]);
            const byDrag = (await g.step(10, 100)).plant.stems - afterTap;
            byDrag >= 3 * byTap || fail(`a drag budded ${byDrag} stems, a tap ${byTap}: the drag is taken for a move with no finger`);
        },
    });

    addOn(device, {
        name: 'a hold-then-drag at the root cuts back to the root',
        from: 'young',
        async run(g) {
            const { root } = g.now.plant;
            const base = g.at(root.x, root.y + 0.05);
            (await fingerCut(g)).plant.stems === 1 || fail(`the hold then drag left ${g.now.plant.stems} stems`);
            g.now.cutting === false || fail('the lifted finger still cuts');
        },
    });

    addOn(device, {
        name: 'a thick stalk\'s edges go from dark to sky within 2 device pixels',
        from: 'young',
        async run(g) {
            // The root alone, as a cut leaves a grown plant's: a thick stalk.
            (await fingerCut(g)).plant.stems === 1 || fail(`the cut left ${g.now.plant.stems} stems`);
            await g.step(50);  // the cut branches gone
            const img = await g.picture('sharp');
            const { root, bounds } = g.now.plant;
            const ratio = img.width / g.now.window.width;
            const middle = g.at(root.x, (root.y + bounds.top) / 2);
            const rowY = Math.round(middle.y * ratio);
            const brightness = (px) => Math.max(...pixel(img, px, rowY));
            // The stalk's darkest pixel within a few of where the state puts it.
            let centre = Math.round(middle.x * ratio);
            for (let px = centre - 6; px <= centre + 6; ++px) if (brightness(px) < brightness(centre)) centre = px;
            brightness(centre) <= 64 || fail(`the root's stalk is not dark at device pixel (${centre}, ${rowY}): ${brightness(centre)}; ` +
                `the root ${JSON.stringify(root)}, the plant's top at ${bounds.top}`);
            const widths = [];
            for (const dir of [-1, 1]) {
                let px = centre;
                while (px > 0 && px < img.width - 1 && brightness(px) <= 64) px += dir;
                let between = 0;
                while (px > 0 && px < img.width - 1 && brightness(px) < 150) {
                    px += dir;
                    between += 1;
                }
                widths.push(between);
            }
            widths.every((n) => n <= 2) || fail(`a stalk's edge is blurred: ${widths.join(' and ')} device pixels between dark and sky`);
        },
    });

    if (device !== 'phone-portrait') continue;

    addOn(device, {
        name: 'the Undo button puts the cut branches back',
        from: 'young',
        async run(g) {
            (await fingerCut(g)).plant.stems === 1 || fail(`the cut left ${g.now.plant.stems} stems`);
            const { checksum, stems } = g.held;
            await g.page.clickElement('#undo');
            (await g.step(1, 0)).plant.checksum === checksum || fail(`the Undo button left ${g.now.plant.stems} stems of ${stems}`);
        },
    });

    addOn(device, {
        name: 'a finger held at an edge scrolls the view, and the scrolling stops once it lifts',
        from: 'root',
        async run(g) {
            const before = g.now;
            const at = { x: g.now.window.width * 0.125, y: g.now.window.height / 2 };
            await g.cmd(g.finger(0, 0, at.x, at.y));
            await g.step(10);
            g.now.camera.x < before.camera.x || fail(`a finger held in the left band did not scroll: ${cameraText(g.now)}`);
            await g.cmd(g.finger(0, 2, at.x, at.y));
            const lifted = await g.step(1);
            lifted.camera.left > lifted.world.left || fail('the view reached the world\'s edge before the finger lifted');
            await g.step(10, 100);
            sameCamera(g.now, lifted) || fail(`a lifted finger keeps scrolling: from ${cameraText(lifted)} to ${cameraText(g.now)}`);
        },
    });

    addOn(device, {
        name: 'a pinch apart zooms in as s does, and a pinch together zooms out as w does',
        from: 'root',
        async run(g) {
            const start = g.now.camera.halfExtent;
            const { width, height } = g.now.window;
            const pinch = (from, to) => {
                const lines = [];
                for (let i = 0; i <= 12; ++i) {
                    const d = (from + ((to - from) * i) / 12) * g.scale;
                    const type = i === 0 ? 0 : 1;
                    lines.push(g.finger(0, type, width / 2 - d / 2, height / 2), g.finger(1, type, width / 2 + d / 2, height / 2), 'step 1 20');
                }
                const d = to * g.scale;
                lines.push(g.finger(0, 2, width / 2 - d / 2, height / 2), g.finger(1, 2, width / 2 + d / 2, height / 2), 'step 1 20');
                return g.play(lines);
            };
            const far = 100 * (7 / 6) ** 3 * 1.06;  // three zoom steps, and a little
            const apart = (await pinch(100, far)).camera.halfExtent;
            apart < start || fail(`the pinch apart left the half extent at ${apart}, ${start} before`);
            await g.key(KEY.w, 3);
            near((await g.step(1)).camera.halfExtent, start, 1e-9) || fail(`the pinch apart zoomed in other than three s: three w make ${g.now.camera.halfExtent} of ${apart}, not ${start}`);
            const together = (await pinch(far, 100 / 1.06)).camera.halfExtent;
            together > start || fail(`the pinch together left the half extent at ${together}, ${start} before`);
            await g.key(KEY.s, 3);
            near((await g.step(1)).camera.halfExtent, start, 1e-9) || fail(`the pinch together zoomed out other than three w: three s make ${g.now.camera.halfExtent}, not ${start}`);
        },
    });

    addOn(device, {
        name: 'two fingers moved together pan the view with them, and stop at the world\'s edge',
        from: 'root',
        async run(g) {
            const { width, height } = g.now.window;
            const drag = (dx) => {
                const lines = [];
                for (let i = 0; i <= 10; ++i) {
                    const type = i === 0 ? 0 : 1;
                    const x = (dx * i) / 10;
                    lines.push(g.finger(0, type, width * 0.3 + x, height / 2), g.finger(1, type, width * 0.7 + x, height / 2), 'step 1 20');
                }
                lines.push(g.finger(0, 2, width * 0.3 + dx, height / 2), g.finger(1, 2, width * 0.7 + dx, height / 2), 'step 1 20');
                return g.play(lines);
            };
            const before = g.now;
            const unitsPerPixel = (before.camera.right - before.camera.left) / width;
            const dx = 40 * g.scale;
            const panned = await drag(dx);
            near(before.camera.x - panned.camera.x, dx * unitsPerPixel, 0.05) ||
                fail(`two fingers moved ${dx} pixels right moved the view by ${(before.camera.x - panned.camera.x).toFixed(3)}, not ${(dx * unitsPerPixel).toFixed(3)}`);
            for (let i = 0; i < 5; ++i) await drag(width * 0.3);
            near(g.now.camera.left, g.now.world.left, 1e-9) || fail(`the pan did not stop at the world's left edge: the view's left at ${g.now.camera.left}`);
        },
    });

    addOn(device, {
        name: 'Mute silences the output, a hidden page pauses the music and a shown page resumes it',
        from: 'root',
        run: muteAndHiddenPage,
    });

    addOn(device, {
        name: 'muted, reloaded: still muted; the Continue button continues the saved garden',
        from: 'young',
        async run(g) {
            await g.click('mute');
            g.now.muted || fail('the Mute button did not mute');
            const { checksum } = g.now.plant;
            await g.peek(setHidden(true));  // saves the garden, as a phone does when its page goes away
            await g.cmd('settle');
            await g.until('no garden stored in IndexedDB', async () => (await g.peek(storedGardens)).length === 1);
            await g.page.reload();
            await gameRuns(g.page);
            await g.until('no Continue button on the title page with a garden saved', async () => {
                await g.step(1);
                return !(await g.button('continue')).hidden;
            });
            await g.page.clickElement('#continue');
            await g.until('Continue did not turn to the instructions page', async () => (await g.step(1)).screen === 'instructions');
            // The button hides with the title page: the focus goes to the play area.
            const focus = await g.peek("document.activeElement ? document.activeElement.id || document.activeElement.tagName : 'nothing'");
            focus === 'canvas' || fail(`after Continue the focus is on ${focus}`);
            g.now.plant.checksum === checksum || fail(`Continue brought back a garden of ${g.now.plant.stems} stems, checksum ${g.now.plant.checksum}, not ${checksum}`);
            g.now.muted || fail('muting did not last across the reload');
            const a = await g.audio();
            !a.published || a.muted || a.state !== 'running' || fail(`the output plays after the reload: ${audioText(a)}`);
        },
    });
}

// ---------------------------------------------------------------------------

const chosen = cases.filter((c) => (c.part || 'desktop') === part && (!c.engines || c.engines.includes(engine)) &&
    (!only || c.name.includes(only)) && !(engine === 'webkit' && DEVICES[c.device].touch));
const slug = (text) => text.toLowerCase().replace(/[^a-z0-9]+/g, '-').slice(0, 80);

let passed = 0;
const failures = [];
try {
    browser = await launch(engine, { downloadDir });
    base = await serve(webDir);
    console.log(`engine: ${browser.version}; ${chosen.length} cases of the ${part} part, served at ${base}`);
    for (const c of chosen) {
        behaviour(c.name);
        const started = Date.now();
        const g = new Game(c.device, c.name);
        let failure = null;
        try {
            if (c.from !== null) await g.open(c.from);
            await c.run(g);
            if (c.from !== null) await g.noErrors();
        } catch (error) {
            failure = error instanceof Failure ? error.message : `FAIL: ${report.engine}: ${c.name}: ${error.stack || error}`;
        }
        const where = join(keepDir, slug(c.name));
        if (failure || keepPictures) g.keep(where);
        await g.close().catch(() => {});
        if (failure) {
            failures.push(failure);
            console.log(failure);
            console.log(`   pictures and the page's console are in ${where}`);
        } else {
            passed += 1;
            console.log(`   ok (${((Date.now() - started) / 1000).toFixed(1)} s)`);
        }
    }
} catch (error) {
    failures.push(`FAIL: ${report.engine}: ${report.behaviour}: ${error.stack || error}`);
    console.log(failures[failures.length - 1]);
} finally {
    if (browser) await browser.close();
    await closeAll();
}
console.log(`${passed} passed, ${failures.length} failed`);
for (const failure of failures) console.log(failure);
if (failures.length === 0 && !keepPictures) rmSync(keepDir, { recursive: true, force: true });
process.exit(failures.length === 0 ? 0 : 1);
