// The browser tests' WebKitGTK engine: the harness's small page API
// (harness.mjs) over Debian's MiniBrowser, driven by selenium-webdriver
// through WebKitWebDriver. Each page is a MiniBrowser of its own, with a
// profile of its own, under a driver of its own (the driver holds one session
// at a time).
//
// Most of it is selenium-webdriver's: navigation, scripts, screenshots,
// element clicks, the keys and the mouse (W3C actions), file inputs, the
// window's size. What its WebKitGTK driver lacks is made up for here, or
// left out:
// - console lines and page errors: the driver hands over neither (it has no
//   BiDi, and no log endpoint). A page opened with ?test keeps the game's
//   lines (Module.consoleLines) and its uncaught errors
//   (window.vizidevPageErrors, web/main.mjs) from its start; after each
//   navigation the page's console is also kept from then on. Every script
//   call brings back what came since the last, into consoleLines and errors.
// - touch: the driver's touch actions arrive as a mouse's, so a page has no
//   touch (harness.mjs plays no phone in WebKit).
// - the right and middle buttons' release: pressed, they reach the page,
//   but their release never does (it comes as a move with the button still
//   held). A test presses them only where nothing follows the release.
// - downloads: MiniBrowser saves them to the XDG downloads folder, set here,
//   and shows a bar over the page that takes its height; the window is grown
//   by as much before the next picture or pointer action.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer as createNetServer } from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const require = createRequire(new URL('../../../web/package.json', import.meta.url));
const { Builder, By, Button, Key, Origin } = require('selenium-webdriver');
const { PNG } = require('pngjs');

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DRIVER = 'WebKitWebDriver';
// Deadlines for a busy machine: a script call, a navigation, a driver's start.
const CALL_MS = 90000;
const LOAD_MS = 90000;
const START_MS = 60000;
// A download whose file has not changed for this long is taken as finished.
const SETTLED_MS = 300;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Resolves to what promise does, or rejects with message after ms.
function within(ms, promise, message) {
    let timer;
    return Promise.race([
        promise,
        new Promise((_, fail) => { timer = setTimeout(() => fail(new Error(message)), ms); }),
    ]).finally(() => clearTimeout(timer));
}

function freePort() {
    return new Promise((done, fail) => {
        const server = createNetServer();
        server.on('error', fail);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => done(port));
        });
    });
}

// Puppeteer's key names to WebDriver's.
const NAMED_KEYS = {
    Space: ' ', Enter: Key.ENTER, Tab: Key.TAB, Backspace: Key.BACK_SPACE, Delete: Key.DELETE,
    Escape: Key.ESCAPE, Shift: Key.SHIFT, Control: Key.CONTROL, Alt: Key.ALT, Meta: Key.META,
    ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
    PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN, Home: Key.HOME, End: Key.END, Insert: Key.INSERT,
};
for (let n = 1; n <= 12; ++n) NAMED_KEYS[`F${n}`] = Key[`F${n}`];

function webDriverKey(key) {
    if (typeof key === 'string' && [...key].length === 1) return key;
    if (Object.hasOwn(NAMED_KEYS, key)) return NAMED_KEYS[key];
    throw new Error(`keyboard: no such key as ${JSON.stringify(key)} here`);
}

const BUTTONS = { left: Button.LEFT, middle: Button.MIDDLE, right: Button.RIGHT };

// Keeps the page's console from now on (once a document), beside what a
// page opened with ?test kept from its start, and its errors likewise.
const KEEP_CONSOLE = `(() => {
    if (window.__vizidevKept) return;
    const kept = { lines: [], errors: [], linesFrom: 0, errorsFrom: 0 };
    window.__vizidevKept = kept;
    // What the page kept before now is taken as it stands, so none is kept twice.
    if (window.Module && Array.isArray(Module.consoleLines)) {
        kept.lines.push(...Module.consoleLines.map((text) => 'log: ' + text));
    }
    const show = (value) => {
        if (typeof value === 'string') return value;
        if (value instanceof Error) return value.name + ': ' + value.message;
        try { return JSON.stringify(value); } catch (e) { return String(value); }
    };
    for (const type of ['log', 'info', 'warn', 'error', 'debug']) {
        const original = console[type];
        console[type] = function (...args) {
            kept.lines.push((type === 'warn' ? 'warning' : type) + ': ' + args.map(show).join(' '));
            return original.apply(this, args);
        };
    }
    const pageErrors = window.vizidevPageErrors;
    if (Array.isArray(pageErrors)) {
        // main.mjs's own list, from the page's start: read as it grows.
        kept.errors = pageErrors;
    } else {
        addEventListener('error', (e) => kept.errors.push('Uncaught ' + (e.error != null ? show(e.error) : e.message)));
        addEventListener('unhandledrejection', (e) => kept.errors.push('Uncaught (in promise) ' + show(e.reason)));
    }
})()`;

