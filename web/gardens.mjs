// Gardens in and out of the browser: Save garden to a file downloads the
// garden being played as a .garden file, the same format as the desktop
// game's; Open a garden file (or a file dropped on the game) continues one as
// a new garden of this browser. A file that is not a garden is named, with
// what is wrong, on the page and on the console, and nothing changes. The
// buttons are wired in controls.mjs.
import { STATE } from './contract.mjs';
import { note } from './note.mjs';

export function saveToFile(Module) {
    const sizeAt = Module._malloc(4);
    const at = Module._vizidevGardenFile(sizeAt);
    const size = Module.HEAP32[sizeAt >> 2];
    Module._free(sizeAt);
    if (!at || size <= 0) {
        note('There is no garden to save yet: start a new plant, or continue one, first.');
        return;
    }
    const bytes = Module.HEAPU8.slice(at, at + size);
    const name = Module.UTF8ToString(Module._vizidevGardenName()) ||
        `${new Date().toISOString().slice(0, 19).replace(/:/g, '-')}Z.garden`;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    note(`The garden is saved to the file ${name}.`);
}

export async function openFile(Module, file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const at = Module._malloc(Math.max(1, bytes.length));
    Module.HEAPU8.set(bytes, at);
    const problem = Module.UTF8ToString(Module._vizidevOpenGarden(at, bytes.length));
    Module._free(at);
    if (problem) {
        const line = `Cannot open the garden file ${file.name}: ${problem}; nothing was changed.`;
        console.log(line);
        note(line);
    } else {
        note(`The garden from ${file.name} goes on here as a new garden.`);
    }
}

// A browser that does not promise to keep the page's storage (Safari
// deletes a site's data after seven days without a visit, unless the game
// was added to the home screen) may delete the gardens: the title page says
// so once, after such a browser kept the first garden.
const REFUSED = 'vizidev-storage-refused';
const SAID = 'vizidev-storage-note-said';
function sayOnceIfGardensMayGo(state) {
    try {
        if (state.screen !== 'title' || localStorage.getItem(REFUSED) !== '1' || localStorage.getItem(SAID)) return;
        localStorage.setItem(SAID, '1');
    } catch (e) {
        return;  // storage turned off: nothing is kept anyway
    }
    note('This browser may delete your garden after a week away: Save garden keeps a copy, ' +
        'and so does adding the game to your home screen.');
}

// Once the game runs: the title page's note about the storage.
export function watchGardens(Module) {
    Module.canvas.addEventListener(STATE, (event) => sayOnceIfGardensMayGo(event.detail));
}
