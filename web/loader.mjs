// Loading the game: its script, WebAssembly and data fetched with one
// progress bar, and the game started once all three are in. A download that
// fails (the server's refusal, the network gone, a file cut off part-way)
// ends in a plain message naming the file, with Try again, which fetches
// what is still missing. The music comes after, once the title page shows.
import { note, say } from './note.mjs';

const progress = document.getElementById('progress');
const status = document.getElementById('status');
const loading = document.getElementById('loading');

// The build's files, beside this page; the data package holds res/ but the
// music, which no browser lets play before the first click anyway.
const SCRIPT = 'vizidev.js';
const WASM = 'vizidev.wasm';
const DATA = 'vizidev.data';
const MUSIC = 'res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3';

// A page that no service worker keeps fetches the game's three files at
// once, beside its scripts; the downloads below then find them on the way.
export function fetchEarly() {
    for (const file of [SCRIPT, WASM, DATA]) {
        const link = document.createElement('link');
        link.rel = 'preload';
        link.as = 'fetch';
        link.crossOrigin = 'anonymous';
        link.href = file;
        document.head.appendChild(link);
    }
}

class DownloadError extends Error {
    constructor(file, why) {
        super(`${file} could not be fetched: ${why}.`);
        this.file = file;
    }
}

// The cache that the service worker keeps the build in, or null. Files are
// read from it straight: the worker's own answer passes each file through
// one more thread, which the start-up of a page that plays offline waits
// for. Only while one build is kept, so that two builds' files are never
// mixed.
async function keptBuild() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller || !self.caches) return null;
    try {
        const builds = (await caches.keys()).filter((name) => name.startsWith('vizidev-'));
        return builds.length === 1 ? await caches.open(builds[0]) : null;
    } catch (e) {
        return null;
    }
}

// The file from build (a promise of keptBuild's answer), or null.
async function kept(build, file) {
    try {
        const cache = await build;
        const response = cache && (await cache.match(new URL(file, document.baseURI).href));
        return response && response.ok ? response : null;
    } catch (e) {
        return null;
    }
}

// The whole file, reporting bytes as they come; rejects with a DownloadError.
async function download(file, onBytes, build = keptBuild()) {
    let response;
    try {
        response = (await kept(build, file)) || (await fetch(file));
    } catch (e) {
        throw new DownloadError(file, 'the network is unreachable');
    }
    if (!response.ok) {
        throw new DownloadError(file, `the server answered ${response.status} ${response.statusText}`.trim());
    }
    const size = Number(response.headers.get('Content-Length')) || 0;
    const whole = size > 0 && !response.headers.get('Content-Encoding');
    const chunks = [];
    let got = 0;
    try {
        const reader = response.body.getReader();
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            chunks.push(value);
            got += value.length;
            onBytes(got, whole ? size : 0);
        }
    } catch (e) {
        throw new DownloadError(file, 'the download was cut off');
    }
    if (whole && got !== size) {
        throw new DownloadError(file, `the download was cut off after ${got} of ${size} bytes`);
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
    }
    return bytes;
}

// Fetches every file not yet in; resolves once all are, or throws the first failure.
function fetchAll(files, have) {
    const seen = {};
    const sizes = {};
    const show = () => {
        const total = Object.values(sizes).reduce((a, b) => a + b, 0);
        const done = Object.values(seen).reduce((a, b) => a + b, 0);
        // A compressed download's size is not known: the bar just moves.
        if (total > 0) progress.value = Math.min(1, done / total);
        else progress.removeAttribute('value');
    };
    status.textContent = 'Downloading\u2026';
    const build = keptBuild();  // looked up once for all the files
    return Promise.all(files.filter((file) => !have[file]).map(async (file) => {
        have[file] = await download(file, (got, size) => {
            seen[file] = got;
            if (size) sizes[file] = size;
            show();
        }, build);
    }));
}

function runScript(bytes) {
    return new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
        script.onload = resolve;
        script.onerror = () => reject(new DownloadError(SCRIPT, 'the browser could not run it'));
        document.body.appendChild(script);
    });
}

// The music, once the title page is on the screen.
function fetchMusic(Module) {
    return new Promise((resolve) => {
        // Try again takes the failure's line away; the first try leaves
        // the line to whatever else the page says meanwhile.
        const attempt = async (again) => {
            if (again) note('');
            try {
                const bytes = await download(MUSIC, () => {});
                await Module.audioOutput.arrive(`/${MUSIC}`, bytes);
                resolve();
            } catch (e) {
                console.warn(e.message);
                note(`${e.message} The game plays on without its music.`, () => attempt(true));
                resolve();
            }
        };
        requestAnimationFrame(() => requestAnimationFrame(() => attempt(false)));
    });
}

// Loads and starts the game into Module; a failure is said over the game.
// newBuild: a promise, true when a newer build takes the page over (it
// reloads): the game does not start once it has said so. Resolves once the
// game runs, with music: a promise that the music has been fetched (or has
// failed, which the page says); or null under a newer build.
export function loadGame(Module, newBuild = Promise.resolve(false)) {
    const have = {};
    Module.lateSounds = [`/${MUSIC}`];
    // Every other file the game would look for is beside the page.
    Module.locateFile = (path) => new URL(path, document.baseURI).href;
    return new Promise((resolve) => {
        let ran = false;
        let running = false;
        Module.onRuntimeInitialized = () => {
            running = true;
            loading.hidden = true;
            resolve({ music: fetchMusic(Module) });
        };
        Module.onAbort = (what) => {
            if (!running) {
                // A file that arrived whole but is not what it should be.
                say('The Vizidev could not start: its files are damaged or from different versions. ' +
                    'Reload the page to fetch them again.', () => location.reload());
            } else {
                say(`The Vizidev stopped: ${what}`);
            }
        };
        const attempt = async () => {
            try {
                await fetchAll([SCRIPT, WASM, DATA], have);
            } catch (e) {
                console.warn(e.message);
                say(`${e.message} Check the connection, then try again.`, attempt);
                return;
            }
            if (ran) return;
            ran = true;
            // Already answered, or this build runs.
            if (await Promise.race([newBuild, false])) {
                resolve(null);
                return;
            }
            status.textContent = 'Starting\u2026';
            Module.wasmBinary = have[WASM].buffer;
            Module.getPreloadedPackage = (name) => (name.endsWith(DATA) ? have[DATA].buffer : null);
            try {
                await runScript(have[SCRIPT]);
            } catch (e) {
                say(e.message, () => location.reload());
            }
        };
        attempt();
    });
}
