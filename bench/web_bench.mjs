// The browser's side of scripts/web-bench.sh: in headless Chromium on
// Debian's software renderer, the time from asking for the game's address to
// its title page on the canvas (several loads; each figure below is their
// median), and the frame rate of bench/plant_fps on the same plants as the
// desktop build, seen whole and close up. Prints one line per figure.
// Usage: node web_bench.mjs GAME_URL FPS_URL SOURCE_DIR [LOADS]
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

const [gameUrl, fpsUrl, sourceDirArg, loadsArg] = process.argv.slice(2);
const sourceDir = resolve(sourceDirArg);
const require = createRequire(join(sourceDir, 'web', 'package.json'));
const puppeteer = require('puppeteer-core');
const { PNG } = require('pngjs');
const loads = Number(loadsArg || 5);

const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
        // Frames as fast as they can be drawn, as on the desktop, not at the
        // display's refresh rate.
        '--disable-frame-rate-limit', '--disable-gpu-vsync'],
});

// The title image is mostly sky: its top-left block is light blue, where the
// page's canvas is black until the first frame, and the loading screen too.
async function titleShows(page, at) {
    const buffer = await page.screenshot({ type: 'png', clip: { x: at.x + 40, y: at.y + 40, width: 20, height: 20 } });
    const img = PNG.sync.read(buffer);
    const [r, g, b] = img.data;
    return b > 150 && g > 120 && r > 80;
}

const times = [];
for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext(); // nothing cached from the last load
    const page = await context.newPage();
    await page.setViewport({ width: 1000, height: 900 });
    const start = Date.now();
    await page.goto(gameUrl, { waitUntil: 'domcontentloaded' });
    const at = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.left, y: r.top };
    });
    while (!(await titleShows(page, at))) {
        if (Date.now() - start > 60000) throw new Error('the title page did not show within a minute');
    }
    times.push(Date.now() - start);
    await context.close();
}
times.sort((a, b) => a - b);
console.log(`load ms: median ${times[Math.floor(times.length / 2)]}, all ${times.join(' ')}`);

const page = await browser.newPage();
await page.setViewport({ width: 1000, height: 1000 });
const printed = new Set();
const done = new Promise((finish) => {
    page.on('console', (message) => {
        const text = message.text();
        const figure = /stems \d+[^:]*:.*$/.exec(text);
        if (figure && !printed.has(figure[0])) {
            printed.add(figure[0]);
            console.log(`browser ${figure[0]}`);
        }
        if (text.trim() === 'done') finish();
    });
});
await page.goto(fpsUrl);
await Promise.race([done, new Promise((_, failed) => setTimeout(() => failed(new Error('plant_fps did not finish')), 1800000))]);
await browser.close();
process.exit(0); // the race's timer would keep node waiting
