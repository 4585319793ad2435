// The browser tests' WebKitGTK engine: a small puppeteer-like page API over
// Debian's MiniBrowser, driven by selenium-webdriver through WebKitWebDriver.
//
// What the driver lacks is made up for here:
// - console lines and page errors: a proxy in front of the site puts a small
//   script first in every HTML page, which sends them back to the proxy;
// - the mouse: real X events through xdotool (WebKitWebDriver sends no
//   pointer-up for the right or middle button), each awaited until the page
//   has seen it;
// - script calls the driver leaves unanswered for minutes after a navigation:
//   sent again after a few seconds, run at most once in the page;
// - MiniBrowser's downloads bar, which pushes the page down: the window grows
//   by the bar's height and moves up by as much, so the viewport keeps its
//   size and its place on the screen.
import { execFile, execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { brotliDecompressSync, gunzipSync, inflateSync } from 'node:zlib';

const require = createRequire(new URL('../../../web/package.json', import.meta.url));
const { Builder, By, Key } = require('selenium-webdriver');
const { PNG } = require('pngjs');

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DRIVER = 'WebKitWebDriver';
const REPORTS = '/__vizidev__/report';

// A script call unanswered this long is taken as lost by the driver and sent
// again; the page answers every call within PROBE_MS, finished or not.
const STALL_MS = 5000;
const PROBE_MS = 2500;
const SCRIPT_DEADLINE_MS = 90000;
// How long the page may take to show a mouse event, and a navigation to load.
const POINTER_MS = 5000;
const LOAD_MS = 60000;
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

function xdotool(...args) {
    return new Promise((done, fail) => {
        execFile('xdotool', args.map(String), (error, stdout, stderr) => {
            if (error) fail(new Error(`xdotool ${args.join(' ')} failed: ${stderr.trim() || error.message}`));
            else done(stdout.trim());
        });
    });
}

async function windowGeometry(window) {
    const out = await xdotool('getwindowgeometry', '--shell', window);
    const value = (name) => Number(new RegExp(`^${name}=(-?\\d+)`, 'm').exec(out)[1]);
    return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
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

// ---------------------------------------------------------------------------
// The script put first in every HTML page. It has to be the same text every
// time: the service worker keeps the page by its hash (see rewriteHashes).
// Reports go out as beacons, which outlive the page on a reload; seq puts
// them back in order.
const PAGE_SCRIPT = `<script>(function () {
if (window.__vizidevReport) return;
var doc = Math.random().toString(36).slice(2) + Date.now().toString(36), seq = 0;
var stringify = JSON.stringify, beacon = navigator.sendBeacon && navigator.sendBeacon.bind(navigator);
var post = window.fetch && window.fetch.bind(window);
function report(message) {
  message.doc = doc; message.seq = seq++;
  var body = stringify(message);
  try { if (beacon && body.length < 30000 && beacon('${REPORTS}', body)) return; } catch (e) {}
  if (post) post('${REPORTS}', { method: 'POST', body: body }).catch(function () {});
}
window.__vizidevReport = report;
function show(value) {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.name + ': ' + value.message;
  if (value && typeof value === 'object') { try { return stringify(value); } catch (e) {} }
  return String(value);
}
['log', 'info', 'warn', 'error', 'debug'].forEach(function (type) {
  var original = console[type];
  console[type] = function () {
    try { report({ kind: 'console', type: type, text: Array.prototype.map.call(arguments, show).join(' ') }); } catch (e) {}
    return original.apply(this, arguments);
  };
});
addEventListener('error', function (event) {
  report({ kind: 'error', text: 'Uncaught ' + (event.error !== undefined && event.error !== null ? show(event.error) : event.message) });
});
addEventListener('unhandledrejection', function (event) {
  report({ kind: 'error', text: 'Uncaught (in promise) ' + show(event.reason) });
});
function size(kind) {
  return function () { report({ kind: kind, url: location.href, width: innerWidth, height: innerHeight }); };
}
size('hello')();
addEventListener('load', size('load'));
addEventListener('resize', size('resize'));
['pointermove', 'pointerdown', 'pointerup', 'pointercancel'].forEach(function (type) {
  addEventListener(type, function (e) {
    report({ kind: 'pointer', type: type, x: e.clientX, y: e.clientY, button: e.button, buttons: e.buttons });
  }, true);
});
})();</script>`;

// Puts PAGE_SCRIPT first in the page's <head>, or just after its <meta
// charset> when that comes before any script (it has to stay within the
// page's first 1024 bytes).
function inject(html) {
    const text = html.toString('latin1');  // one character a byte: indexes are byte offsets
    const charset = /<meta\s+charset\b[^>]*>/i.exec(text);
    const script = text.search(/<script\b/i);
    const at = [charset && (script < 0 || charset.index < script) ? charset : null,
        ...[/<head\b[^>]*>/i, /<html\b[^>]*>/i, /^\s*<!doctype[^>]*>/i].map((pattern) => pattern.exec(text))]
        .find(Boolean);
    const offset = at ? at.index + at[0].length : 0;
    return Buffer.concat([html.subarray(0, offset), Buffer.from(PAGE_SCRIPT), html.subarray(offset)]);
}

function decoded(body, encoding) {
    switch ((encoding || '').trim().toLowerCase()) {
        case '': case 'identity': return body;
        case 'gzip': case 'x-gzip': return gunzipSync(body);
        case 'deflate': return inflateSync(body);
        case 'br': return brotliDecompressSync(body);
        default: throw new Error(`cannot read a response in ${encoding}`);
    }
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// A proxy in front of one origin for one page: passes everything through,
// puts PAGE_SCRIPT into HTML pages, and hands the page's reports to onReport.
class SiteProxy {
    constructor(upstream, onReport) {
        this.upstream = new URL(upstream);
        this.onReport = onReport;
        this.htmlPaths = new Set();  // what was served as a page, for rewriteHashes
        this.server = createServer((request, response) => this.handle(request, response));
        // Longer than the browser keeps a connection unused, so that it is
        // the browser that closes it.
        this.server.keepAliveTimeout = 120000;
    }

    // On port if it is free, so that pages opened one after another see the
    // same origin.
    async start(port = 0) {
        await new Promise((done, fail) => {
            this.server.once('error', (e) => {
                if (e.code === 'EADDRINUSE' && port) this.server.listen(0, '127.0.0.1', done);
                else fail(e);
            });
            this.server.listen(port, '127.0.0.1', done);
        });
        this.origin = `http://127.0.0.1:${this.server.address().port}`;
        return this;
    }

    close() {
        this.server.closeAllConnections();
        return new Promise((done) => this.server.close(() => done()));
    }

    handle(request, response) {
        if (new URL(request.url, 'http://x').pathname === REPORTS) {
            const chunks = [];
            request.on('data', (chunk) => chunks.push(chunk));
            request.on('end', () => {
                response.writeHead(204).end();
                try {
                    this.onReport(JSON.parse(Buffer.concat(chunks).toString('utf8')));
                } catch {
                    // not a report of ours
                }
            });
            return;
        }
        const headers = { ...request.headers, host: this.upstream.host };
        // A connection of its own for each request: one kept open between
        // requests can be closed by the server just as it is used again.
        const forward = httpRequest({
            host: this.upstream.hostname, port: this.upstream.port, path: request.url,
            method: request.method, headers, agent: false,
        }, (answer) => this.answer(request, response, answer));
        forward.on('error', (e) => {
            if (!response.headersSent) response.writeHead(502, { 'Content-Type': 'text/plain' }).end(`${e.message}\n`);
            else response.destroy();
        });
        response.on('close', () => { if (!response.writableFinished) forward.destroy(); });
        request.pipe(forward);
    }

    answer(request, response, answer) {
        const headers = { ...answer.headers };
        if (headers.location) headers.location = headers.location.replace(this.upstream.origin, this.origin);
        const type = headers['content-type'] || '';
        const path = new URL(request.url, 'http://x').pathname;
        const page = request.method === 'GET' && answer.statusCode === 200 && /^text\/html\b/i.test(type);
        const worker = request.method === 'GET' && answer.statusCode === 200 &&
            request.headers['service-worker'] === 'script';
        if (!page && !worker) {
            response.writeHead(answer.statusCode, answer.statusMessage, headers);
            answer.pipe(response);
            answer.on('aborted', () => response.destroy());
            answer.on('error', () => response.destroy());
            return;
        }
        const chunks = [];
        let cut = false;  // a body cut short stays cut short
        const drop = () => { cut = true; response.destroy(); };
        answer.on('data', (chunk) => chunks.push(chunk));
        answer.on('aborted', drop);
        answer.on('error', drop);
        answer.on('end', async () => {
            if (cut) return;
            try {
                let body = decoded(Buffer.concat(chunks), headers['content-encoding']);
                if (page) {
                    this.htmlPaths.add(path);
                    body = inject(body);
                } else {
                    body = await this.rewriteHashes(body);
                }
                delete headers['content-encoding'];
                delete headers['transfer-encoding'];
                headers['content-length'] = String(body.length);
                response.writeHead(answer.statusCode, answer.statusMessage, headers).end(body);
            } catch (e) {
                if (!response.headersSent) response.writeHead(502, { 'Content-Type': 'text/plain' }).end(`${e.message}\n`);
                else response.destroy();
            }
        });
    }

    // The game's service worker keeps a page only when its SHA-256 is the one
    // the worker lists: in the worker, the hash of each page as the server
    // has it becomes the hash of the page as this proxy serves it.
    async rewriteHashes(script) {
        let text = script.toString('latin1');
        for (const path of this.htmlPaths) {
            const html = await new Promise((done) => {
                const get = httpRequest({
                    host: this.upstream.hostname, port: this.upstream.port, path, agent: false,
                    headers: { host: this.upstream.host, 'accept-encoding': 'identity' },
                }, (answer) => {
                    const chunks = [];
                    answer.on('data', (chunk) => chunks.push(chunk));
                    answer.on('end', () => done(answer.statusCode === 200 ? Buffer.concat(chunks) : null));
                    answer.on('error', () => done(null));
                });
                get.on('error', () => done(null));
                get.end();
            });
            if (html) text = text.split(sha256(html)).join(sha256(inject(html)));
        }
        return Buffer.from(text, 'latin1');
    }
}

// ---------------------------------------------------------------------------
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
    const code = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(key);
    if (code) return code[1] ? code[1].toLowerCase() : code[2];
    throw new Error(`keyboard: no such key as ${JSON.stringify(key)} here`);
}

// xdotool's numbers for the buttons, and each one's bit in a pointer event's buttons.
const BUTTONS = { left: { x: 1, bit: 1 }, middle: { x: 2, bit: 4 }, right: { x: 3, bit: 2 } };

function buttonOf(name) {
    if (!Object.hasOwn(BUTTONS, name)) throw new Error(`mouse: no such button as ${JSON.stringify(name)}`);
    return BUTTONS[name];
}

// Runs in the page for every script call: starts the call once (a call sent
// again finds it begun), and answers within PROBE_MS with its outcome or
// { pending: true }.
const CALL_SCRIPT = `
const [id, kind, source, argsJson] = arguments;
const calls = window.__vizidevCalls || (window.__vizidevCalls = new Map());
let entry = calls.get(id);
if (!entry) {
    for (const old of calls.keys()) if (old < id - 50) calls.delete(old);
    const describe = (e) => e instanceof Error ? e.name + ': ' + e.message
        : e && typeof e === 'object' && 'message' in e ? String(e.message) : String(e);
    entry = {};
    calls.set(id, entry);
    entry.promise = (async () => {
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
    }, (error) => ({ error: describe(error), thrown: true }));
    entry.promise.then((outcome) => { entry.outcome = outcome; });
}
if (entry.outcome) return entry.outcome;
let timer;
return Promise.race([entry.promise, new Promise((done) => { timer = setTimeout(() => done({ pending: true }), ${PROBE_MS}); })])
    .finally(() => clearTimeout(timer));
`;

// Driver errors after which sending a call again cannot help.
const FATAL = /^(NoSuchSessionError|NoSuchWindowError|SessionNotCreatedError|InvalidArgumentError)$/;

class WebKitPage {
    // name, when given, starts each of the page's console lines and errors.
    constructor(browser, width, height, name = '') {
        this.browser = browser;
        this.want = { width, height };
        this.name = name;
        this.prefix = name ? `${name} ` : '';
        this.consoleLines = [];
        this.errors = [];
        this.reports = [];      // every report the page sent, in order
        this.waiters = [];      // { test, done } woken by a matching report
        this.docs = new Map();  // doc -> { next, held: Map(seq -> report), timer }
        this.proxies = new Map();  // upstream origin -> SiteProxy
        this.instrumented = false;  // whether the page shown sends reports
        this.viewport = null;   // the last size the page reported
        this.fixing = Promise.resolve();
        this.position = null;   // the mouse, in CSS pixels
        this.held = new Set();  // buttons down, let go when the page closes
        this.callId = 0;
        this.output = [];       // the driver's and MiniBrowser's last lines, for errors
        this.closed = false;
        const page = this;
        this.mouse = {
            move: (x, y, options) => page.mouseMove(x, y, options),
            down: (button = 'left') => page.mouseButton(button, true),
            up: (button = 'left') => page.mouseButton(button, false),
            click: async (x, y, { button = 'left', delay = 0 } = {}) => {
                await page.mouseMove(x, y);
                await page.mouseButton(button, true);
                if (delay) await sleep(delay);
                await page.mouseButton(button, false);
            },
        };
        this.keyboard = {
            press: async (key, { delay = 0 } = {}) => {
                const k = webDriverKey(key);
                if (!delay) return page.keys(`keyboard.press(${JSON.stringify(key)})`, (a) => a.keyDown(k).keyUp(k));
                await page.keys(`keyboard.press(${JSON.stringify(key)})`, (a) => a.keyDown(k));
                await sleep(delay);
                return page.keys(`keyboard.press(${JSON.stringify(key)})`, (a) => a.keyUp(k));
            },
            down: (key) => page.keys(`keyboard.down(${JSON.stringify(key)})`, (a) => a.keyDown(webDriverKey(key))),
            up: (key) => page.keys(`keyboard.up(${JSON.stringify(key)})`, (a) => a.keyUp(webDriverKey(key))),
        };
    }

    // -- start and end --------------------------------------------------------

    async open() {
        const { browser } = this;
        this.known = new Set(readdirSync(browser.downloadDir));
        const port = await freePort();
        // The driver and the browsers it starts share a process group that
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
        const end = Date.now() + 20000;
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
            // goto waits for the page's own report of its load event instead.
            pageLoadStrategy: 'none',
            'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
        }).build();
        try {
            await within(60000, this.driver.getSession(), 'no session in 60 s');
        } catch (e) {
            throw new Error(`MiniBrowser did not start under ${DRIVER}: ${e.message}${this.said()}`);
        }
        await this.driver.manage().setTimeouts({ script: PROBE_MS + 5000 });
        await this.placeWindow();
    }

    said() {
        return this.output.length ? `; it said:\n  ${this.output.join('\n  ')}` : '';
    }

    // Sizes the window for the viewport asked for, finds it on the X screen
    // and moves it up by MiniBrowser's toolbar, so that the viewport's CSS
    // pixels are the screen's pixels from its top-left corner.
    async placeWindow() {
        const { width, height } = this.want;
        const name = `vizidev-page-${process.pid}-${Math.random().toString(36).slice(2)}`;
        await this.peek(`document.title = ${JSON.stringify(name)}`);
        let end = Date.now() + 10000;
        while (!this.window) {
            this.window = (await xdotool('search', '--name', name).catch(() => '')).split('\n')[0];
            if (!this.window && Date.now() > end) throw new Error('newPage: MiniBrowser\'s window does not show on the X screen');
            if (!this.window) await sleep(50);
        }
        const inner = () => this.run(() => [innerWidth, innerHeight, devicePixelRatio]);
        // 38: MiniBrowser's toolbar, as a first guess.
        await this.driver.manage().window().setRect({ width, height: height + 38 });
        for (let tries = 0; ; ++tries) {
            const [w, h, ratio] = await inner();
            if (ratio !== 1) throw new Error(`newPage: devicePixelRatio is ${ratio}, where CSS pixels are taken as screen pixels`);
            if (w === width && h === height) break;
            if (tries === 3) throw new Error(`newPage: the viewport is ${w}x${h}, not ${width}x${height}`);
            const rect = await this.driver.manage().window().getRect();
            await this.driver.manage().window().setRect({ width: rect.width + width - w, height: rect.height + height - h });
            await sleep(100);
        }
        // Where the viewport's top-left corner is: the page is told where a
        // real pointer moved.
        const at = await windowGeometry(this.window);
        const screen = (await xdotool('getdisplaygeometry')).split(' ').map(Number);
        this.screen = { width: screen[0], height: screen[1] };
        await this.peek('window.__vizidevMoves = []; addEventListener("mousemove", (e) => __vizidevMoves.push([e.clientX, e.clientY])), 0');
        const probe = {
            x: Math.min(at.x + Math.floor(at.width / 2), this.screen.width - 2),
            y: Math.min(at.y + at.height - Math.floor(height / 2), this.screen.height - 2),
        };
        let offset = null;
        end = Date.now() + 5000;
        for (let step = 0; !offset; ++step) {
            const x = probe.x + (step % 2);
            const seen = await this.pointerSeen(x, probe.y);
            if (seen) offset = { x: x - at.x - seen[0], y: probe.y - at.y - seen[1] };
            else if (Date.now() > end) throw new Error('newPage: a real pointer over MiniBrowser\'s window shows no mousemove in the page');
        }
        await xdotool('windowmove', this.window, -offset.x, -offset.y);
        // The pointer waits outside the viewport, where the page sees nothing of it.
        await xdotool('mousemove', this.screen.width - 1, this.screen.height - 1);
        this.browser.pointerOwner = this;
        await this.checkCorner();
    }

    // The viewport's corner is the screen's: a real pointer at (3, 4) shows there.
    async checkCorner() {
        const end = Date.now() + 5000;
        for (let step = 0; ; ++step) {
            const x = 3 + (step % 2);
            const seen = await this.pointerSeen(x, 4);
            if (seen) {
                if (seen[0] !== x || seen[1] !== 4) {
                    throw new Error(`newPage: the screen's point (${x}, 4) shows at (${seen[0]}, ${seen[1]}) in the page`);
                }
                break;
            }
            if (Date.now() > end) throw new Error('newPage: the window moved, and the page sees no real pointer');
        }
        await xdotool('mousemove', this.screen.width - 1, this.screen.height - 1);
    }

    // Moves the real pointer to the screen's (x, y) and gives where the page
    // saw it last, or null when it saw nothing. Moves arrive in order, so once
    // one has come, the last after a short settle is this one's, not a late
    // move from an earlier call (on a loaded machine one can lag 50 ms).
    async pointerSeen(x, y) {
        await this.peek('window.__vizidevMoves = []');
        await xdotool('mousemove', x, y);
        const end = Date.now() + 500;
        while (Date.now() < end) {
            await sleep(50);
            if ((await this.peek('__vizidevMoves.length')) === 0) continue;
            await sleep(150);
            const moves = await this.peek('__vizidevMoves');
            return moves[moves.length - 1];
        }
        return null;
    }

    async close() {
        if (this.closed) return;
        this.closed = true;
        this.browser.pages.delete(this);
        if (this.browser.pointerOwner === this) this.browser.pointerOwner = null;
        // The X server's buttons outlive the page.
        for (const name of this.held) await xdotool('mouseup', BUTTONS[name].x).catch(() => {});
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
        for (const waiter of this.waiters) waiter.fail(new Error('the page was closed'));
        this.waiters = [];
        await Promise.all([...this.proxies.values()].map((proxy) => proxy.close()));
    }

    // -- reports from the page -----------------------------------------------

    // Puts each document's reports back in the order it sent them; a report
    // missing for a second is given up.
    received(report) {
        if (this.closed || typeof report.doc !== 'string' || !Number.isInteger(report.seq)) return;
        let doc = this.docs.get(report.doc);
        if (!doc) this.docs.set(report.doc, doc = { next: 0, held: new Map(), timer: null });
        if (report.seq < doc.next) return;
        doc.held.set(report.seq, report);
        const flush = () => {
            while (doc.held.has(doc.next)) {
                const next = doc.held.get(doc.next);
                doc.held.delete(doc.next++);
                this.take(next);
            }
            clearTimeout(doc.timer);
            doc.timer = null;
            if (doc.held.size) {
                doc.timer = setTimeout(() => {
                    doc.next = Math.min(...doc.held.keys());
                    flush();
                }, 1000);
                doc.timer.unref();
            }
        };
        flush();
    }

    take(report) {
        switch (report.kind) {
            case 'console': this.consoleLines.push(`${this.prefix}${report.type}: ${report.text}`); break;
            case 'error': this.errors.push(`${this.prefix}${report.text}`); break;
            case 'hello': case 'load': case 'resize': {
                this.viewport = { width: report.width, height: report.height };
                const { width, height } = this.want;
                if (report.width === width && report.height < height) {
                    this.fixing = this.fixing.then(() => this.hideDownloadsBar()).catch((e) => this.browser.log(`webkit: ${e.message}`));
                }
                break;
            }
            default: break;
        }
        this.reports.push(report);
        this.waiters = this.waiters.filter((waiter) => !(waiter.test(report) && (waiter.done(report), true)));
    }

    // The first report from index since on that passes test.
    waitForReport(since, test, ms, message) {
        const found = this.reports.slice(since).find(test);
        if (found) return Promise.resolve(found);
        return new Promise((done, fail) => {
            const waiter = { test, done, fail };
            const timer = setTimeout(() => {
                this.waiters = this.waiters.filter((w) => w !== waiter);
                fail(new Error(message));
            }, ms);
            waiter.done = (report) => { clearTimeout(timer); done(report); };
            waiter.fail = (e) => { clearTimeout(timer); fail(e); };
            this.waiters.push(waiter);
        });
    }

    // MiniBrowser shows a downloads bar above its toolbar, which the viewport
    // loses in height: the window grows by as much and moves up by as much.
    async hideDownloadsBar() {
        if (this.closed) return;
        // Measured: a report may be a page's left behind.
        const [width, height] = await this.run(() => [innerWidth, innerHeight]);
        const lost = this.want.height - height;
        if (lost <= 0 || width !== this.want.width) return;
        const since = this.reports.length;
        const at = await windowGeometry(this.window);
        await xdotool('windowsize', this.window, at.width, at.height + lost, 'windowmove', this.window, at.x, at.y - lost);
        await this.waitForReport(since, (r) => r.kind === 'resize' && r.height >= this.want.height, 5000,
            `the viewport stays ${width}x${height} under the downloads bar`).catch((e) => {
            this.browser.log(`webkit: ${e.message}`);
        });
    }

    // -- navigation ----------------------------------------------------------

    // The address the browser is sent to: through this page's proxy for
    // the URL's origin.
    async address(url) {
        const target = new URL(url);
        if (target.protocol !== 'http:') return { url: target.href, instrumented: false };
        let proxy = this.proxies.get(target.origin);
        if (!proxy) {
            const ports = this.browser.proxyPorts;
            proxy = await new SiteProxy(target.origin, (report) => this.received(report)).start(ports.get(target.origin));
            ports.set(target.origin, proxy.server.address().port);
            this.proxies.set(target.origin, proxy);
        }
        return { url: proxy.origin + target.pathname + target.search + target.hash, instrumented: true };
    }

    async goto(url) {
        const { url: address, instrumented } = await this.address(url);
        await this.navigate(`goto(${url})`, instrumented, () => this.driver.get(address));
    }

    async reload() {
        await this.navigate('reload()', this.instrumented, () => this.driver.navigate().refresh());
    }

    // Sends the browser on and waits for the new document's load event: as
    // the page reports it, or, for a page without the proxy's script, as its
    // readyState says (once the page left behind is gone).
    async navigate(what, instrumented, go) {
        const since = this.reports.length;
        const loaded = new Set(this.reports.filter((r) => r.kind === 'load').map((r) => r.doc));
        if (!instrumented) await this.peek('window.__vizidevLeft = true').catch(() => {});
        this.instrumented = instrumented;
        const sent = go();
        // The driver's answer is not waited for (it may be minutes late); its error is.
        const failed = sent.then(() => new Promise(() => {}), (e) => {
            throw new Error(`${what}: ${e.name}: ${e.message.split('\n')[0]}`);
        });
        failed.catch(() => {});  // a late error, after the page loaded, is no one's
        if (instrumented) {
            const load = this.waitForReport(since, (r) => r.kind === 'load' && !loaded.has(r.doc), LOAD_MS,
                `${what}: the page did not load in ${LOAD_MS / 1000} s`);
            load.catch(() => {});
            await Promise.race([failed, load]);
            return;
        }
        const end = Date.now() + LOAD_MS;
        for (;;) {
            const ready = this.peek('!window.__vizidevLeft && document.readyState === "complete"').catch(() => false);
            if (await Promise.race([failed, ready])) return;
            if (Date.now() > end) throw new Error(`${what}: the page did not load in ${LOAD_MS / 1000} s`);
            await sleep(100);
        }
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

    // Runs a call in the page through CALL_SCRIPT; a try the driver leaves
    // unanswered for STALL_MS is followed by another, and the page runs the
    // call once and hands its outcome to whichever try reaches it.
    async call(kind, source, argsJson, what) {
        if (this.closed) throw new Error(`${what}: the page is closed`);
        const id = ++this.callId;
        const started = Date.now();
        const deadline = started + SCRIPT_DEADLINE_MS;
        let found = null;
        let fatal = null;
        let lastError = null;
        let failingSince = null;  // errors on every try since then
        let stalls = 0;
        let wake = () => {};
        // Any try, one left unanswered before included, may bring the outcome.
        const send = () => this.driver.executeScript(CALL_SCRIPT, id, kind, source, argsJson).then((outcome) => {
            failingSince = null;
            if (outcome && !outcome.pending) found = found || outcome;
        }, (e) => {
            lastError = e;
            failingSince = failingSince || Date.now();
            if (FATAL.test(e.name)) fatal = fatal || e;
        }).finally(() => wake());
        while (!found && !fatal) {
            if (Date.now() > deadline || (failingSince && Date.now() - failingSince > 15000)) {
                throw new Error(`${what}: no answer from the page in ${Math.round((Date.now() - started) / 1000)} s` +
                    (lastError ? ` (the driver said ${lastError.name}: ${lastError.message.split('\n')[0]})` : ''));
            }
            let answered = false;
            const attempt = send();
            attempt.then(() => { answered = true; });
            const stall = Date.now() + STALL_MS;
            while (!answered && !found && !fatal && Date.now() < stall) {
                await Promise.race([attempt, sleep(stall - Date.now()), new Promise((woken) => { wake = woken; })]);
            }
            if (found || fatal) break;
            if (!answered) {
                stalls += 1;
                if (stalls === 1 || stalls % 5 === 0) {
                    this.browser.log(`webkit: ${what}: no answer from ${DRIVER} in ${(STALL_MS * stalls) / 1000} s; asking again`);
                }
            } else if (failingSince) {
                await sleep(100);  // a navigation under way, most likely
            }
        }
        if (fatal && !found) throw new Error(`${what}: ${fatal.name}: ${fatal.message.split('\n')[0]}`);
        return this.outcome(found, what);
    }

    outcome(outcome, what) {
        if (outcome.error !== undefined) {
            const error = new Error(outcome.thrown ? outcome.error : `${what}: ${outcome.error}`);
            error.pageException = outcome.thrown === true;
            throw error;
        }
        return outcome.undefined ? undefined : JSON.parse(outcome.json);
    }

    // -- pictures ------------------------------------------------------------

    async screenshot({ x = 0, y = 0, width, height } = {}) {
        await this.fixing;
        let shot = null;
        for (let tries = 0; !shot; ++tries) {
            try {
                shot = await within(20000, this.driver.takeScreenshot(), 'no screenshot in 20 s');
            } catch (e) {
                if (tries === 2 || FATAL.test(e.name)) throw new Error(`screenshot: ${e.message.split('\n')[0]}`);
            }
        }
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

    // The X pointer is the browser's, shared by its pages: the page that uses
    // it comes to the top, and the pointer goes back where this page left it.
    async takePointer() {
        if (this.closed) throw new Error('mouse: the page is closed');
        await this.fixing;
        if (this.browser.pointerOwner === this) return;
        await xdotool('windowraise', this.window);
        this.browser.pointerOwner = this;
        if (this.position) {
            const { x, y } = this.position;
            this.position = null;
            await this.mouseMove(x, y);
        }
    }

    inside(x, y) {
        const size = this.viewport || this.want;
        return x >= 0 && y >= 0 && x < size.width && y < size.height;
    }

    async mouseMove(x, y, { steps = 1 } = {}) {
        await this.takePointer();
        const from = this.position || { x: 0, y: 0 };
        for (let step = 1; step <= steps; ++step) {
            const px = Math.round(from.x + ((x - from.x) * step) / steps);
            const py = Math.round(from.y + ((y - from.y) * step) / steps);
            if (px < 0 || py < 0 || px >= this.screen.width || py >= this.screen.height) {
                throw new Error(`mouse.move(${x}, ${y}): (${px}, ${py}) is off the ${this.screen.width}x${this.screen.height} X screen`);
            }
            if (this.position && this.position.x === px && this.position.y === py) continue;
            const since = this.reports.length;
            await xdotool('mousemove', px, py);
            this.position = { x: px, y: py };
            if (this.instrumented && this.inside(px, py)) {
                const seen = (r) => r.kind === 'pointer' && r.x === px && r.y === py;
                const message = `mouse.move(${x}, ${y}): the page saw no pointer at (${px}, ${py}) in ${POINTER_MS / 1000} s`;
                try {
                    await this.waitForReport(since, seen, POINTER_MS, message);
                } catch (e) {
                    // A downloads bar that came during the move shifted the
                    // page under the pointer: once the window is put back,
                    // the pointer is moved there again.
                    await this.fixing;
                    const again = this.reports.length;
                    await xdotool('mousemove', px + 1, py);
                    await xdotool('mousemove', px, py);
                    await this.waitForReport(again, seen, POINTER_MS, message);
                }
            } else {
                await sleep(20);
            }
        }
    }

    async mouseButton(name, down) {
        const button = buttonOf(name);
        await this.takePointer();
        if (!this.position) await this.mouseMove(0, 0);
        const { x, y } = this.position;
        const since = this.reports.length;
        await xdotool(down ? 'mousedown' : 'mouseup', button.x);
        if (down) this.held.add(name);
        else this.held.delete(name);
        if (this.instrumented && this.inside(x, y)) {
            // A second button held with another shows as a pointermove.
            await this.waitForReport(since, (r) => r.kind === 'pointer' && r.type !== 'pointercancel' &&
                Boolean(r.buttons & button.bit) === down, POINTER_MS,
            `mouse.${down ? 'down' : 'up'}('${name}') at (${x}, ${y}): the page saw no ` +
                `pointer${down ? 'down' : 'up'} in ${POINTER_MS / 1000} s`);
        } else {
            await sleep(20);
        }
    }

    async keys(what, build) {
        if (this.closed) throw new Error(`${what}: the page is closed`);
        try {
            await within(30000, build(this.driver.actions({ async: true })).perform(), `no answer from ${DRIVER} in 30 s`);
        } catch (e) {
            throw new Error(`${what}: ${e.message.split('\n')[0]}`);
        }
    }

    // A real left click at the middle of the element the selector finds,
    // scrolled into view first.
    async clickElement(selector) {
        const at = await this.run((selector) => {
            const element = document.querySelector(selector);
            if (!element) return { error: 'no element matches it' };
            let box = element.getBoundingClientRect();
            if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) {
                element.scrollIntoView({ block: 'center', inline: 'center' });
                box = element.getBoundingClientRect();
            }
            if (!box.width || !box.height) return { error: 'it is not shown' };
            const x = Math.round(box.left + box.width / 2);
            const y = Math.round(box.top + box.height / 2);
            const top = document.elementFromPoint(x, y);
            if (!top || !(top === element || element.contains(top))) {
                const name = top ? top.tagName.toLowerCase() + (top.id ? `#${top.id}` : '') : 'nothing';
                return { error: `its middle (${x}, ${y}) shows ${name}` };
            }
            return { x, y };
        }, selector);
        if (at.error) throw new Error(`clickElement(${selector}): ${at.error}`);
        await this.mouse.click(at.x, at.y);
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
                if (info.isFile() && info.mtimeMs < now - SETTLED_MS) found.push({ name, at: info.mtimeMs });
            } catch {
                // gone again
            }
        }
        return found.sort((a, b) => a.at - b.at).map((file) => file.name);
    }
}

