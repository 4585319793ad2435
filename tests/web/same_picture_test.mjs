// The same picture in the browser as before and as on the desktop: a grown
// plant (the tall plant of tests/support/TallPlant.h, grown by the desktop
// build and saved as a garden file that both targets load) at the starting
// zoom, fully zoomed out and at the closest zoom over its trunk, and a plant
// of over 100,000 stems seen whole, drawn by
// tests/web/plant_pictures.cpp
//   - on the desktop (fixed pipeline, display lists, Mesa llvmpipe),
//   - in headless Chromium with the sprite batches straight through WebGL,
//   - and in the same page through Emscripten's fixed-pipeline emulation.
// In each view the WebGL picture may differ from the emulation's in at most
// 0.5% of its pixels by more than 8 of 255 in a channel; from the desktop's
// in as many, once the rim of GL_CLAMP_TO_EDGE is allowed for: where the
// desktop's GL_CLAMP blends an image's outermost half texel with the black
// border, WebGL repeats the edge texel, so along the backdrop's edges and
// the sprites' outlines the two differ by a pixel's width. A pixel of the
// browser's counts as the desktop's when one within a pixel of it, across
// or diagonally, matches it.
//
// Usage: node same_picture_test.mjs PLANT_PICTURES WEB_TESTS_DIR SOURCE_DIR KEEP_DIR
//   PLANT_PICTURES  the desktop build's plant_pictures program
//   WEB_TESTS_DIR   the web build's tests/ (plant_pictures.html, .js, .wasm, .data)
//   SOURCE_DIR      the project's root, where the desktop's program finds res/
//   KEEP_DIR        where the pictures go; kept as PNGs when the test fails, or
//                   when VIZIDEV_KEEP_PICTURES is set
// Needs an X display for the desktop's window. CHROMIUM names the browser;
// tests/web/harness.mjs starts it and the server.
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { H, PNG, W, closeAll, glErrorLines, launch, scratch, serve } from './harness.mjs';

const [program, webTests, sourceDir, keepDir] = process.argv.slice(2).map((p) => p && resolve(p));
if (!program || !webTests || !sourceDir || !keepDir) {
    console.error('usage: same_picture_test.mjs PLANT_PICTURES WEB_TESTS_DIR SOURCE_DIR KEEP_DIR');
    process.exit(2);
}

const views = ['start', 'whole', 'close', 'big-whole'];
const kThreshold = 8;       // of 255, in any channel
const kMostDiffering = 0.005;

rmSync(keepDir, { recursive: true, force: true });
mkdirSync(keepDir, { recursive: true });
const failures = [];

// Pixels (RGBA, bottom row first) where a and b differ by more than the
// threshold in a channel; with near, a pixel of a also passes when one of
// b's within a pixel of it matches it.
function differing(a, b, near = false) {
    const close = (i, j) => Math.abs(a[i] - b[j]) <= kThreshold && Math.abs(a[i + 1] - b[j + 1]) <= kThreshold &&
        Math.abs(a[i + 2] - b[j + 2]) <= kThreshold;
    let count = 0;
    for (let y = 0; y < H; ++y) {
        for (let x = 0; x < W; ++x) {
            const i = (y * W + x) * 4;
            if (close(i, i)) continue;
            let matched = false;
            if (near) {
                for (let dy = -1; dy <= 1 && !matched; ++dy) {
                    for (let dx = -1; dx <= 1 && !matched; ++dx) {
                        const u = x + dx;
                        const v = y + dy;
                        if (u >= 0 && u < W && v >= 0 && v < H) matched = close(i, (v * W + u) * 4);
                    }
                }
            }
            if (!matched) count += 1;
        }
    }
    return count;
}

function savePng(name, rgba) {
    const png = new PNG({ width: W, height: H });
    for (let y = 0; y < H; ++y) {
        const row = rgba.subarray((H - 1 - y) * W * 4, (H - y) * W * 4);
        png.data.set(row, y * W * 4);
        for (let x = 0; x < W; ++x) png.data[(y * W + x) * 4 + 3] = 255;
    }
    writeFileSync(join(keepDir, `${name}.png`), PNG.sync.write(png));
}

// Some share of the picture must be the plant (black) and some the backdrop,
// or a blank frame would match a blank frame.
function checkShows(name, rgba) {
    let black = 0;
    let lit = 0;
    for (let i = 0; i < rgba.length; i += 4) {
        const m = Math.max(rgba[i], rgba[i + 1], rgba[i + 2]);
        if (m <= 16) black += 1;
        if (m >= 64) lit += 1;
    }
    const total = W * H;
    console.log(`${name}: ${((black * 100) / total).toFixed(1)}% black, ${((lit * 100) / total).toFixed(1)}% lit`);
    return { black: black / total, lit: lit / total };
}