// Runs in the page for every script call, as WebDriver's executeScript awaits
// a promise: the call's outcome, the console lines and errors kept since the
// last call, and the viewport's size.
const CALL_SCRIPT = `
const [kind, source, argsJson] = arguments;
const describe = (e) => e instanceof Error ? e.name + ': ' + e.message
    : e && typeof e === 'object' && 'message' in e ? String(e.message) : String(e);
const news = () => {
    const kept = window.__vizidevKept;
    if (!kept) return { lines: [], errors: [] };
    const lines = kept.lines.slice(kept.linesFrom);
    const errors = kept.errors.slice(kept.errorsFrom);
    kept.linesFrom = kept.lines.length;
    kept.errorsFrom = kept.errors.length;
    return { lines, errors };
};
return (async () => {
    if (kind === 'peek') return await (0, eval)(source);
    const fn = (0, eval)('(' + source + ')');
    return await fn(...JSON.parse(argsJson));
})().then((value) => {
    let json;
    try {
        json = JSON.stringify(value);
    } catch (e) {
        return { error: 'its result cannot be sent back as JSON: ' + describe(e) };
    }
    return json === undefined ? { undefined: true } : { json };
}, (error) => ({ error: describe(error), thrown: true })).then((outcome) => ({
    ...outcome, ...news(), width: innerWidth, height: innerHeight,
}));
`;

class WebKitPage {
    // name, when given, starts each of the page's console lines and errors.
    constructor(browser, width, height, name = '') {
        this.browser = browser;
        this.want = { width, height };
        this.prefix = name ? `${name} ` : '';
        this.consoleLines = [];
        this.errors = [];
        this.viewport = { width, height };
        this.position = { x: 0, y: 0 };
        this.output = [];  // the driver's last lines, for errors
        this.closed = false;
        this.touch = null;
        const page = this;
        const act = (what, build) => page.act(what, build);
        this.mouse = {
            move: (x, y) => act(`mouse.move(${x}, ${y})`, (a) => page.moveTo(a, x, y)),
            down: (button = 'left') => act(`mouse.down(${button})`, (a) => a.press(BUTTONS[button])),
            up: (button = 'left') => act(`mouse.up(${button})`, (a) => a.release(BUTTONS[button])),
            click: (x, y, { button = 'left' } = {}) => act(`mouse.click(${x}, ${y})`,
                (a) => page.moveTo(a, x, y).press(BUTTONS[button]).release(BUTTONS[button])),
        };
        this.keyboard = {
            press: (key) => act(`keyboard.press(${key})`, (a) => a.keyDown(webDriverKey(key)).keyUp(webDriverKey(key))),
            down: (key) => act(`keyboard.down(${key})`, (a) => a.keyDown(webDriverKey(key))),
            up: (key) => act(`keyboard.up(${key})`, (a) => a.keyUp(webDriverKey(key))),
        };
    }

    // -- start and end --------------------------------------------------------

