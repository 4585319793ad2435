// One harness for the browser tests in every engine, and for the browser
// benchmarks and the screenshot script beside them: the named behaviours
// and their failures, the pictures read from screenshots, the page served
// on 127.0.0.1, a display and a sound server of the test's own, and the
// three engines behind one small page API:
//   - Chromium, headless, through puppeteer-core and the DevTools protocol;
//   - Firefox ESR, in a window on a private Xvfb display (headless it has no
//     WebGL here), through puppeteer-core over WebDriver BiDi;
//   - WebKitGTK's MiniBrowser through its WebDriver (engines/webkit.mjs).
// A page of any engine offers goto, reload, title, peek (an expression read
// without handing the page a user gesture), run (a function, as puppeteer's
// evaluate), screenshot, mouse, keyboard, clickElement, consoleLines,
// errors, downloads and close; touch where the engine's driver sends real
// touches, else null; raw, the driver's own page, for what only one engine
// can do.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(join(sourceDir, 'web', 'package.json'));
export const { PNG } = require('pngjs');

export const ENGINES = ['chromium', 'firefox', 'webkit'];

// The positional arguments and --engine=NAME (chromium by default).
export function parseArguments(argv = process.argv.slice(2)) {
    const engineArg = argv.find((a) => a.startsWith('--engine='));
    const engine = engineArg ? engineArg.slice('--engine='.length) : 'chromium';
    if (!ENGINES.includes(engine)) {
        console.error(`unknown engine ${engine}: one of ${ENGINES.join(', ')}`);
        process.exit(2);
    }
    return { engine, paths: argv.filter((a) => !a.startsWith('--')).map((p) => resolve(p)) };
}

// ---------------------------------------------------------------------------
// Reporting: each step names the behaviour it checks, and a failure names it
// too. A check may leave what it saw in report.seen, which a failed poll adds.

export const report = { behaviour: '', seen: '', engine: '' };

export class Failure extends Error {}

export function behaviour(text) {
    report.behaviour = text;
    report.seen = '';
    console.log(`-- ${text}`);
}

