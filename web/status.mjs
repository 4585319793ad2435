// What a screen reader hears of the game, through a polite status that no
// one sees: which screen shows and what to press next, and while playing the
// plant's size as "N stems", read from the game at most every 5 s, and at
// once after each move of the keys' ring, bud, cut and undo by key, with
// where the ring is after a move. The canvas is named after the same.
import { STATE, STEM_COUNT } from './contract.mjs';

const status = document.getElementById('game-status');
const canvas = document.getElementById('canvas');
// A finger's words on a touch screen, a mouse's elsewhere.
const coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : { matches: false };

const kCountEveryMs = 5000;

const stemsText = (count) => `${count} ${count === 1 ? 'stem' : 'stems'}`;

function screenText(state, stems, ring) {
    const go = coarse.matches ? 'Tap' : 'Click or press Enter';
    switch (state.screen) {
        case 'instructions':
            return { status: `How to play. ${go} to start.`, name: 'The Vizidev: how to play' };
        case 'playing':
            return { status: `Playing: ${stemsText(stems)}.${ring}`, name: `The Vizidev: your plant, ${stemsText(stems)}` };
        default:
            return {
                status: `The Vizidev, title page. ${go} to begin a new garden` +
                    (state.canContinue ? ', or press c to continue your last one.' : '.'),
                name: 'The Vizidev: title page',
            };
    }
}

// How many stems the game has now; 0 before it runs.
// (Its exports are named on Module before the game runs, when they cannot
// yet be called.)
const stemCount = () => (window.Module && window.Module.calledRun && window.Module[STEM_COUNT] ? window.Module[STEM_COUNT]() : 0);

export function watchStatus() {
    let state = { screen: 'title', canContinue: false };
    let stems = -1;
    let keyed = 0;
    let ring = '';
    let timer = 0;
    const show = () => {
        const text = screenText(state, stems, ring);
        // Set only when it changes: a status set again is read again.
        if (status.textContent !== text.status) status.textContent = text.status;
        canvas.setAttribute('aria-label', text.name);
    };
    const count = () => {
        const now = stemCount();
        if (now !== stems) {
            stems = now;
            ring = '';
            show();
        }
    };
    canvas.addEventListener(STATE, (event) => {
        const told = event.detail;
        // The keys acted: said at once, with the ring's place.
        if (told.keyed !== undefined && told.keyed !== keyed) {
            keyed = told.keyed;
            ring = told.ringUp > 0 ? ` The ring is on stem ${told.ringUp} of ${told.ringOf} up from the root.` : '';
        }
        state = told;
        if (state.screen === 'playing') {
            stems = told.stems !== undefined ? told.stems : stemCount();
            if (!timer) timer = setInterval(count, kCountEveryMs);
        } else if (timer) {
            clearInterval(timer);
            timer = 0;
        }
        show();
    });
    show();
}
