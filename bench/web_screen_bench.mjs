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
import { readdirSync, readFileSync } from 'node:fs';

import { closeAll, launch } from '../tests/web/harness.mjs';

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
const session = await browser.raw.target().createCDPSession();

// Seconds each thread of a process has run, by the thread's name.
function threadTimes(pid) {
    const times = {};
    let tids = [];
    try {
        tids = readdirSync(`/proc/${pid}/task`);
    } catch {
        return times;
    }
    for (const tid of tids) {
        try {
            const name = readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
            const ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
            times[name] = (times[name] || 0) + ns / 1e9;
        } catch {
            // the thread ended
        }
    }
    return times;
}

async function cpu() {
    const { processInfo } = await session.send('SystemInfo.getProcessInfo');
    const sum = (type) => processInfo.filter((p) => p.type === type).reduce((a, p) => a + p.cpuTime, 0);
    const threads = {};
    for (const p of processInfo.filter((p) => p.type === 'renderer')) {
        for (const [name, seconds] of Object.entries(threadTimes(p.id))) threads[name] = (threads[name] || 0) + seconds;
    }
    return { gpu: sum('GPU'), threads };
}

// One count of plant_fps on a canvas of width by height, paced or not: ms
// of CPU a frame.
async function measure(width, height, paced) {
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
                result = (async () => {
                    const [before, after] = [await start, await cpu()];
                    const frames = Number(figure[2]);
                    const perFrame = (seconds) => (seconds * 1000) / frames;
                    const threads = {};
                    for (const [name, seconds] of Object.entries(after.threads)) {
                        threads[name] = perFrame(seconds - (before.threads[name] || 0));
                    }
                    return {
                        stems: Number(figure[1]), fps: frames / Number(figure[3]),
                        renderer: Object.values(threads).reduce((a, v) => a + v, 0),
                        main: threads.chromium || 0, threads,
                        gpu: perFrame(after.gpu - before.gpu),
                    };
                })();
            }
            if (text === 'done') {
                clearTimeout(timer);
                finish();
            }
        });
    });
    const args = [`window=${width}x${height}`, ...(paced ? [`pace=${pace}`] : []), stems];
    await page.goto(`${fpsUrl}?args=${args.join(',')}`);
    await done;
    const figures = await result;
    await page.close();
    return figures;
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
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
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