export function fail(detail) {
    const where = report.engine ? `${report.engine}: ` : '';
    throw new Failure(`FAIL: ${where}${report.behaviour}: ${detail}`);
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export const deadlineMs = Number(process.env.VIZIDEV_TEST_DEADLINE || 30) * 1000;

// Runs check until it returns true or the deadline passes.
export async function poll(message, check, deadline = deadlineMs) {
    const end = Date.now() + deadline;
    for (;;) {
        if (await check()) {
            return;
        }
        if (Date.now() > end) {
            fail(`${message}${report.seen ? ` (${report.seen})` : ''}`);
        }
        await sleep(50);
    }
}

// Lines in the browser's console that say WebGL went wrong. A driver's note
// on performance (a stall while pixels are read back) is none.
export function glErrorLines(lines) {
    return lines.filter((line) => /WebGL|GL_INVALID|GL ERROR/i.test(line) &&
        !/GL Driver Message \(OpenGL, Performance/.test(line));
}

// ---------------------------------------------------------------------------
// Pictures: the canvas's 800 by 800 pixels, and the game's own images as
// references.

export const W = 800;
export const H = 800;

export function pixel(img, x, y) {
    const i = (y * img.width + x) * 4;
    return [img.data[i], img.data[i + 1], img.data[i + 2]];
}

export const isDark = (p) => p[0] <= 64 && p[1] <= 64 && p[2] <= 64;
export const isBlack = (p) => p[0] <= 16 && p[1] <= 16 && p[2] <= 16;

// How many pixels of [x0, x1) x [y0, y1) hold, and their bounding box.
export function boxWhere(x0, y0, x1, y1, holds) {
    const box = { count: 0, left: W, top: H, right: -1, bottom: -1 };
    for (let y = Math.max(0, y0); y < Math.min(H, y1); ++y) {
        for (let x = Math.max(0, x0); x < Math.min(W, x1); ++x) {
            if (holds(x, y)) {
                box.count += 1;
                box.left = Math.min(box.left, x);
                box.right = Math.max(box.right, x);
                box.top = Math.min(box.top, y);
                box.bottom = Math.max(box.bottom, y);
            }
        }
    }
    return box;
}

// The plant's pixels in [x0, x1) x [y0, y1). The outermost pixels are left
// out by default, as the desktop test does.
export function dark(img, x0 = 3, y0 = 3, x1 = W - 3, y1 = H - 3) {
    return boxWhere(x0, y0, x1, y1, (x, y) => isDark(pixel(img, x, y)));
}

// The pixels where two pictures differ by more than 32 in any channel.
export function diff(a, b) {
    return boxWhere(0, 0, W, H, (x, y) => {
        const p = pixel(a, x, y);
        const q = pixel(b, x, y);
        return Math.abs(p[0] - q[0]) > 32 || Math.abs(p[1] - q[1]) > 32 || Math.abs(p[2] - q[2]) > 32;
    });
}

// Share of black (clear colour) pixels in a column or a row of the canvas.
export function blackShare(img, { column, row }) {
    let black = 0;
    for (let i = 0; i < W; ++i) {
        if (isBlack(column !== undefined ? pixel(img, column, i) : pixel(img, i, row))) {
            black += 1;
        }
    }
    return black / W;
}

// Mean colour of each 20 by 20 block: a 40 by 40 picture.
function blocks(img) {
    const out = new Float64Array(40 * 40 * 3);
    for (let y = 0; y < H; ++y) {
        for (let x = 0; x < W; ++x) {
            const p = pixel(img, x, y);
            const b = (Math.floor(y / 20) * 40 + Math.floor(x / 20)) * 3;
            out[b] += p[0] / 400;
            out[b + 1] += p[1] / 400;
            out[b + 2] += p[2] / 400;
        }
    }
    return out;
}

// One of the game's images, cropped (ImageMagick geometry) and boxed down to
// 40 by 40, upright whichever way the file stores its rows.
const references = new Map();
export function reference(name, crop) {
    const key = `${name} ${crop || ''}`;
    if (references.has(key)) return references.get(key);
    const args = [join(sourceDir, 'res', 'images', name), '-auto-orient', '-alpha', 'off'];
    if (crop) {
        args.push('-crop', crop, '+repage');
    }
    args.push('-filter', 'box', '-resize', '40x40!', '-depth', '8', 'ppm:-');
    const result = spawnSync('convert', args);
    if (result.status !== 0) {
        fail(`ImageMagick cannot read res/images/${name}: ${result.stderr}`);
    }
    const data = result.stdout;
    // P6, width, height, maxval, one whitespace, then the pixels
    let fields = 0;
    let i = 0;
    while (fields < 4) {
        while (/\s/.test(String.fromCharCode(data[i]))) ++i;
        while (!/\s/.test(String.fromCharCode(data[i]))) ++i;
        ++fields;
    }
    const out = Float64Array.from(data.subarray(i + 1, i + 1 + 40 * 40 * 3));
    references.set(key, out);
    return out;
}

// How a shot matches a reference, block by block.
export function match(img, ref) {
    const got = blocks(img);
    let sum = 0;
    let worst = 0;
    let close = 0;
    for (let b = 0; b < 40 * 40; ++b) {
        const d = Math.max(...[0, 1, 2].map((c) => Math.abs(got[b * 3 + c] - ref[b * 3 + c])));
        sum += d;
        worst = Math.max(worst, d);
        close += d <= 12 ? 1 : 0;
    }
    return { mean: sum / 1600, worst, close: close / 1600 };
}

// Whether a shot shows one of the game's pages (titlescreen.tga, instructions.tga).
export function showsPage(img, name) {
    const m = match(img, reference(name));
    report.seen = `mean difference ${m.mean.toFixed(1)}, largest ${m.worst.toFixed(1)}`;
    return m.mean <= 8 && m.worst <= 40;
}

// The width and height a TGA file's header gives.
export function tgaSize(name) {
    const header = readFileSync(join(sourceDir, 'res', 'images', name)).subarray(0, 18);
    return `${header.readUInt16LE(12)}x${header.readUInt16LE(14)}`;
}

// A picture of any size, resampled to the canvas's 800 by 800 pixels.
export function toCanvasPixels(src) {
    if (src.width === W && src.height === H) return src;
    const out = { width: W, height: H, data: Buffer.alloc(W * H * 4) };
    for (let row = 0; row < H; ++row) {
        const sy = Math.min(src.height - 1, Math.floor(((row + 0.5) * src.height) / H));
        for (let col = 0; col < W; ++col) {
            const sx = Math.min(src.width - 1, Math.floor(((col + 0.5) * src.width) / W));
            src.data.copy(out.data, (row * W + col) * 4, (sy * src.width + sx) * 4, (sy * src.width + sx) * 4 + 4);
        }
    }
    return out;
}

// The page's notices float over the play area's top, on a touch screen the
// bar over one edge, and the keys' focus ring around the play area's inside:
// take(), a picture of the game on page of engine, runs without them.
// WebKit's pictures are of what was last painted, so there the page paints
// two frames first (Chromium and Firefox draw the page afresh for a
// picture, and a page in a background tab paints no frame at all).
export async function withoutOverlays(engine, page, take) {
    const painted = engine === 'webkit'
        ? 'new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))' : 'true';
    const show = (how) => page.peek(`(() => { ['notice', 'controls'].forEach((id) => { document.getElementById(id).style.visibility = '${how}'; });
        document.getElementById('canvas').style.outline = '${how === 'hidden' ? 'none' : ''}';
        return ${painted}; })()`);
    await show('hidden');
    try {
        return await take();
    } finally {
        await show('');
    }
}

// ---------------------------------------------------------------------------
// Processes of the test's own: each is ended by closeAll.

const processes = [];
const scratchFolders = [];

export function started(child) {
    processes.push(child);
    return child;
}

export async function closeAll() {
    for (const child of processes.reverse()) {
        if (child.exitCode === null && child.signalCode === null) child.kill();
    }
    processes.length = 0;
    for (const folder of scratchFolders) rmSync(folder, { recursive: true, force: true });
    scratchFolders.length = 0;
}

export function scratch(name) {
    const folder = mkdtempSync(join(tmpdir(), `vizidev-${name}-`));
    scratchFolders.push(folder);
    return folder;
}

// Serves folder with web/serve.mjs, as any static server would; resolves to
// its address, "http://127.0.0.1:PORT/".
export async function serve(folder) {
    const server = started(spawn(process.execPath, [join(sourceDir, 'web', 'serve.mjs'), folder, '0'], {
        stdio: ['ignore', 'pipe', 'inherit'],
    }));
    return new Promise((done, failed) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
            if (m) done(m[0]);
        });
        server.on('exit', (code) => failed(new Error(`the server stopped (${code})`)));
    });
}

