// The page's start: checks what the browser must have, sets up the canvas and
// Emscripten's Module, then loads the game (loader.mjs), keeps it for offline
// play (offline.mjs) and wires the gardens' buttons (gardens.mjs).
//
// The game and the page talk through a few named functions and events:
//   page to game: _vizidevPressKey(key), _vizidevPageHidden(),
//     _vizidevGardenFile(sizePtr), _vizidevGardenName(), _vizidevOpenGarden(data, size);
//   game to page: Module.print and printErr (the console lines), Module.audioOutput
//     (arrive: a late sound file), Module.lateSounds (which files come late), and
//     events on the canvas: vizidevstate (the screen, Continue, Mute),
//     vizidevcutting (a finger's cut), vizidevnosound (the sound output never started).
import { loadGame, note } from './loader.mjs';
import { takeUpNewBuild, keepForOffline } from './offline.mjs';
import { wireGardens } from './gardens.mjs';

const canvas = document.getElementById('canvas');
const loading = document.getElementById('loading');
const message = document.getElementById('message');
const messageText = document.getElementById('message-text');
const tryAgain = document.getElementById('try-again');

// Covers the game with a plain message; with again, a Try again button that calls it.
export function say(text, again) {
    loading.hidden = true;
    messageText.textContent = text;
    tryAgain.hidden = !again;
    tryAgain.onclick = again ? () => {
        message.hidden = true;
        loading.hidden = false;
        again();
    } : null;
    message.hidden = false;
    if (again) tryAgain.focus();
}

async function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
        say('The Vizidev needs WebAssembly, which this browser does not have or has turned off.');
        return;
    }
    // Made while the page loaded (index.html).
    const context = window.vizidevContext;
    if (!context) {
        say('The Vizidev needs WebGL, which this browser does not have or has turned off.');
        return;
    }

    // A lost context cannot be drawn on again; say so rather than freeze.
    canvas.addEventListener('webglcontextlost', (event) => {
        event.preventDefault();
        say('The browser took the graphics away from the page (WebGL context lost). Reload to play again.');
    });
    canvas.addEventListener('vizidevnosound', () => {
        note('No sound: this browser has not started its sound output. The game plays on without it.');
    });

    window.Module = {
        canvas,
        preinitializedWebGLContext: context,
        // The game's console lines go to the browser's console, as on a desktop's terminal.
        print: (text) => console.log(text),
        // Emscripten's own notes (its OpenGL emulation announces itself) come this way.
        printErr: (text) => console.warn(text),
    };
    // A newer build found online is taken up: the page reloads under it,
    // before this build runs or while it still shows its title page. The
    // game does not wait for the check past its own files.
    let running = false;
    const game = document.getElementById('game');
    const newBuild = takeUpNewBuild(window.vizidevUpdateCheck,
                                    () => !running || (game.dataset.screen || 'title') === 'title');
    const started = await loadGame(window.Module, say, newBuild);
    if (!started) return;
    running = true;
    wireGardens(window.Module);
    await started.music;
    keepForOffline();
}

start();
