// The page's layout: the play area fills the screen, less the bar of
// controls where a mouse is the pointer (with a finger the bar floats over
// the play area's edge), and its canvas draws at the device's own pixels.
// The bar stands at the right of a wide screen and at the bottom of a tall
// one. The game is told of each new size of the canvas (contract.mjs).
import { RESIZE } from './contract.mjs';

const main = document.getElementById('game');
const screen = document.getElementById('screen');
const canvas = document.getElementById('canvas');
const viewport = document.getElementById('viewport');

// The most pixels the drawing buffer may have: each is drawn every frame,
// and a phone's 1170 by 2532 (2.96 million) or a tablet's 1640 by 2360 fit.
// A 4K screen's 3840 by 2160 (8.3 million) is drawn at 0.71 of its pixels
// each way, and the browser scales that up.
const MOST_PIXELS = 4.2e6;

// The drawing buffer for a play area of width by height CSS pixels at the
// given device pixel ratio: the device's own pixels, within MOST_PIXELS.
function bufferSize(width, height, ratio) {
    let w = Math.max(1, Math.round(width * ratio));
    let h = Math.max(1, Math.round(height * ratio));
    if (w * h > MOST_PIXELS) {
        const k = Math.sqrt(MOST_PIXELS / (w * h));
        w = Math.max(1, Math.floor(w * k));
        h = Math.max(1, Math.floor(h * k));
    }
    return { w, h };
}

function layout() {
    // The dynamic viewport: a phone browser's own bars, shown or not, never
    // cover the play area.
    const width = document.documentElement.clientWidth;
    const height = Math.round(viewport.getBoundingClientRect().height) || window.innerHeight;
    const portrait = height > width;
    // A finger's screen keeps its whole viewport for play; a mouse's window
    // gives the bar a strip of its own.
    const overlay = window.matchMedia('(pointer: coarse)').matches;
    main.classList.toggle('portrait', portrait);
    main.classList.toggle('overlay', overlay);
    let areaWidth = width;
    let areaHeight = height;
    if (!overlay) {
        const bar = document.getElementById('controls').getBoundingClientRect();
        if (portrait) areaHeight = Math.max(1, Math.round(height - bar.height));
        else areaWidth = Math.max(1, Math.round(width - bar.width));
    }
    screen.style.width = areaWidth + 'px';
    screen.style.height = areaHeight + 'px';
    const { w, h } = bufferSize(areaWidth, areaHeight, window.devicePixelRatio || 1);
    if (canvas.width !== w || canvas.height !== h) {
        // The buffer's new size clears it; the game draws it again at once.
        canvas.width = w;
        canvas.height = h;
        // Only once the game runs: its exports are named on Module as its
        // script loads, before they can be called, and at its start the game
        // reads the canvas's size itself.
        const resize = window.Module && window.Module.calledRun && window.Module[RESIZE];
        if (resize) resize(w, h);
    }
}

// A change of the device's pixel ratio (the page zoomed, the window moved to
// another screen) fires no resize in every browser: a query for the ratio
// that holds now says when it no longer does.
function watchRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
        layout();
        watchRatio();
    }, { once: true });
}

// Lays the page out now, before its first paint (main.mjs blocks rendering
// until it has run), and again whenever the screen changes.
export function layOut() {
    layout();
    // A phone may settle its viewport while the page is still loading, and
    // the resize that says so can come before this script has run.
    document.addEventListener('DOMContentLoaded', layout);
    window.addEventListener('load', layout);
    window.addEventListener('resize', layout);
    window.addEventListener('orientationchange', layout);
    document.addEventListener('fullscreenchange', layout);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
    watchRatio();
}
