// The page's controls, every one wired here: the bar's buttons do what the
// keys do, for a finger or a mouse (Continue, Zoom out, Zoom in, Mute,
// Undo, Photo); More opens the rest: Full screen, the gardens' buttons and Help; a
// garden file dropped on the game; and what the controls show of the game's
// state.
import { STATE, CUTTING, pressKey } from './contract.mjs';
import { saveToFile, openFile } from './gardens.mjs';

const main = document.getElementById('game');
const screen = document.getElementById('screen');
const canvas = document.getElementById('canvas');

// The controls that work from the start: the keys' buttons, which do
// nothing until the game runs, and Full screen.
export function wireControls() {
    // A right drag cuts the plant, and a long press is a finger's cut: neither
    // opens a menu over the play area.
    screen.addEventListener('contextmenu', (event) => event.preventDefault());
    const keys = { 'continue': 'c', 'zoom-out': 'w', 'zoom-in': 's', 'photo': 'p', 'mute': 'm', 'undo': 'u' };
    for (const [id, key] of Object.entries(keys)) {
        document.getElementById(id).addEventListener('click', () => pressKey(key));
    }
    // Continue goes on to play, and hides itself: the keys go on in the
    // play area, never on the page's body.
    document.getElementById('continue').addEventListener('click', () => canvas.focus({ preventScroll: true }));
    wireMenu();
    const fullscreen = document.getElementById('fullscreen');
    if (!document.fullscreenEnabled || !main.requestFullscreen) {
        fullscreen.hidden = true;
    }
    fullscreen.addEventListener('click', () => {
        if (document.fullscreenElement) {
            document.exitFullscreen().catch(() => {});
        } else {
            main.requestFullscreen().catch(() => {});
        }
    });
    document.addEventListener('fullscreenchange', () => {
        const on = !!document.fullscreenElement;
        fullscreen.setAttribute('aria-pressed', String(on));
        fullscreen.querySelector('span').textContent = on ? 'Leave full screen' : 'Full screen';
    });

    // The game says which screen it shows, whether a garden can be continued
    // and whether it is muted.
    const mute = document.getElementById('mute');
    canvas.addEventListener(STATE, (event) => {
        const state = event.detail;
        const focused = document.activeElement;
        main.dataset.screen = state.screen;
        document.getElementById('continue').hidden = !(state.screen === 'title' && state.canContinue);
        mute.setAttribute('aria-pressed', String(state.muted));
        // Only play has cuts to undo: the title page's bar keeps room for Continue.
        const undo = document.getElementById('undo');
        undo.hidden = state.screen !== 'playing';
        undo.disabled = !state.canUndo;
        mute.setAttribute('aria-label', state.muted ? 'Unmute' : 'Mute');
        mute.title = (state.muted ? 'Unmute the music and sounds' : 'Mute the music and sounds') + ' (m)';
        // A button that had the focus and is now hidden or disabled (Continue
        // once play begins, Undo with nothing left to undo) hands it to the
        // play area, where the keys go on.
        if (focused && focused.closest && focused.closest('#controls') &&
            (focused.hidden || focused.disabled)) {
            canvas.focus({ preventScroll: true });
        }
    });
    // A finger held still turns to cutting: shown while it lasts.
    const mode = document.getElementById('mode');
    canvas.addEventListener(CUTTING, (event) => {
        const on = event.detail;
        screen.classList.toggle('cutting', on);
        mode.hidden = !on;
        if (on && navigator.vibrate) {
            try {
                navigator.vibrate(30);
            } catch (e) {}
        }
    });
}

// More: a short menu beside the bar's end, shut again by any of its
// buttons, a press elsewhere or Escape; and Help, over the play area.
function wireMenu() {
    const more = document.getElementById('more');
    const menu = document.getElementById('menu');
    const help = document.getElementById('help');
    const show = (open) => {
        menu.hidden = !open;
        more.setAttribute('aria-expanded', String(open));
    };
    more.addEventListener('click', () => show(menu.hidden));
    menu.addEventListener('click', (event) => {
        if (event.target.closest('button')) show(false);
    });
    document.addEventListener('pointerdown', (event) => {
        if (!menu.hidden && !menu.contains(event.target) && !more.contains(event.target)) show(false);
    }, true);
    document.getElementById('help-open').addEventListener('click', () => {
        help.hidden = false;
        document.getElementById('help-close').focus();
    });
    const closeHelp = () => {
        help.hidden = true;
        more.focus();
    };
    document.getElementById('help-close').addEventListener('click', closeHelp);
    document.addEventListener('keydown', (event) => {
        if (event.key !== 'Escape') return;
        if (!help.hidden) closeHelp();
        else if (!menu.hidden) {
            show(false);
            more.focus();
        }
    });
}

// The gardens' controls, once the game runs: Save garden, Open garden and
// its file chooser, and a file dropped on the game.
export function wireGardenControls(Module) {
    const input = document.getElementById('garden-file');
    document.getElementById('save-garden').addEventListener('click', () => saveToFile(Module));
    document.getElementById('open-garden').addEventListener('click', () => input.click());
    input.addEventListener('change', () => {
        if (input.files.length) openFile(Module, input.files[0]);
        input.value = '';
    });
    screen.addEventListener('dragover', (event) => {
        if (![...event.dataTransfer.types].includes('Files')) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = 'copy';
        screen.classList.add('dropping');
    });
    screen.addEventListener('dragleave', () => screen.classList.remove('dropping'));
    screen.addEventListener('drop', (event) => {
        screen.classList.remove('dropping');
        if (!event.dataTransfer.files.length) return;
        event.preventDefault();
        openFile(Module, event.dataTransfer.files[0]);
    });
}