// An X display of the test's own, for an engine that needs a window: Xvfb
// picks a free number itself (-displayfd), so runs never share a display.
// Sets DISPLAY for this process and those it starts.
export async function startDisplay() {
    const xvfb = started(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp',
        '-noreset'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] }));
    const number = await new Promise((done, failed) => {
        let text = '';
        xvfb.stdio[3].on('data', (chunk) => {
            text += chunk;
            if (text.includes('\n')) done(text.trim());
        });
        xvfb.on('exit', (code) => failed(new Error(`Xvfb ended (${code})`)));
        setTimeout(() => failed(new Error('Xvfb did not start within 20 s')), 20000);
    });
    process.env.DISPLAY = `:${number}`;
    return process.env.DISPLAY;
}

// A sound server of the test's own with an output to nowhere, for Firefox,
// whose audio stays suspended where there is no sound server. Sets
// PULSE_SERVER for the browsers started after it.
export async function startSoundServer() {
    const runtime = scratch('pulse');
    started(spawn('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '-n',
        '--load=module-null-sink', '--load=module-native-protocol-unix', '--load=module-always-sink'], {
        stdio: 'ignore', env: { ...process.env, XDG_RUNTIME_DIR: runtime, HOME: runtime },
    }));
    const socket = join(runtime, 'pulse', 'native');
    const end = Date.now() + 10000;
    while (!existsSync(socket)) {
        if (Date.now() > end) throw new Error('the sound server did not start within 10 s');
        await sleep(50);
    }
    process.env.PULSE_SERVER = `unix:${socket}`;
}

// ---------------------------------------------------------------------------
// The engines.

const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 ' +
    '(KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36';

// Finished downloads in folder, sorted: Chromium names one in progress
// .crdownload until it is done; Firefox writes NAME.part beside an empty
// NAME.
function finishedDownloads(folder) {
    const names = existsSync(folder) ? readdirSync(folder) : [];
    return names.filter((name) => !/\.(crdownload|part)$/.test(name) && !names.includes(`${name}.part`) &&
        statSync(join(folder, name)).size > 0).sort();
}

