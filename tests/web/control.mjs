// The game's test control from a browser test: a page opened with ?test has
// the test step the game's clock and read its state (app/TestControl.h,
// web/contract.mjs: vizidevTest). Works on any page of the harness
// (harness.mjs), whatever the engine: everything goes through page.run.
import { fail } from './harness.mjs';

// The address of the game's page for a test: served at base, ?test added.
export function testAddress(base) {
    const url = new URL(base);
    url.searchParams.set('test', '');
    return url.href;
}

// Waits until the game runs on the page and takes commands; a page that
// stops first (its message covers the game) fails with what it says.
export async function gameRuns(page, deadlineMs = 60000) {
    const end = Date.now() + deadlineMs;
    for (;;) {
        // Read at the page's next frame, so that the loop follows the page's
        // own pace rather than a timer of its own.
        const seen = await page.run(() => new Promise((resolve) => requestAnimationFrame(() => resolve({
            runs: !!(window.Module && Module.calledRun && Module.ccall),
            message: (document.getElementById('message') || {}).hidden === false
                ? document.getElementById('message-text').textContent : '',
        }))));
        if (seen.runs) return;
        if (seen.message) fail(`the game did not start: the page says "${seen.message}"`);
        if (Date.now() > end) fail(`the game did not start within ${deadlineMs / 1000} s`);
    }
}

// One command and its reply; an error reply fails the case.
export async function command(page, line) {
    const reply = await page.run((text) => Module.ccall('vizidevTest', 'string', ['string'], [text]), line);
    if (typeof reply !== 'string' || reply.startsWith('error:')) fail(`the game's control answered "${line}" with: ${reply}`);
    return reply;
}

export async function state(page) {
    return JSON.parse(await command(page, 'state'));
}

// frames frames of ms each; the state after the last.
export async function step(page, frames, ms = 20) {
    return JSON.parse(await command(page, `step ${frames} ${ms}`));
}

// Many commands in one call to the page, in order; their replies. Saves a
// round trip to the browser for each, which WebDriver makes slow.
export async function commands(page, lines) {
    const replies = await page.run((texts) => texts.map((text) => Module.ccall('vizidevTest', 'string', ['string'], [text])), lines);
    replies.forEach((reply, i) => {
        if (reply.startsWith('error:')) fail(`the game's control answered "${lines[i]}" with: ${reply}`);
    });
    return replies;
}

// The world point (x, y) in the canvas's own pixels (origin top-left, y
// down), through the part of the world the state says the camera sees.
export function canvasPoint(seen, x, y) {
    const { camera, window: size } = seen;
    return {
        x: ((x - camera.left) / (camera.right - camera.left)) * size.width,
        y: ((camera.top - y) / (camera.top - camera.bottom)) * size.height,
    };
}

// The same point in the page's CSS pixels, on a canvas shown at box
// {x, y, w, h} (CSS pixels): where a real pointer would press it.
export function pagePoint(seen, box, x, y) {
    const p = canvasPoint(seen, x, y);
    return { x: box.x + (p.x * box.w) / seen.window.width, y: box.y + (p.y * box.h) / seen.window.height };
}