// Starts nothing yet: each page is a MiniBrowser of its own under a
// WebKitWebDriver of its own (the driver holds one session at a time), with
// storage of its own. DISPLAY names the X server, which the pages share.
export async function launchWebKit({ downloadDir, log = console.log } = {}) {
    if (!process.env.DISPLAY) throw new Error('launchWebKit: DISPLAY is not set; MiniBrowser needs an X server');
    if (!downloadDir) throw new Error('launchWebKit: give downloadDir');
    downloadDir = resolve(downloadDir);
    mkdirSync(downloadDir, { recursive: true });
    let version;
    try {
        version = execFileSync(MINIBROWSER, ['--version'], { encoding: 'utf8' }).trim();
        execFileSync('xdotool', ['version'], { stdio: 'ignore' });
        execFileSync(DRIVER, ['--help'], { stdio: 'ignore' });
    } catch (e) {
        throw new Error(`launchWebKit: MiniBrowser, ${DRIVER} and xdotool are needed (webkit2gtk-driver, xdotool): ${e.message}`);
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
            mouseButtons: ['left', 'middle', 'right'],
            downloads: true,
            serviceWorker: true,
            pagesShareStorage: false,  // every page is a fresh profile
            consoleFromFirstScript: true,  // on http pages, through the proxy
            bidi: false,
        },
        downloadDir,
        log,
        env: { ...process.env, XDG_CONFIG_HOME: config },
        pages: new Set(),
        proxyPorts: new Map(),  // upstream origin -> the port its proxy had last
        pointerOwner: null,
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
