// What a phone's whole screen at its own pixels costs against the 800 by
// 800 canvas: bench/plant_fps in headless Chromium (Debian's SwiftShader
// draws on the CPU, in the GPU process) on the same plant of about 10,000
// stems, seen whole, on a canvas of 800 by 800 and of 1170 by 2532 (a
// phone's 390 by 844 CSS pixels at pixel ratio 3). For each, the page's
// renderer process and the GPU process's CPU time a frame over the counted
// frames (the DevTools protocol's SystemInfo), alternating the two sizes
// ROUNDS times; then the medians and their ratios, from the same run.
// Usage: node web_screen_bench.mjs FPS_URL [ROUNDS] [STEMS]
// with the build's bench/ served at FPS_URL's folder (plant_fps.html).
import { closeAll, launch } from '../tests/web/harness.mjs';

const [fpsUrl, roundsArg, stemsArg] = process.argv.slice(2);
if (!fpsUrl) {
    console.error('usage: node web_screen_bench.mjs FPS_URL [ROUNDS] [STEMS]');
    process.exit(2);
}
const rounds = Number(roundsArg || 3);
const stems = Number(stemsArg || 10000);

const browser = await launch('chromium', {
    // Frames as fast as they can be drawn, not at the display's refresh rate.
    chromiumSwitches: ['--disable-frame-rate-limit', '--disable-gpu-vsync'],
});
const session = await browser.raw.target().createCDPSession();
async function cpu() {
    const { processInfo } = await session.send('SystemInfo.getProcessInfo');
    const sum = (type) => processInfo.filter((p) => p.type === type).reduce((a, p) => a + p.cpuTime, 0);
    return { renderer: sum('renderer'), gpu: sum('GPU') };
}

// One count of plant_fps on a canvas of width by height: ms of CPU a frame.
async function measure(width, height) {
    const page = await browser.newPage({ width, height });
    let start = null;
    let result = null;
    const done = new Promise((finish, failed) => {
        const timer = setTimeout(() => failed(new Error('plant_fps did not finish in 10 minutes')), 600000);
        page.raw.on('console', async (message) => {
            const text = message.text().trim();
            if (text === 'measuring' && !start) start = cpu();
            const figure = /^stems (\d+)[^:]*: (\d+) frames in ([\d.]+) s/.exec(text);
            if (figure && !result) {
                const [before, after] = [await start, await cpu()];
                const frames = Number(figure[2]);
                result = {
                    stems: Number(figure[1]), frames, fps: frames / Number(figure[3]),
                    renderer: ((after.renderer - before.renderer) * 1000) / frames,
                    gpu: ((after.gpu - before.gpu) * 1000) / frames,
                };
            }
            if (text === 'done') {
                clearTimeout(timer);
                finish();
            }
        });
    });
    await page.goto(`${fpsUrl}?args=window=${width}x${height},${stems}`);
    await done;
    await page.close();
    return result;
}

const sizes = [[800, 800], [1170, 2532]];
const runs = new Map(sizes.map(([w, h]) => [`${w}x${h}`, []]));
for (let round = 0; round < rounds; ++round) {
    for (const [w, h] of sizes) {
        const r = await measure(w, h);
        runs.get(`${w}x${h}`).push(r);
        console.log(`round ${round + 1}, canvas ${w}x${h}, stems ${r.stems}: ${r.fps.toFixed(1)} frames a second, ` +
            `renderer ${r.renderer.toFixed(2)} ms a frame, GPU process ${r.gpu.toFixed(2)} ms a frame`);
    }
}
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = {};
for (const [size, list] of runs) {
    summary[size] = { renderer: median(list.map((r) => r.renderer)), gpu: median(list.map((r) => r.gpu)), fps: median(list.map((r) => r.fps)) };
    console.log(`median, canvas ${size}: ${summary[size].fps.toFixed(1)} frames a second, ` +
        `renderer ${summary[size].renderer.toFixed(2)} ms a frame, GPU process ${summary[size].gpu.toFixed(2)} ms a frame`);
}
const [small, large] = sizes.map(([w, h]) => summary[`${w}x${h}`]);
console.log(`ratio, 1170x2532 to 800x800: renderer ${(large.renderer / small.renderer).toFixed(2)}, ` +
    `GPU process ${(large.gpu / small.gpu).toFixed(2)}, pixels ${((1170 * 2532) / (800 * 800)).toFixed(2)}`);
await browser.close();
await closeAll();
