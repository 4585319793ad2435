// Plays the web build for a moment in headless Chromium and keeps pictures of
// it: the title page, the instructions page and a grown plant on the canvas,
// and the whole page with the plant for the README (browser.png), and the
// whole screen of two phones and a tablet played with a finger.
// Usage: node web/screenshots.mjs ADDRESS [FOLDER]   (default folder: docs/)
// with the build served at ADDRESS (scripts/web.sh prints it).
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { closeAll, launch, poll, sleep } from '../tests/web/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [address, folderArg] = process.argv.slice(2);
const folder = resolve(folderArg || join(here, '..', 'docs'));

const browser = await launch('chromium');
// Opens the game on page and waits for its title page; resolves to where
// the canvas is, and its side, in CSS pixels.
async function openGame(page) {
    await page.goto(address);
    await poll('the game did not start', () => page.consoleLines.some((line) => line.endsWith(': Loading sounds...done.')));
    await sleep(1000);
    return page.run(() => {
        const box = document.getElementById('canvas').getBoundingClientRect();
        return { x: box.left, y: box.top, side: box.width };
    });
}

const page = await browser.newPage({ width: 900, height: 900 });
const r = await openGame(page);
const clip = { x: r.x, y: r.y, width: 800, height: 800 };
// The canvas alone, kept in the folder as NAME.
const keepCanvas = async (name) => writeFileSync(join(folder, name), await page.screenshot(clip));
const at = (x, y) => page.mouse.move(r.x + x, r.y + y);
const click = async () => { await page.mouse.down(); await page.mouse.up(); };

await keepCanvas('browser-title.png');
await at(400, 400);
await click();
await sleep(500);
await keepCanvas('browser-instructions.png');
await click();
await sleep(500);
// As scripts/screenshots.sh does: clicks up the stem, a short left drag, and
// the pointer at rest by the plant, where the ring marks a stem.
for (const y of [630, 600, 570]) {
    await at(400, y);
    await click();
    await sleep(700);
}
await at(400, 560);
await page.mouse.down();
for (let step = 1; step <= 12; ++step) {
    await at(360 + step * 7, 560 - step * 12);
    await sleep(60);
}
await page.mouse.up();
await sleep(3000);
await at(470, 380);
await sleep(100);
await at(472, 380);
await sleep(400);
await keepCanvas('browser-playing.png');
await page.raw.screenshot({ path: join(folder, 'browser.png') });

// The whole screen of a phone held both ways and of a tablet, played with a
// finger: taps through the pages, then drags up the stem.
for (const [name, width, height] of [['phone-portrait', 390, 844], ['phone-landscape', 844, 390], ['tablet', 820, 1180]]) {
    const phone = await browser.newPage({ width, height, mobile: true, fresh: true });
    const box = await openGame(phone);
    const spot = (x, y) => ({ x: box.x + (x * box.side) / 800, y: box.y + (y * box.side) / 800 });
    const tap = async (x, y) => {
        const p = spot(x, y);
        await phone.touch.tap(p.x, p.y);
        await sleep(500);
    };
    await tap(400, 400);
    await tap(400, 400);
    for (const y of [630, 600, 570]) await tap(400, y);
    const path = [spot(400, 560)];
    for (let step = 1; step <= 12; ++step) path.push(spot(360 + step * 7, 560 - step * 12));
    await phone.touch.gesture([path], { stepMs: 60 });
    await sleep(3000);
    await phone.raw.screenshot({ path: join(folder, `${name}.png`) });
    await phone.close();
}
await browser.close();
await closeAll();
console.log(`pictures in ${folder}: browser-title.png browser-instructions.png browser-playing.png browser.png ` +
    'phone-portrait.png phone-landscape.png tablet.png');