// A page of Chromium or Firefox, through puppeteer.
class PuppeteerPage {
    constructor(owner, page, context, ownsContext, downloadDir, name) {
        Object.assign(this, { owner, raw: page, context, ownsContext, downloadDir, name });
        this.consoleLines = [];
        this.errors = [];
        const prefix = name ? `${name} ` : '';
        page.on('console', (message) => this.consoleLines.push(`${prefix}${message.type()}: ${message.text()}`));
        page.on('pageerror', (error) => this.errors.push(`${prefix}${error.message}`));
        this.mouse = {
            move: (x, y) => page.mouse.move(x, y),
            down: (button = 'left') => page.mouse.down({ button }),
            up: (button = 'left') => page.mouse.up({ button }),
            click: async (x, y) => {
                await page.mouse.move(x, y);
                await page.mouse.down();
                await page.mouse.up();
            },
        };
        // Puppeteer over BiDi knows the space bar by its key alone.
        const named = (key) => (key === 'Space' ? ' ' : key);
        this.keyboard = {
            press: (key) => page.keyboard.press(named(key)),
            down: (key) => page.keyboard.down(named(key)),
            up: (key) => page.keyboard.up(named(key)),
        };
        this.touch = null;
    }

    goto(url) {
        return this.raw.goto(url, { waitUntil: 'load' });
    }

    reload() {
        return this.raw.reload({ waitUntil: 'load' });
    }

    title() {
        return this.raw.title();
    }

    run(fn, ...args) {
        return this.raw.evaluate(fn, ...args);
    }

    async screenshot({ x, y, width, height }) {
        return Buffer.from(await this.raw.screenshot({ type: 'png', clip: { x, y, width, height } }));
    }

    clickElement(selector) {
        return this.raw.click(selector);
    }

    // The file at path chosen for the file input at inputSelector, as the
    // player chooses it after pressing button.
    async chooseFile(button, inputSelector, path) {
        const input = await this.raw.$(inputSelector);
        await input.uploadFile(path);
    }

    downloads() {
        return finishedDownloads(this.downloadDir);
    }

    async close() {
        if (this.ownsContext) await this.context.close().catch(() => {});
        else await this.raw.close().catch(() => {});
    }
}

class ChromiumPage extends PuppeteerPage {
    async open() {
        this.session = await this.raw.target().createCDPSession();
    }

    // Of the viewport as it is: laid out beyond it for the picture, as
    // puppeteer would by default, the page resizes its canvas, which clears it.
    async screenshot({ x, y, width, height }) {
        return Buffer.from(await this.raw.screenshot({ type: 'png', clip: { x, y, width, height }, captureBeyondViewport: false }));
    }

    // Chromium shows the file chooser that the button opens to the test.
    async chooseFile(button, inputSelector, path) {
        const [chooser] = await Promise.all([this.raw.waitForFileChooser(), this.raw.click(button)]);
        await chooser.accept([path]);
    }

    // Read through the DevTools protocol, without the user gesture that
    // puppeteer's evaluate hands the page.
    async peek(expression) {
        const reply = await this.session.send('Runtime.evaluate', {
            expression, returnByValue: true, userGesture: false, awaitPromise: true,
        });
        if (reply.exceptionDetails) {
            throw new Error(`${reply.exceptionDetails.text} ${reply.exceptionDetails.exception?.description || ''}`);
        }
        return reply.result.value;
    }
}

// Touch through the DevTools protocol's touch events. One finger's events
// carry the times a finger would give them, a hold and then a step every
// stepMs, however late a busy page takes them: a tap, a drag and a hold are
// told apart by those times. (Two fingers' are stamped as sent: Chromium
// then takes no later tap on a button for a click.)
class ChromiumTouch {
    constructor(page) {
        this.page = page;
    }