// 1. The desktop grows the plant, saves it and draws it.
const garden = join(keepDir, 'picture.garden');
const desktop = spawnSync(program, [garden, keepDir, 'grow'], { cwd: sourceDir, encoding: 'utf8', timeout: 300000 });
process.stdout.write(desktop.stdout.split('\n').filter((l) => /stems|done|plant_pictures/.test(l)).map((l) => `desktop: ${l}\n`).join(''));
if (desktop.status !== 0 || !/^done$/m.test(desktop.stdout)) {
    console.log(`FAIL: the desktop's plant_pictures ended with ${desktop.status}: ${desktop.stdout.slice(-400)} ${desktop.stderr}`);
    process.exit(1);
}

// 2. The browser loads the same garden file and draws it both ways.
const served = scratch('pictures');
for (const file of ['plant_pictures.html', 'plant_pictures.js', 'plant_pictures.wasm', 'plant_pictures.data']) {
    symlinkSync(join(webTests, file), join(served, file));
}
symlinkSync(garden, join(served, 'picture.garden'));
symlinkSync(`${garden}.big`, join(served, 'picture.garden.big'));
const url = await serve(served);
const browser = await launch('chromium');
let status = 0;
try {
    const page = await browser.newPage({ width: 1000, height: 1000 });
    const finished = new Promise((done) => {
        page.raw.on('pageerror', (error) => done(`page error: ${error.message}`));
        page.raw.on('console', (message) => {
            const text = message.text();
            if (/^done$|^plant_pictures:/m.test(text.trim())) done(text.trim());
        });
    });
    const lines = page.consoleLines;
    const errors = page.errors;
    await page.goto(`${url}plant_pictures.html?garden=picture.garden&big=picture.garden.big`);
    let timer;
    const ending = await Promise.race([finished, new Promise((done) => {
        timer = setTimeout(() => done('no "done" within five minutes'), 300000);
    })]);
    clearTimeout(timer);
    for (const line of lines.filter((l) => /stems/.test(l))) console.log(`browser: ${line}`);
    if (ending !== 'done') throw new Error(`the browser's plant_pictures: ${ending}; ${lines.slice(-5).join(' | ')}`);
    const glError = await page.run(() => Module.ctx.getError());
    if (glError !== 0) failures.push(`WebGL reports error 0x${glError.toString(16)}`);
    const glWarnings = glErrorLines(lines);
    if (glWarnings.length) failures.push(`the browser reports GL errors: ${glWarnings.join(' | ')}`);
    if (errors.length) failures.push(`page errors: ${errors.join(' | ')}`);

    const read = async (name) => Buffer.from(await page.run((path) => {
        const bytes = FS.readFile(path);
        let text = '';
        for (let i = 0; i < bytes.length; i += 32768) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
        return btoa(text);
    }, `/pictures/${name}.rgba`), 'base64');

    for (const view of views) {
        const desk = new Uint8Array(readFileSync(join(keepDir, `${view}-desktop.rgba`)));
        const webgl = new Uint8Array(await read(`${view}-webgl`));
        const emulated = new Uint8Array(await read(`${view}-emulated`));
        for (const [name, rgba] of [['desktop', desk], ['webgl', webgl], ['emulated', emulated]]) {
            savePng(`${view}-${name}`, rgba);
        }
        const shows = checkShows(`${view}, WebGL`, webgl);
        if (shows.black < 0.01 || (view !== 'close' && shows.lit < 0.05)) {
            failures.push(`${view}: the WebGL picture shows no plant on a backdrop`);
        }
        const fromEmulated = differing(webgl, emulated);
        const fromDesktop = differing(webgl, desk, true);
        const fromDesktopExact = differing(webgl, desk);
        const share = (n) => `${((n * 100) / (W * H)).toFixed(3)}%`;
        console.log(`${view}: WebGL against the emulation ${fromEmulated} pixels (${share(fromEmulated)}); ` +
            `against the desktop ${fromDesktop} (${share(fromDesktop)}) with the rim allowed, ` +
            `${fromDesktopExact} (${share(fromDesktopExact)}) without`);
        if (fromEmulated > kMostDiffering * W * H) {
            failures.push(`${view}: the WebGL picture differs from the emulation's in ${share(fromEmulated)} of its pixels`);
        }
        if (fromDesktop > kMostDiffering * W * H) {
            failures.push(`${view}: the WebGL picture differs from the desktop's in ${share(fromDesktop)} of its pixels`);
        }
    }
} catch (error) {
    failures.push(error.stack || String(error));
} finally {
    await browser.close();
    await closeAll();
}
if (failures.length) {
    status = 1;
    for (const failure of failures) console.log(`FAIL: ${failure}`);
    console.log(`The pictures are in ${keepDir}`);
} else {
    console.log('PASS: the browser draws the plants as its emulation did and as the desktop does, at three zooms and the big plant whole');
    if (!process.env.VIZIDEV_KEEP_PICTURES) rmSync(keepDir, { recursive: true, force: true });
}
process.exit(status);
