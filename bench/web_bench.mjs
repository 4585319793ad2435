// The browser's side of scripts/web-bench.sh: in headless Chromium on
// Debian's software renderer, the time from asking for the game's address to
// its title page on the canvas (several loads; each figure below is their
// median), and the frame rate of bench/plant_fps on the same plants as the
// desktop build, seen whole and close up. Prints one line per figure.
// Usage: node web_bench.mjs GAME_URL FPS_URL SOURCE_DIR [LOADS]
// (SOURCE_DIR is no longer read: tests/web/harness.mjs, which starts the
// browser, knows the project by its own place.)
import { PNG, closeAll, launch } from '../tests/web/harness.mjs';

const [gameUrl, fpsUrl, , loadsArg] = process.argv.slice(2);
const loads = Number(loadsArg || 5);

const browser = await launch('chromium', {
    // Frames as fast as they can be drawn, as on the desktop, not at the
    // display's refresh rate.
    chromiumSwitches: ['--disable-frame-rate-limit', '--disable-gpu-vsync'],
});

// The title image is mostly sky: its top-left block is light blue, where the
// page's canvas is black until the first frame, and the loading screen too.
async function titleShows(page, at) {
    const img = PNG.sync.read(await page.screenshot({ x: at.x + 40, y: at.y + 40, width: 20, height: 20 }));
    const [r, g, b] = img.data;
    return b > 150 && g > 120 && r > 80;
}

const times = [];
for (let i = 0; i < loads; ++i) {
    // Storage of its own: nothing cached from the last load.
    const page = await browser.newPage({ width: 1000, height: 900, fresh: true });
    const start = Date.now();
    await page.raw.goto(gameUrl, { waitUntil: 'domcontentloaded' });
    const at = await page.run(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.left, y: r.top };
    });
    while (!(await titleShows(page, at))) {
        if (Date.now() - start > 60000) throw new Error('the title page did not show within a minute');
    }
    times.push(Date.now() - start);
    await page.close();
}
times.sort((a, b) => a - b);
console.log(`load ms: median ${times[Math.floor(times.length / 2)]}, all ${times.join(' ')}`);

// CPU seconds so far of the browser's renderer processes and of its GPU
// process, where SwiftShader draws (the DevTools protocol's SystemInfo).
const browserSession = await browser.raw.target().createCDPSession();
async function cpuSeconds() {
    const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo');
    const sum = (type) => processInfo.filter((p) => p.type === type).reduce((a, p) => a + p.cpuTime, 0);
    return { renderer: sum('renderer'), gpu: sum('GPU'), at: Date.now() };
}
function cpuLine(label, before, after) {
    const wall = (after.at - before.at) / 1000;
    const share = (s) => `${((100 * s) / wall).toFixed(0)}% of a core`;
    console.log(`${label} CPU over ${wall.toFixed(1)} s: renderer ${share(after.renderer - before.renderer)}, ` +
                `GPU process ${share(after.gpu - before.gpu)}`);
}

// What slowing the page's CPU costs by itself: a blank page for three
// seconds, as is and slowed four times. Chromium slows a page's main thread
// by interrupting it every 0.2 ms and spinning in the interrupt for the time
// to make up, so the slowed page keeps a core busy whatever it does: on a
// machine of two cores, a core that SwiftShader, drawing on the CPU, loses.
for (const rate of [1, 4]) {
    const blank = await browser.newPage();
    if (rate !== 1) await blank.session.send('Emulation.setCPUThrottlingRate', { rate });
    await new Promise((r) => setTimeout(r, 500));
    const before = await cpuSeconds();
    await new Promise((r) => setTimeout(r, 3000));
    cpuLine(`blank page, CPU ${rate === 1 ? 'as is' : `slowed ${rate} times`},`, before, await cpuSeconds());
    await blank.close();
}

