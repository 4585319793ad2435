// The page's CPU a frame as the plant grows: bench/plant_fps in headless
// Chromium (Debian's SwiftShader) on plants of about 1,000, 10,000 and
// 100,000 stems seen whole, with no profiler running (its sampler's own cost
// would count in the renderer). For each count, the CPU time over the
// counted frames, divided by the frames, of the page's renderer process
// (each of its threads' run time, /proc/PID/task/TID/schedstat, in
// nanoseconds; Linux only) and of its main thread, where the game runs; and
// the frames a second. Given a second address, a build to compare with, the
// two alternate ROUNDS times and the ratios of their medians are printed,
// from the same run.
// Usage: node web_plant_cpu_bench.mjs FPS_URL [OTHER_FPS_URL] [ROUNDS]
// with each build's bench/ served at its address's folder (plant_fps.html).
import { readdirSync, readFileSync } from 'node:fs';

import { closeAll, launch } from '../tests/web/harness.mjs';

const [fpsUrl, otherUrl, roundsArg] = process.argv.slice(2);
if (!fpsUrl) {
    console.error('usage: node web_plant_cpu_bench.mjs FPS_URL [OTHER_FPS_URL] [ROUNDS]');
    process.exit(2);
}
const rounds = Number(roundsArg || (otherUrl ? 3 : 1));
const sizes = [1000, 10000, 100000];
const builds = otherUrl ? [['this', fpsUrl], ['other', otherUrl]] : [['this', fpsUrl]];

const browser = await launch('chromium', {
    // Frames as fast as they can be drawn, not at the display's refresh rate.
    chromiumSwitches: ['--disable-frame-rate-limit', '--disable-gpu-vsync'],
});
const session = await browser.raw.target().createCDPSession();

// Seconds the renderer processes' threads have run, by thread name.
async function rendererThreads() {
    const { processInfo } = await session.send('SystemInfo.getProcessInfo');
    const times = {};
    for (const p of processInfo.filter((info) => info.type === 'renderer')) {
        let tids = [];
        try {
            tids = readdirSync(`/proc/${p.id}/task`);
        } catch {
            continue;
        }
        for (const tid of tids) {
            try {
                const name = readFileSync(`/proc/${p.id}/task/${tid}/comm`, 'utf8').trim();
                const ns = Number(readFileSync(`/proc/${p.id}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
                times[name] = (times[name] || 0) + ns / 1e9;
            } catch {
                // the thread ended
            }
        }
    }
    return times;
}

// One page of plant_fps counting each size in turn: per size, ms a frame.
async function measure(url) {
    const page = await browser.newPage({ width: 800, height: 800 });
    const results = [];
    let start = null;
    const done = new Promise((finish, failed) => {
        const timer = setTimeout(() => failed(new Error('plant_fps did not finish in 20 minutes')), 1200000);
        page.raw.on('console', (message) => {
            const text = message.text().trim();
            if (text === 'measuring') start = rendererThreads();
            const figure = /^stems (\d+)[^:]*: (\d+) frames in ([\d.]+) s/.exec(text);
            if (figure && start) {
                const before = start;
                start = null;
                results.push((async () => {
                    const [a, b] = [await before, await rendererThreads()];
                    const frames = Number(figure[2]);
                    const spent = (name) => (((b[name] || 0) - (a[name] || 0)) * 1000) / frames;
                    return {
                        stems: Number(figure[1]), fps: frames / Number(figure[3]),
                        renderer: Object.keys(b).reduce((sum, name) => sum + spent(name), 0),
                        main: spent('chromium'),
                    };
                })());
            }
            if (text === 'done') {
                clearTimeout(timer);
                finish();
            }
        });
    });
    await page.goto(`${url}?args=${sizes.join(',')}`);
    await done;
    const figures = await Promise.all(results);
    await page.close();
    return figures;
}

const runs = new Map(builds.map(([name]) => [name, sizes.map(() => [])]));
for (let round = 0; round < rounds; ++round) {
    for (const [name, url] of builds) {
        const figures = await measure(url);
        figures.forEach((f, i) => {
            runs.get(name)[i].push(f);
            console.log(`round ${round + 1}, ${name} build, stems ${f.stems}: ${f.fps.toFixed(1)} frames a second, ` +
                `renderer ${f.renderer.toFixed(2)} ms a frame, its main thread ${f.main.toFixed(2)}`);
        });
    }
}
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = new Map();
for (const [name] of builds) {
    summary.set(name, runs.get(name).map((list) => ({
        stems: list[0].stems, fps: median(list.map((f) => f.fps)),
        renderer: median(list.map((f) => f.renderer)), main: median(list.map((f) => f.main)),
    })));
    for (const s of summary.get(name)) {
        console.log(`median, ${name} build, stems ${s.stems}: ${s.fps.toFixed(1)} frames a second, ` +
            `renderer ${s.renderer.toFixed(2)} ms a frame, its main thread ${s.main.toFixed(2)}`);
    }
}
if (otherUrl) {
    summary.get('this').forEach((s, i) => {
        const o = summary.get('other')[i];
        console.log(`ratio, this build to the other, stems ${s.stems}: renderer ${(s.renderer / o.renderer).toFixed(2)}, ` +
            `main thread ${(s.main / o.main).toFixed(2)}, frames a second ${(s.fps / o.fps).toFixed(2)}`);
    });
}
await browser.close();
await closeAll();
