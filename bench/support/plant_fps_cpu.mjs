// plant_fps's counts in a page of headless Chromium, each with the CPU that
// the browser's processes spent over its counted frames, a frame: the GPU
// process's (the DevTools protocol's SystemInfo) and each of the page's
// renderer threads' (their run time in /proc/PID/task/TID/schedstat, in
// nanoseconds; Linux only). For the benchmarks that compare those costs:
// bench/web_screen_bench.mjs and bench/web_plant_cpu_bench.mjs.

import { readdirSync, readFileSync } from 'node:fs';

// Seconds each thread of a process has run, by the thread's name, added
// into times.
function addThreadTimes(pid, times) {
    let tids = [];
    try {
        tids = readdirSync(`/proc/${pid}/task`);
    } catch {
        return; // the process ended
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
}

// CPU seconds so far: the GPU process's, and the renderers' threads by name.
async function cpuSoFar(session) {
    const { processInfo } = await session.send('SystemInfo.getProcessInfo');
    const threads = {};
    for (const p of processInfo.filter((info) => info.type === 'renderer')) addThreadTimes(p.id, threads);
    const gpu = processInfo.filter((p) => p.type === 'GPU').reduce((sum, p) => sum + p.cpuTime, 0);
    return { gpu, threads };
}

// Opens plant_fps at url (its arguments in the address) on a page of width
// by height and waits for its "done". Each count it printed, in order:
// stems, fps, and in ms a frame gpu, renderer (all its threads), main (the
// page's main thread, where the game runs) and threads by name.
export async function plantFpsCounts(browser, url, { width = 800, height = 800 } = {}) {
    const session = await browser.raw.target().createCDPSession();
    const page = await browser.newPage({ width, height });
    const counts = [];
    let start = null;
    const done = new Promise((finish, failed) => {
        const timer = setTimeout(() => failed(new Error('plant_fps did not finish in 20 minutes')), 1200000);
        page.raw.on('console', (message) => {
            const text = message.text().trim();
            if (text === 'measuring') start = cpuSoFar(session);
            const figure = /^stems (\d+)[^:]*: (\d+) frames in ([\d.]+) s/.exec(text);
            if (figure && start) {
                const before = start;
                start = null;
                counts.push((async () => {
                    const [a, b] = [await before, await cpuSoFar(session)];
                    const frames = Number(figure[2]);
                    const perFrame = (seconds) => (seconds * 1000) / frames;
                    const threads = {};
                    for (const [name, seconds] of Object.entries(b.threads)) {
                        threads[name] = perFrame(seconds - (a.threads[name] || 0));
                    }
                    return {
                        stems: Number(figure[1]), fps: frames / Number(figure[3]), gpu: perFrame(b.gpu - a.gpu),
                        renderer: Object.values(threads).reduce((sum, ms) => sum + ms, 0), main: threads.chromium || 0, threads,
                    };
                })());
            }
            if (text === 'done') {
                clearTimeout(timer);
                finish();
            }
        });
    });
    await page.goto(url);
    await done;
    const figures = await Promise.all(counts);
    await page.close();
    await session.detach();
    return figures;
}

export const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