    async send(type, points, at) {
        await this.page.session.send('Input.dispatchTouchEvent', {
            type,
            touchPoints: points.map(({ x, y }, id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
            ...(at === undefined ? {} : { timestamp: at }),
        });
    }

    start(points) {
        return this.send('touchStart', points);
    }

    move(points) {
        return this.send('touchMove', points);
    }

    end() {
        return this.send('touchEnd', []);
    }

    async gesture(paths, { holdMs = 0, stepMs = 16 } = {}) {
        const stamped = paths.length === 1;
        let at = stamped ? Date.now() / 1000 : undefined;
        await this.send('touchStart', paths.map((p) => p[0]), at);
        if (holdMs) {
            await sleep(holdMs);
            if (stamped) at += holdMs / 1000;
        }
        for (let i = 1; i < paths[0].length; ++i) {
            if (stamped) at += Math.max(stepMs, 16) / 1000;
            await this.send('touchMove', paths.map((p) => p[i]), at);
            if (stepMs) await sleep(stepMs);
        }
        await this.send('touchEnd', [], stamped ? at + 0.016 : undefined);
    }

    async tap(x, y) {
        await this.send('touchStart', [{ x, y }]);
        await this.send('touchEnd', []);
    }
}

class FirefoxPage extends PuppeteerPage {
    async open() {
        this.connection = this.owner.raw.connection;
        this.contextId = this.raw.mainFrame()._id;
    }

    // Read over WebDriver BiDi without user activation, which puppeteer's
    // evaluate grants the page.
    async peek(expression) {
        const reply = await this.connection.send('script.evaluate', {
            expression, target: { context: this.contextId }, awaitPromise: true, userActivation: false,
            resultOwnership: 'none', serializationOptions: { maxObjectDepth: 20 },
        });
        if (reply.result.type === 'exception') {
            throw new Error(reply.result.exceptionDetails.text);
        }
        return fromBidi(reply.result.result);
    }
}

// A BiDi remote value as a plain JSON value.
function fromBidi(value) {
    switch (value.type) {
    case 'undefined': return undefined;
    case 'null': return null;
    case 'string': case 'boolean': return value.value;
    case 'number': return typeof value.value === 'string' ? Number(value.value) : value.value;
    case 'array': return value.value.map(fromBidi);
    case 'object': return Object.fromEntries(value.value.map(([k, v]) => [typeof k === 'string' ? k : fromBidi(k), fromBidi(v)]));
    default: return value.value;
    }
}

// Touch over WebDriver BiDi: each gesture is one list of actions, its pauses
// kept by the browser, so a busy test process cannot stretch a tap into a
// hold. Firefox delivers them as pointerType 'touch'.
class FirefoxTouch {
    constructor(page) {
        this.page = page;
    }

    perform(sources) {
        return this.page.connection.send('input.performActions', {
            context: this.page.contextId,
            actions: sources.map((actions, i) => ({
                type: 'pointer', id: `finger${i}`, parameters: { pointerType: 'touch' }, actions,
            })),
        });
    }

    start(points) {
        return this.perform(points.map(({ x, y }) => [
            { type: 'pointerMove', x: Math.round(x), y: Math.round(y) }, { type: 'pointerDown', button: 0 }]));
    }

    // Fingers already down moved to points, one each.
    move(points) {
        return this.perform(points.map(({ x, y }) => [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) }]));
    }

    // The input state is let go after each touch: kept, it swallows a second
    // finger's pointer events in the next gesture.
    async end() {
        await this.perform([[{ type: 'pointerUp', button: 0 }]]);
        await this.page.connection.send('input.releaseActions', { context: this.page.contextId });
    }

    async gesture(paths, { holdMs = 0, stepMs = 16 } = {}) {
        await this.perform(paths.map((path) => [
            { type: 'pointerMove', x: Math.round(path[0].x), y: Math.round(path[0].y) },
            { type: 'pointerDown', button: 0 },
            ...(holdMs ? [{ type: 'pause', duration: holdMs }] : []),
            ...path.slice(1).map(({ x, y }) => ({
                type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: Math.max(stepMs, 16),
            })),
            { type: 'pointerUp', button: 0 },
        ]));
        await this.page.connection.send('input.releaseActions', { context: this.page.contextId });
    }

    tap(x, y) {
        return this.gesture([[{ x, y }]]);
    }
}

