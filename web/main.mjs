// The page's start, its one script (index.html loads it, and blocks its
// first paint until it has run): the game's WebGL context and the first
// downloads go out at once, the page is laid out and its controls wired;
// then the checks of what the browser must have, Emscripten's Module, and
// the game loaded (loader.mjs) and kept for offline play (offline.mjs).
// What passes between the page and the game is listed in contract.mjs.
import { say, watchNotes } from './note.mjs';
import { fetchEarly, loadGame } from './loader.mjs';
import { checkForNewBuild, takeUpNewBuild, keepForOffline } from './offline.mjs';
import { layOut } from './layout.mjs';
import { wireControls, wireGardenControls } from './controls.mjs';
import { watchGardens } from './gardens.mjs';
import { watchSound } from './sound.mjs';
import { watchStatus } from './status.mjs';

const canvas = document.getElementById('canvas');

// A page opened for a test (?test) has the test step the game's clock and
// read its state (contract.mjs: vizidevTest). It keeps the game's console
// lines and the page's uncaught errors for the test too, which some drivers
// cannot hear.
const forTest = new URLSearchParams(location.search).has('test');
if (forTest) {
    const errors = [];
    window.vizidevPageErrors = errors;
    const said = (value) => (value instanceof Error ? `${value.name}: ${value.message}` : String(value));
    window.addEventListener('error', (event) => errors.push(`Uncaught ${event.error != null ? said(event.error) : event.message}`));
    window.addEventListener('unhandledrejection', (event) => errors.push(`Uncaught (in promise) ${said(event.reason)}`));
}

// The game's WebGL context, with the attributes its GLUT window asks for (no
// alpha, no antialiasing, a depth buffer, no stencil): the game takes it up
// instead of making one, as making a context takes a software renderer a
// good part of a second. Null without WebGL or WebAssembly, and then nothing
// is fetched.
function makeContext() {
    try {
        if (typeof WebAssembly === 'object' && window.WebGLRenderingContext) {
            return canvas.getContext('webgl', { alpha: false, antialias: false, depth: true, stencil: false });
        }
    } catch (e) {}
    return null;
}

async function start(context, updateCheck) {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
        say('The Vizidev needs WebAssembly, which this browser does not have or has turned off.');
        return;
    }
    if (!context) {
        say('The Vizidev needs WebGL, which this browser does not have or has turned off.');
        return;
    }

    // A lost context cannot be drawn on again; say so rather than freeze.
    canvas.addEventListener('webglcontextlost', (event) => {
        event.preventDefault();
        say('The browser took the graphics away from the page (WebGL context lost). Reload to play again.');
    });
    watchSound(canvas);
    watchStatus();
    watchNotes(canvas);

    const lines = [];
    window.Module = {
        canvas,
        preinitializedWebGLContext: context,
        arguments: forTest ? ['--test-control'] : [],
        // The game's console lines go to the browser's console, as on a desktop's terminal.
        print: (text) => {
            if (forTest) lines.push(text);
            console.log(text);
        },
        // Emscripten's own notes (its OpenGL emulation announces itself) come this way.
        printErr: (text) => console.warn(text),
    };
    if (forTest) window.Module.consoleLines = lines;
    // A newer build found online is taken up: the page reloads under it,
    // before this build runs or while it still shows its title page. The
    // game does not wait for the check past its own files.
    let running = false;
    const game = document.getElementById('game');
    const newBuild = takeUpNewBuild(updateCheck, () => !running || (game.dataset.screen || 'title') === 'title');
    const started = await loadGame(window.Module, newBuild);
    if (!started) return;
    running = true;
    watchGardens(window.Module);
    wireGardenControls(window.Module);
    await started.music;
    keepForOffline();
}

// What the game needs goes out first, before the page is laid out and shown.
// A page that the service worker keeps reads the build from its cache and
// checks for a newer build; any other fetches the game's three files at once.
const context = makeContext();
const updateCheck = context ? checkForNewBuild() : null;
if (context && !updateCheck) fetchEarly();
layOut();
wireControls();
start(context, updateCheck);