    async open() {
        const { browser } = this;
        this.known = new Set(readdirSync(browser.downloadDir));
        const port = await freePort();
        // The driver and the browser it starts share a process group that
        // ends when this process closes the shell's input, however it ends.
        this.driverProcess = spawn('sh', ['-c', `${DRIVER} --port="$1" & read -r _; kill -TERM 0`, 'sh', String(port)], {
            detached: true, stdio: ['pipe', 'pipe', 'pipe'], env: browser.env,
        });
        for (const stream of [this.driverProcess.stdout, this.driverProcess.stderr]) {
            stream.setEncoding('utf8');
            stream.on('data', (text) => {
                this.output.push(...text.split('\n').filter(Boolean));
                this.output.splice(0, Math.max(0, this.output.length - 40));
            });
            stream.unref?.();
        }
        this.driverProcess.unref();
        this.driverProcess.stdin.unref?.();
        const server = `http://127.0.0.1:${port}`;
        const end = Date.now() + START_MS;
        for (;;) {
            try {
                if ((await fetch(`${server}/status`)).ok) break;
            } catch {
                // not listening yet
            }
            if (this.driverProcess.exitCode !== null || Date.now() > end) {
                throw new Error(`${DRIVER} did not start on port ${port}${this.said()}`);
            }
            await sleep(50);
        }
        this.driver = new Builder().usingServer(server).withCapabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
        }).build();
        try {
            await within(START_MS, this.driver.getSession(), `no session in ${START_MS / 1000} s`);
        } catch (e) {
            throw new Error(`MiniBrowser did not start under ${DRIVER}: ${e.message}${this.said()}`);
        }
        await this.driver.manage().setTimeouts({ script: CALL_MS, pageLoad: LOAD_MS });
        await this.fitViewport(true);
    }

    said() {
        return this.output.length ? `; it said:\n  ${this.output.join('\n  ')}` : '';
    }

    // Sizes the window so that its viewport is the size asked for; at first,
    // and again when the downloads bar has taken some of it.
    async fitViewport(first = false) {
        const { width, height } = this.want;
        if (!first && this.viewport.width === width && this.viewport.height === height) return;
        if (first) await this.driver.manage().window().setRect({ width, height: height + 40 });
        for (let tries = 0; ; ++tries) {
            const [w, h, ratio] = await this.run(() => [innerWidth, innerHeight, devicePixelRatio]);
            if (ratio !== 1) throw new Error(`newPage: devicePixelRatio is ${ratio}; the tests take CSS pixels as the screen's`);
            if (w === width && h === height) return;
            if (tries === 4) throw new Error(`newPage: the viewport is ${w}x${h}, not ${width}x${height}`);
            const rect = await this.driver.manage().window().getRect();
            await this.driver.manage().window().setRect({ width: rect.width + width - w, height: rect.height + height - h });
        }
    }

    async close() {
        if (this.closed) return;
        this.closed = true;
        this.browser.pages.delete(this);
        if (this.driver) await within(10000, this.driver.quit(), 'quit').catch(() => {});
        if (this.driverProcess) {
            const ended = new Promise((done) => {
                if (this.driverProcess.exitCode !== null || this.driverProcess.signalCode !== null) done();
                else this.driverProcess.once('exit', done);
            });
            this.driverProcess.stdin.end();
            await within(5000, ended, 'driver still running').catch(() => {
                try {
                    process.kill(-this.driverProcess.pid, 'SIGKILL');
                } catch {
                    // gone already
                }
            });
        }
    }

    // -- navigation ----------------------------------------------------------

    async navigate(what, go) {
        if (this.closed) throw new Error(`${what}: the page is closed`);
        try {
            await within(LOAD_MS + 5000, go(), `the page did not load in ${LOAD_MS / 1000} s`);
        } catch (e) {
            throw new Error(`${what}: ${e.message.split('\n')[0]}`);
        }
        await this.peek(KEEP_CONSOLE);
    }

    goto(url) {
        return this.navigate(`goto(${url})`, () => this.driver.get(url));
    }

    reload() {
        return this.navigate('reload()', () => this.driver.navigate().refresh());
    }

    title() {
        return this.peek('document.title');
    }

    // -- scripts -------------------------------------------------------------

    peek(expression) {
        return this.call('peek', String(expression), '[]', `peek(${String(expression).slice(0, 80)})`);
    }

    run(fn, ...args) {
        if (typeof fn !== 'function') throw new TypeError('run: pass a function');
        return this.call('run', fn.toString(), JSON.stringify(args), `run(${fn.name || 'function'})`);
    }

    async call(kind, source, argsJson, what) {
        if (this.closed) throw new Error(`${what}: the page is closed`);
        let outcome;
        try {
            outcome = await within(CALL_MS + 5000, this.driver.executeScript(CALL_SCRIPT, kind, source, argsJson),
                `no answer from ${DRIVER} in ${CALL_MS / 1000} s`);
        } catch (e) {
            throw new Error(`${what}: ${e.name === 'Error' ? '' : `${e.name}: `}${e.message.split('\n')[0]}`);
        }
        this.consoleLines.push(...outcome.lines.map((line) => `${this.prefix}${line}`));
        this.errors.push(...outcome.errors.map((line) => `${this.prefix}${line}`));
        this.viewport = { width: outcome.width, height: outcome.height };
        if (outcome.error !== undefined) {
            const error = new Error(outcome.thrown ? outcome.error : `${what}: ${outcome.error}`);
            error.pageException = outcome.thrown === true;
            throw error;
        }
        return outcome.undefined ? undefined : JSON.parse(outcome.json);
    }

    // -- pictures ------------------------------------------------------------

    async screenshot({ x = 0, y = 0, width, height } = {}) {
        await this.fitViewport();
        const shot = await within(30000, this.driver.takeScreenshot(), 'screenshot: no answer in 30 s');
        const whole = PNG.sync.read(Buffer.from(shot, 'base64'));
        const left = Math.round(x);
        const top = Math.round(y);
        const w = Math.round(width ?? whole.width - left);
        const h = Math.round(height ?? whole.height - top);
        if (left < 0 || top < 0 || w <= 0 || h <= 0 || left + w > whole.width || top + h > whole.height) {
            throw new Error(`screenshot: the region ${w}x${h} at (${left}, ${top}) is not inside the ` +
                `${whole.width}x${whole.height} viewport`);
        }
        const part = new PNG({ width: w, height: h });
        PNG.bitblt(whole, part, left, top, w, h, 0, 0);
        return PNG.sync.write(part);
    }

    // -- mouse and keyboard ----------------------------------------------------

    moveTo(actions, x, y) {
        this.position = { x: Math.round(x), y: Math.round(y) };
        return actions.move({ ...this.position, origin: Origin.VIEWPORT });
    }

    // One list of W3C actions, performed as the driver sends them.
    async act(what, build) {
        if (this.closed) throw new Error(`${what}: the page is closed`);
        await this.fitViewport();
        try {
            await within(30000, build(this.driver.actions({ async: true })).perform(), `no answer from ${DRIVER} in 30 s`);
        } catch (e) {
            throw new Error(`${what}: ${e.message.split('\n')[0]}`);
        }
    }

    // A left click at the middle of the element the selector finds, as the
    // driver clicks an element.
    async clickElement(selector) {
        await this.fitViewport();
        try {
            const element = await within(30000, this.driver.findElement(By.css(selector)), 'no answer in 30 s');
            await within(30000, element.click(), 'no answer in 30 s');
        } catch (e) {
            throw new Error(`clickElement(${selector}): ${e.message.split('\n')[0]}`);
        }
    }

    // The file at path chosen for the file input at inputSelector, as the
    // player chooses it after pressing button (MiniBrowser's chooser is not
    // the test's to see: the input is given the file directly).
    async chooseFile(button, inputSelector, path) {
        try {
            const input = await within(30000, this.driver.findElement(By.css(inputSelector)), 'no answer in 30 s');
            await within(30000, input.sendKeys(resolve(path)), 'no answer in 30 s');
        } catch (e) {
            throw new Error(`chooseFile(${inputSelector}, ${path}): ${e.message.split('\n')[0]}`);
        }
    }

    // -- downloads -------------------------------------------------------------

    // The files that arrived in the downloads folder since this page opened
    // and have not changed for a moment, oldest first. Returned at once, as
    // an array (tests filter it without waiting).
    downloads() {
        const { downloadDir } = this.browser;
        const now = Date.now();
        const found = [];
        for (const name of readdirSync(downloadDir)) {
            if (this.known.has(name) || name.startsWith('.') || /\.(wkdownload|download|part)$/.test(name)) continue;
            try {
                const info = statSync(join(downloadDir, name));
                if (info.isFile() && info.size > 0 && info.mtimeMs < now - SETTLED_MS) found.push({ name, at: info.mtimeMs });
            } catch {
                // gone again
            }
        }
        return found.sort((a, b) => a.at - b.at).map((file) => file.name);
    }
}

