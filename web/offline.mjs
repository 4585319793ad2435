// Install, offline and updates: the service worker (sw.js) keeps every file
// of one build, so that the game starts with the network down and can be
// added to a home screen. A page that the worker keeps checks for a newer
// build as it loads (checkForNewBuild); one found online is taken up while
// the title page shows (takeUpNewBuild).

// The game does not wait for the check, which only decides whether the title
// page reloads: a slow network or a busy machine may take its time.
const UPDATE_CHECK_MS = 30000;
// The browser's own check, begun with the visit, when the page's found nothing.
const BROWSER_CHECK_MS = 5000;

// How the last check went, for the page's tests and whoever looks: checking,
// current, later (a newer build waits for the next visit), reloading, or
// failed: why.
function report(state) {
    window.vizidevUpdate = state;
}

// Begins the check for a newer build, on a page that the worker keeps (which
// reads the build from its cache, loader.mjs): a promise of the registration,
// updated, or of null where the check fails. Null on any other page.
export function checkForNewBuild() {
    if (!('serviceWorker' in navigator && navigator.serviceWorker.controller)) return null;
    return navigator.serviceWorker.getRegistration().then((registration) => {
        if (!registration || registration.waiting || registration.installing) return registration || null;
        return registration.update().then(() => registration);
    }).catch(() => null);
}

function within(ms, promise, what) {
    return Promise.race([promise, new Promise((_, fail) => setTimeout(() => fail(new Error(`${what} timed out`)), ms))]);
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
// it; false when this build is the one to run. check: what checkForNewBuild
// answered as the page loaded. mayReload: whether the page may reload now;
// when not, the newer build waits, and the next visit takes it up at once.
export async function takeUpNewBuild(check, mayReload = () => true) {
    if (!check) return false;  // no worker keeps this page yet
    report('checking');
    try {
        const registration = await within(UPDATE_CHECK_MS, check, 'the server');
        if (!registration) {
            report('failed: no answer from the server');
            return false;
        }
        // The browser's own check, begun with the visit, can be the one that
        // finds the newer build: its worker may show up just after ours.
        if (!registration.waiting && !registration.installing) {
            await within(BROWSER_CHECK_MS, new Promise((resolve) =>
                registration.addEventListener('updatefound', resolve, { once: true })), 'the browser').catch(() => {});
        }
        // A worker that fails to install (another build on the server
        // half-way) leaves this build in place.
        const next = registration.waiting || (await installed(registration.installing));
        if (!next || next === navigator.serviceWorker.controller) {
            report('current');
            return false;
        }
        if (!mayReload()) {
            report('later');
            return false;
        }
        report('reloading');
        const changed = new Promise((resolve) =>
            navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
        next.postMessage('take over');
        // The old worker lets go once its answers in flight are done, which
        // a busy machine can take a while over: wait, then ask again.
        await changed;
        if (!mayReload()) {
            report('later');
            return false;
        }
        location.reload();
        return true;
    } catch (e) {
        report(`failed: ${e.message}`);  // offline, or the check was too slow: this build plays
        return false;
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
