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
import { closeAll, launch } from '../tests/web/harness.mjs';
import { median, plantFpsCounts } from './support/plant_fps_cpu.mjs';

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

// One page of plant_fps counting each size in turn: per size, ms a frame.
const measure = (url) => plantFpsCounts(browser, `${url}?args=${sizes.join(',')}`);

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
