// The page's layout: the canvas as the largest square that fits the screen
// beside the controls, in portrait (controls under the canvas) or landscape
// (controls beside it), whichever is larger; at most 800 CSS pixels, one for
// each of the canvas's. Set as --side on the page (index.html's style).
const main = document.getElementById('game');
const controls = document.getElementById('controls');
const viewport = document.getElementById('viewport');
const GAP = 8;  // CSS pixels, as --gap

function layout() {
    // The dynamic viewport, less the safe areas wider than the gap.
    const style = getComputedStyle(viewport);
    const inset = (side) => Math.max(0, parseFloat(style['padding' + side]) - GAP);
    const width = document.documentElement.clientWidth - inset('Left') - inset('Right');
    const height = viewport.getBoundingClientRect().height - inset('Top') - inset('Bottom');
    const side = (portrait) => {
        main.classList.toggle('portrait', portrait);
        if (portrait) {
            main.style.setProperty('--side', Math.max(0, width - 2 * GAP) + 'px');
            return Math.min(width - 2 * GAP, height - controls.offsetHeight - 3 * GAP);
        }
        main.style.setProperty('--side', '0px');
        return Math.min(width - controls.offsetWidth - 3 * GAP, height - 2 * GAP);
    };
    const across = side(false);
    const down = side(true);
    const portrait = down > across;
    const best = Math.floor(Math.max(160, Math.min(800, portrait ? down : across)));
    main.classList.toggle('portrait', portrait);
    main.style.setProperty('--side', best + 'px');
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
}