// A browser of one engine. newPage({ width, height, scale, mobile, fresh,
// sameAs }): a page with a viewport of width by height CSS pixels and scale
// device pixels to each; mobile emulates a phone (touch, a phone's user
// agent) where the engine can; fresh gives it storage of its own, as a new
// profile; sameAs, the storage of that page (another tab of its browser).
class Browser {
    constructor(engine, raw, downloadDir) {
        Object.assign(this, { engine, raw, downloadDir });
        this.name = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKitGTK' }[engine];
        // touch: fingers on a touch screen; cdp: the DevTools protocol.
        this.can = { touch: engine !== 'webkit', cdp: engine === 'chromium' };
    }

    async newPage({ width = 1000, height = 830, scale = 1, mobile = false, fresh = false, sameAs = null,
        name = '' } = {}) {
        if (this.engine === 'webkit') {
            if (sameAs) throw new Error('WebKitGTK\'s driver gives each page a browser of its own');
            return this.raw.newPage({ width, height, name });
        }
        const context = fresh ? await this.raw.createBrowserContext() : sameAs ? sameAs.context : null;
        const page = await (context || this.raw).newPage();
        const Page = this.engine === 'chromium' ? ChromiumPage : FirefoxPage;
        const wrapped = new Page(this, page, context, fresh, this.downloadDir, name);
        await wrapped.open();
        if (this.engine === 'chromium') {
            if (mobile) await page.setUserAgent(phoneAgent);
            await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: mobile, hasTouch: mobile });
            if (this.downloadDir) {
                // One session of the browser's for every page's downloads.
                this.browserSession ||= await this.raw.target().createCDPSession();
                const session = this.browserSession;
                await session.send('Browser.setDownloadBehavior', {
                    behavior: 'allow', downloadPath: this.downloadDir,
                    ...(context ? { browserContextId: context.id } : {}),
                });
            }
            wrapped.touch = new ChromiumTouch(wrapped);
        } else {
            await page.setViewport({ width, height, deviceScaleFactor: scale });
            wrapped.touch = new FirefoxTouch(wrapped);
        }
        return wrapped;
    }

    async close() {
        await this.raw.close().catch(() => {});
    }
}

// Starts a browser of the engine. downloadDir: where its downloads go.
// sound: whether it gets an output to play into (Firefox needs a sound
// server for one; the others play without). chromiumSwitches: more of
// Chromium's command-line switches, for a benchmark's own needs.
export async function launch(engine, { downloadDir, sound = true, chromiumSwitches = [] } = {}) {
    report.engine = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKitGTK' }[engine];
    if (downloadDir) mkdirSync(downloadDir, { recursive: true });
    if (engine === 'chromium') {
        const puppeteer = require('puppeteer-core');
        const raw = await puppeteer.launch({
            executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
            headless: true,
            args: [
                '--no-sandbox',
                '--enable-unsafe-swiftshader',
                '--use-angle=swiftshader',
                // Sound without a click: only the game's own wait for the
                // first click keeps the music back.
                '--autoplay-policy=no-user-gesture-required',
                ...chromiumSwitches,
            ],
        });
        const browser = new Browser(engine, raw, downloadDir);
        browser.version = await raw.version();
        return browser;
    }
    await startDisplay();
    if (engine === 'firefox') {
        if (sound) await startSoundServer();
        else delete process.env.PULSE_SERVER;
        const puppeteer = require('puppeteer-core');
        const raw = await puppeteer.launch({
            browser: 'firefox',
            executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
            headless: false,
            extraPrefsFirefox: {
                // Downloads straight into the test's folder, never a dialog.
                'browser.download.dir': downloadDir || tmpdir(),
                'browser.download.folderList': 2,
                'browser.download.useDownloadDir': true,
                'browser.download.always_ask_before_handling_new_types': false,
                'browser.download.start_downloads_in_tmp_dir': false,
                'browser.helperApps.neverAsk.saveToDisk': 'image/png,application/octet-stream',
                'browser.download.panel.shown': true,
                // Persistent storage is asked of the player in a prompt; here
                // it is refused, as a player may.
                'dom.storageManager.prompt.testing': true,
                'dom.storageManager.prompt.testing.allow': false,
            },
        });
        const browser = new Browser(engine, raw, downloadDir);
        browser.version = await raw.version();
        return browser;
    }
    const { launchWebKit } = await import('./engines/webkit.mjs');
    const raw = await launchWebKit({ downloadDir: downloadDir || scratch('downloads') });
    const browser = new Browser(engine, raw, downloadDir);
    browser.version = raw.version;
    return browser;
}