// Starts nothing yet: each page starts its own driver and MiniBrowser.
// DISPLAY names the X server, which the pages share.
export async function launchWebKit({ downloadDir, log = console.log } = {}) {
    if (!process.env.DISPLAY) throw new Error('launchWebKit: DISPLAY is not set; MiniBrowser needs an X server');
    if (!downloadDir) throw new Error('launchWebKit: give downloadDir');
    downloadDir = resolve(downloadDir);
    mkdirSync(downloadDir, { recursive: true });
    let version;
    try {
        version = execFileSync(MINIBROWSER, ['--version'], { encoding: 'utf8' }).trim();
        execFileSync(DRIVER, ['--help'], { stdio: 'ignore' });
    } catch (e) {
        throw new Error(`launchWebKit: MiniBrowser and ${DRIVER} are needed (webkit2gtk-driver): ${e.message}`);
    }
    // GLib takes the downloads folder from user-dirs.dirs in XDG_CONFIG_HOME.
    const config = mkdtempSync(join(tmpdir(), 'vizidev-webkit-'));
    process.once('exit', () => rmSync(config, { recursive: true, force: true }));
    writeFileSync(join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloadDir.replace(/["\\$`]/g, '\\$&')}"\n`);
    const browser = {
        engine: 'webkit',
        version: `${version} (MiniBrowser)`,
        can: {
            touch: false,              // the driver's touch arrives as a mouse
            mouseButtons: ['left'],    // the others' release never reaches the page
            downloads: true,
            serviceWorker: true,
            pagesShareStorage: false,  // every page is a fresh profile
            bidi: false,
        },
        downloadDir,
        log,
        env: { ...process.env, XDG_CONFIG_HOME: config },
        pages: new Set(),
        async newPage({ width = 800, height = 600, name = '' } = {}) {
            const page = new WebKitPage(browser, width, height, name);
            browser.pages.add(page);
            try {
                await page.open();
            } catch (e) {
                await page.close();
                throw e;
            }
            return page;
        },
        async close() {
            await Promise.all([...browser.pages].map((page) => page.close()));
            rmSync(config, { recursive: true, force: true });
        },
    };
    return browser;
}