// One run of plant_fps on a page of its own, its figures printed with label
// before them. args: its arguments (plant sizes; none: its own list).
// throttle: the page's CPU slowed that many times through the DevTools
// protocol (Emulation.setCPUThrottlingRate), the GPU process, where
// SwiftShader draws, left at its speed. profile: the main thread sampled
// every millisecond through the protocol's Profiler over the whole run.
async function runFps(label, args, { throttle = 1, profile = false } = {}) {
    const page = await browser.newPage({ width: 1000, height: 1000 });
    const session = page.session;
    if (throttle !== 1) await session.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    if (profile) {
        await session.send('Profiler.enable');
        await session.send('Profiler.setSamplingInterval', { interval: 1000 });
        await session.send('Profiler.start');
    }
    const printed = new Set();
    const done = new Promise((finish) => {
        page.raw.on('console', (message) => {
            const text = message.text();
            const figure = /stems \d+[^:]*:.*$/.exec(text);
            if (figure && !printed.has(figure[0])) {
                printed.add(figure[0]);
                console.log(`${label} ${figure[0]}`);
            }
            if (text.trim() === 'done') finish();
        });
    });
    const cpuBefore = await cpuSeconds();
    await page.goto(args.length ? `${fpsUrl}?args=${args.join(',')}` : fpsUrl);
    let timer;
    await Promise.race([done, new Promise((_, failed) => {
        timer = setTimeout(() => failed(new Error('plant_fps did not finish')), 1800000);
    })]);
    clearTimeout(timer);
    cpuLine(label, cpuBefore, await cpuSeconds());
    if (profile) {
        const { profile: result } = await session.send('Profiler.stop');
        reportProfile(label, result);
    }
    await page.close();
}

// Shares of the profile's samples: in the emulation's Renderer.prepare (with
// what it calls), idle, and the entries with the most samples of their own.
function reportProfile(label, profile) {
    const byId = new Map(profile.nodes.map((node) => [node.id, node]));
    const parent = new Map();
    for (const node of profile.nodes) {
        for (const child of node.children || []) parent.set(child, node.id);
    }
    const name = (node) => {
        const frame = node.callFrame;
        const file = frame.url ? frame.url.replace(/.*\//, '') : '';
        return `${frame.functionName || '(anonymous)'}${file ? ` ${file}:${frame.lineNumber + 1}` : ''}`;
    };
    let inPrepare = 0;
    let idle = 0;
    const own = new Map();
    for (const id of profile.samples) {
        const leaf = byId.get(id);
        if (leaf.callFrame.functionName === '(idle)') idle += 1;
        own.set(name(leaf), (own.get(name(leaf)) || 0) + 1);
        for (let at = id; at !== undefined; at = parent.get(at)) {
            if (/(^|\.)prepare$/.test(byId.get(at).callFrame.functionName)) {
                inPrepare += 1;
                break;
            }
        }
    }
    const total = profile.samples.length;
    const share = (n) => `${((n * 100) / total).toFixed(1)}%`;
    console.log(`${label} profile: ${total} samples; in Renderer.prepare ${share(inPrepare)}, idle ${share(idle)}`);
    const top = [...own.entries()].sort((a, b) => b[1] - a[1]).slice(0, 8);
    for (const [entry, count] of top) console.log(`${label} profile:   ${share(count)} ${entry}`);
}

await runFps('browser', []);
// The page's CPU slowed four times between two runs at full speed: the game's
// frame and its floor, neither waited for, as the game runs.
await runFps('browser, CPU as is,', ['floor-unwaited', 1000, 10000]);
await runFps('browser, CPU slowed 4 times,', ['floor-unwaited', 1000, 10000], { throttle: 4 });
await runFps('browser, CPU as is again,', ['floor-unwaited', 1000, 10000]);
await runFps('browser, profiled,', [1000, 10000], { profile: true });
// The frame against its floor, each frame of both waited for.
await runFps('browser', ['floor', 1000, 10000]);
await browser.close();
await closeAll();
process.exit(0);
