// Install and offline: the service worker (sw.js) keeps every file of one
// build, so that the game starts with the network down and can be added to a
// home screen. A newer build found online is taken up before the game loads.

const UPDATE_CHECK_MS = 5000;  // a network that answers slower than this is as good as down

function within(ms, promise) {
    return Promise.race([promise, new Promise((_, fail) => setTimeout(() => fail(new Error('timed out')), ms))]);
}

function installed(worker) {
    return new Promise((resolve) => {
        if (!worker) {
            resolve(null);
            return;
        }
        const check = () => {
            if (worker.state === 'installed' || worker.state === 'activated') resolve(worker);
            if (worker.state === 'redundant') resolve(null);
        };
        worker.addEventListener('statechange', check);
        check();
    });
}

// Resolves true when a newer build has taken over and the page reloads under
// it; false when this build is the one to run.
export async function takeUpNewBuild() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) {
        return false;
    }
    try {
        const registration = await navigator.serviceWorker.getRegistration();
        if (!registration) return false;
        if (!registration.waiting && !registration.installing) {
            await within(UPDATE_CHECK_MS, registration.update());
        }
        // A worker that fails to install (another build on the server
        // half-way) leaves this build in place.
        const next = registration.waiting || (await installed(registration.installing));
        if (!next || next === navigator.serviceWorker.controller) return false;
        const changed = new Promise((resolve) =>
            navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
        next.postMessage('take over');
        await within(UPDATE_CHECK_MS, changed);
        location.reload();
        return true;
    } catch (e) {
        return false;  // offline, or the check was too slow: this build plays
    }
}

// Registers the worker once the game runs, so that its downloads (mostly from
// the browser's cache by then) never compete with the game's own.
export function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch((e) => {
        console.warn(`The game cannot be kept for offline play: ${e.message}`);
    });
}
