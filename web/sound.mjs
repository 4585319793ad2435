// The page's side of the sound. The game's audio layer
// (audio/AudioOutput_web.js) lets the sound out at the first click, tap or
// key, as browsers allow no earlier; a browser that never starts its output
// then (Firefox without a sound server) is said under the game, and the game
// plays on.
import { NO_SOUND } from './contract.mjs';
import { note } from './note.mjs';

export function watchSound(canvas) {
    canvas.addEventListener(NO_SOUND, () => {
        note('No sound: this browser has not started its sound output. The game plays on without it.');
    });
}
