// What the page says to the player, in one of two places: a line over the
// top of the play area that does not stop play and can be closed (note), or
// a message that covers the game (say). Every module says things through
// these, and so does the game (watchNotes).
import { NOTE, STATE } from './contract.mjs';

const loading = document.getElementById('loading');
const message = document.getElementById('message');
const messageText = document.getElementById('message-text');
const tryAgain = document.getElementById('try-again');
const notice = document.getElementById('notice');
const noticeText = document.getElementById('notice-text');
const noticeAgain = document.getElementById('notice-again');
document.getElementById('notice-close').addEventListener('click', () => {
    notice.hidden = true;
});

// Shows a line over the play area that does not stop play, with Try again when
// again is given; an empty text takes the line away.
export function note(text, again) {
    noticeText.textContent = text;
    noticeAgain.hidden = !again;
    noticeAgain.onclick = again;
    notice.hidden = !text;
}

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

// The game's own lines for the player (c with no garden kept) go to the
// notice line, and go again once the title page they speak of has gone.
export function watchNotes(canvas) {
    let fromGame = '';
    canvas.addEventListener(NOTE, (event) => {
        fromGame = event.detail;
        note(event.detail);
    });
    canvas.addEventListener(STATE, (event) => {
        if (event.detail.screen === 'title' || !fromGame) return;
        if (!notice.hidden && noticeText.textContent === fromGame) note('');
        fromGame = '';
    });
}
