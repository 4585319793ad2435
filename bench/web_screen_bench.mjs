// What a phone's whole screen at its own pixels costs against the 800 by
// 800 canvas: bench/plant_fps in headless Chromium (Debian's SwiftShader
// draws on the CPU, in the GPU process) on the same plant of about 10,000
// stems, seen whole, on a canvas of 800 by 800 and of 1170 by 2532 (a
// phone's 390 by 844 CSS pixels at pixel ratio 3), alternating the two
// sizes ROUNDS times; then the medians and their ratios, from the same run.
//
// Each size is counted twice:
// - as fast as frames come: frames a second and the GPU process's CPU a
//   frame (the DevTools protocol's SystemInfo);
// - paced to PACE frames a second (plant_fps's "pace="), the same for both
//   sizes: the page's renderer CPU a frame, read from each of its threads'
//   run time (/proc/PID/task/TID/schedstat, nanoseconds). Paced alike, the
//   renderer's costs that come by the second (its compositor's ticks, its
//   timers) weigh the same a frame at both sizes; unpaced they are shared by
//   fewer frames on the slower, larger canvas and the ratio says so, not what
//   a frame costs.
// Linux only, for /proc.
// Usage: node web_screen_bench.mjs FPS_URL [ROUNDS] [STEMS] [PACE]
// with the build's bench/ served at FPS_URL's folder (plant_fps.html).
import { closeAll, launch } from '../tests/web/harness.mjs';
import { median, plantFpsCounts } from './support/plant_fps_cpu.mjs';

const [fpsUrl, roundsArg, stemsArg, paceArg] = process.argv.slice(2);
if (!fpsUrl) {
    console.error('usage: node web_screen_bench.mjs FPS_URL [ROUNDS] [STEMS] [PACE]');
    process.exit(2);
}
const rounds = Number(roundsArg || 3);
const stems = Number(stemsArg || 10000);
const pace = Number(paceArg || 6);

const browser = await launch('chromium', {
    // Frames as fast as they can be drawn, not at the display's refresh rate.
    chromiumSwitches: ['--disable-frame-rate-limit', '--disable-gpu-vsync'],
});

// One count of plant_fps on a canvas of width by height, paced or not: ms
// of CPU a frame.
async function measure(width, height, paced) {
    const args = [`window=${width}x${height}`, ...(paced ? [`pace=${pace}`] : []), stems];
    const [count] = await plantFpsCounts(browser, `${fpsUrl}?args=${args.join(',')}`, { width, height });
    return count;
}

const sizes = [[800, 800], [1170, 2532]];
const runs = new Map(sizes.map(([w, h]) => [`${w}x${h}`, { free: [], paced: [] }]));
for (let round = 0; round < rounds; ++round) {
    for (const [w, h] of sizes) {
        const free = await measure(w, h, false);
        const paced = await measure(w, h, true);
        runs.get(`${w}x${h}`).free.push(free);
        runs.get(`${w}x${h}`).paced.push(paced);
        const busiest = Object.entries(paced.threads).sort((a, b) => b[1] - a[1]).slice(0, 3)
            .map(([name, ms]) => `${name === 'chromium' ? 'main' : name} ${ms.toFixed(2)}`).join(', ');
        console.log(`round ${round + 1}, canvas ${w}x${h}, stems ${free.stems}: ` +
            `${free.fps.toFixed(1)} frames a second, GPU process ${free.gpu.toFixed(1)} ms a frame; ` +
            `paced to ${paced.fps.toFixed(1)}: renderer ${paced.renderer.toFixed(2)} ms a frame (${busiest})`);
    }
}
const summary = {};
for (const [size, { free, paced }] of runs) {
    summary[size] = {
        fps: median(free.map((r) => r.fps)), gpu: median(free.map((r) => r.gpu)),
        renderer: median(paced.map((r) => r.renderer)), main: median(paced.map((r) => r.main)),
    };
    const s = summary[size];
    console.log(`median, canvas ${size}: ${s.fps.toFixed(1)} frames a second, GPU process ${s.gpu.toFixed(1)} ms a frame; ` +
        `paced to ${pace}: renderer ${s.renderer.toFixed(2)} ms a frame, its main thread ${s.main.toFixed(2)}`);
}
const [small, large] = sizes.map(([w, h]) => summary[`${w}x${h}`]);
console.log(`ratio, 1170x2532 to 800x800: renderer ${(large.renderer / small.renderer).toFixed(2)} ` +
    `(main thread ${(large.main / small.main).toFixed(2)}), GPU process ${(large.gpu / small.gpu).toFixed(2)}, ` +
    `pixels ${((1170 * 2532) / (800 * 800)).toFixed(2)}`);
await browser.close();
await closeAll();
