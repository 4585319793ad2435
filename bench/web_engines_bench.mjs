// The browser's side of scripts/web-bench.sh for each engine the browser
// tests drive (Chromium, Firefox ESR, WebKitGTK; tests/web/harness.mjs): the
// time from asking for the game's address to its title page on the canvas
// (several loads, each with storage of its own; the median), and the frame
// rate of bench/plant_fps at about 1,000 and 10,000 stems seen whole; and,
// given a big garden's file, what keeping it costs the page: a save (as when
// the page is hidden, or a second after a change) and the save as the page
// unloads, which also writes it to local storage, and whether it fits there.
// Prints one line per figure, each starting with the engine.
// Usage: node web_engines_bench.mjs GAME_URL FPS_URL GARDEN_URL|- [LOADS] [ENGINE...]
import { PNG, closeAll, launch, sleep } from '../tests/web/harness.mjs';

const [gameUrl, fpsUrl, gardenUrl, loadsArg, ...engineArgs] = process.argv.slice(2);
const loads = Number(loadsArg || 5);
const engines = engineArgs.length ? engineArgs : ['chromium', 'firefox', 'webkit'];

// The title image is mostly sky: its top-left block is light blue, where the
// page's canvas is black until the first frame, and the loading screen too.
async function titleShows(page, at) {
    const img = PNG.sync.read(await page.screenshot({ x: at.x + 40, y: at.y + 40, width: 20, height: 20 }));
    const [r, g, b] = img.data;
    return b > 150 && g > 120 && r > 80;
}

for (const engine of engines) {
    const browser = await launch(engine, {});
    const name = browser.version;
    const times = [];
    for (let i = 0; i < loads; ++i) {
        const page = await browser.newPage({ width: 1000, height: 900, fresh: true });
        const start = Date.now();
        await page.goto(gameUrl);
        const at = await page.run(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return { x: r.left, y: r.top };
        });
        while (!(await titleShows(page, at))) {
            if (Date.now() - start > 60000) throw new Error(`${name}: the title page did not show within a minute`);
        }
        times.push(Date.now() - start);
        await page.close();
    }
    times.sort((a, b) => a - b);
    console.log(`${name} load ms: median ${times[Math.floor(times.length / 2)]}, all ${times.join(' ')}`);

    const page = await browser.newPage({ width: 1000, height: 1000, fresh: true });
    await page.goto(`${fpsUrl}?args=1000,10000`);
    const printed = new Set();
    const end = Date.now() + 600000;
    for (;;) {
        for (const line of page.consoleLines) {
            const figure = /stems \d+[^:]*:.*$/.exec(line);
            if (figure && !printed.has(figure[0])) {
                printed.add(figure[0]);
                console.log(`${name} ${figure[0]}`);
            }
        }
        if (page.consoleLines.some((line) => /: done$/.test(line.trim()))) break;
        if (Date.now() > end) throw new Error(`${name}: plant_fps did not finish`);
        await sleep(500);
        await page.peek('1');  // an engine may hand over what its page printed only when asked
    }
    await page.close();
    if (gardenUrl && gardenUrl !== '-') await keepingCosts(browser, name);
    await browser.close();
    await closeAll();
}

// The big garden opened and played, then saved five times each way; the
// median of each, in ms of the page's main thread.
async function keepingCosts(browser, name) {
    const page = await browser.newPage({ width: 1000, height: 900, fresh: true });
    await page.goto(gameUrl);
    const at = await page.run(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.left, y: r.top };
    });
    while (!(await titleShows(page, at))) await sleep(100);
    const stems = await page.run(async (url) => {
        const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
        const where = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, where);
        const problem = Module.UTF8ToString(Module._vizidevOpenGarden(where, bytes.length));
        Module._free(where);
        if (problem) throw new Error(problem);
        return (bytes.length - 20) / 48;
    }, new URL(gardenUrl).pathname);  // from the page's own origin, which a test proxy may change
    await page.mouse.click(at.x + 400, at.y + 400);
    await sleep(3000);
    const figures = await page.run(() => {
        const median = (times) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
        const timed = (work) => {
            const times = [];
            for (let i = 0; i < 5; ++i) {
                const start = performance.now();
                work();
                times.push(performance.now() - start);
            }
            return median(times);
        };
        const save = timed(() => Module._vizidevPageHidden());
        const leave = timed(() => {
            Module.gardens.leaving = true;
            try {
                Module._vizidevGardenLeaving();
            } finally {
                Module.gardens.leaving = false;
            }
        });
        const kept = Object.keys(localStorage).filter((key) => key.startsWith('vizidev-unsaved '))
            .map((key) => localStorage.getItem(key).length);
        return { save, leave, kept };
    });
    console.log(`${name} a garden of ${stems} stems: a save ${figures.save.toFixed(1)} ms, ` +
        `the save on leaving ${figures.leave.toFixed(1)} ms, ` +
        (figures.kept.length ? `kept in local storage (${figures.kept[0]} characters)` : 'too large for local storage'));
    await page.close();
}
process.exit(0);
