// Plays the web build for a moment in headless Chromium and keeps pictures of
// it: the title page, the instructions page and a grown plant on the canvas,
// and the whole page with the plant for the README (browser.png), and the
// whole screen of two phones and a tablet played with a finger.
// Usage: node web/screenshots.mjs ADDRESS [FOLDER]   (default folder: docs/)
// with the build served at ADDRESS (scripts/web.sh prints it).
//
// The page is opened for a test (?test), so that where a world point shows
// is read from the game's own camera (its state); the game's clock is then
// handed back to the wall (wall), and the tool plays in real time.
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { closeAll, launch, sleep } from '../tests/web/harness.mjs';
import { command, gameRuns, pagePoint, state, testAddress } from '../tests/web/control.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const [address, folderArg] = process.argv.slice(2);
const folder = resolve(folderArg || join(here, '..', 'docs'));

const browser = await launch('chromium');
// Opens the game on page, its clock on the wall's, and waits for its title
// page; resolves to where the canvas is, in CSS pixels.
async function openGame(page) {
    await page.goto(testAddress(address));
    await gameRuns(page);
    await command(page, 'wall');
    await sleep(1000);
    const box = await page.run(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height };
    });
    return { box };
}

// As scripts/screenshots.sh does, in world units: presses up the root's
// stalk, then a short drag up and to the right.
const presses = [[0, 4.25], [0, 5], [0, 5.75]];
const drag = [[0, 6]];
for (let step = 1; step <= 12; ++step) drag.push([-1 + step * 0.175, 6 + step * 0.3]);

// A window whose play area is 800 by 800 beside the bar.
const page = await browser.newPage({ width: 856, height: 800 });
const { box } = await openGame(page);
const clip = { x: box.x, y: box.y, width: box.w, height: box.h };
// The canvas alone, kept in the folder as NAME.
const keepCanvas = async (name) => writeFileSync(join(folder, name), await page.screenshot(clip));
// The view as play begins, read once play has begun.
let seen = null;
const at = (x, y) => {
    const p = pagePoint(seen, box, x, y);
    return page.mouse.move(p.x, p.y);
};
const click = async () => { await page.mouse.down(); await page.mouse.up(); };

await keepCanvas('browser-title.png');
await page.mouse.move(box.x + box.w / 2, box.y + box.h / 2);
await click();
await sleep(500);
await keepCanvas('browser-instructions.png');
await click();
await sleep(500);
seen = await state(page);
// The pointer at rest by the plant at the end, where the ring marks a stem.
for (const [x, y] of presses) {
    await at(x, y);
    await click();
    await sleep(700);
}
await at(...drag[0]);
await page.mouse.down();
for (const point of drag.slice(1)) {
    await at(...point);
    await sleep(60);
}
await page.mouse.up();
await sleep(3000);
await at(1.75, 10.5);
await sleep(100);
await at(1.8, 10.5);
await sleep(400);
await keepCanvas('browser-playing.png');
await page.raw.screenshot({ path: join(folder, 'browser.png') });

// The whole screen of a phone held both ways and of a tablet, played with a
// finger: taps through the pages, then drags up the stem.
for (const [name, width, height, scale] of [['phone-portrait', 390, 844, 3], ['phone-landscape', 844, 390, 3], ['tablet', 820, 1180, 2]]) {
    const phone = await browser.newPage({ width, height, scale, mobile: true, fresh: true });
    const game = await openGame(phone);
    let view = null;
    const spot = (x, y) => pagePoint(view, game.box, x, y);
    const tap = async (p) => {
        await phone.touch.tap(p.x, p.y);
        await sleep(500);
    };
    await tap({ x: game.box.x + game.box.w / 2, y: game.box.y + game.box.h / 2 });
    await tap({ x: game.box.x + game.box.w / 2, y: game.box.y + game.box.h / 2 });
    view = await state(phone);
    for (const [x, y] of presses) await tap(spot(x, y));
    await phone.touch.gesture([drag.map(([x, y]) => spot(x, y))], { stepMs: 60 });
    await sleep(3000);
    await phone.raw.screenshot({ path: join(folder, `${name}.png`) });
    await phone.close();
}
await browser.close();
await closeAll();
console.log(`pictures in ${folder}: browser-title.png browser-instructions.png browser-playing.png browser.png ` +
    'phone-portrait.png phone-landscape.png tablet.png');
