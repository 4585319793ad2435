// How the page and the game talk: every call and event between the page's
// modules (web/*.mjs, but the tools serve.mjs and screenshots.mjs) and the
// game (the WebAssembly from the C++ in app/ and audio/, and its JavaScript
// libraries: app/glut_web.js, app/GardenDisk_web.js, audio/AudioOutput_web.js),
// in both directions. This is the one place that lists them; a change to
// either side starts here.
//
// Emscripten's Module (window.Module) is the meeting point. The page makes
// it (main.mjs) before the game's script runs, and the game's exports are
// called on it, as Module._name(...).
//
// --- The page gives the game (Module's fields, set before vizidev.js runs) ---
//   canvas                      the <canvas id="canvas">: the game's window, the
//                               play area that takes the focus for the keys; the
//                               game's events for the page are dispatched on it
//   preinitializedWebGLContext  the WebGL context main.mjs made while the page
//                               loaded (-sGL_PREINITIALIZED_CONTEXT)
//   print(text), printErr(text) the game's console lines (main.mjs)
//   locateFile(path)            where the game's other files are (loader.mjs)
//   wasmBinary, getPreloadedPackage(name)
//                               the WebAssembly and data already fetched (loader.mjs)
//   lateSounds                  sound files not in the data, which the page
//                               fetches later (loader.mjs): ['/res/audio/...mp3']
//   onRuntimeInitialized(), onAbort(what)
//                               the game runs, or stopped (loader.mjs)
//
// --- The page calls the game (its exports) ----------------------------------
//   _vizidevPressKey(key)       a control that does what a key does: the key's
//       press and release; key: its character code. Called by controls.mjs:
//       Continue (c), Zoom out (w), Zoom in (s), Mute (m), Undo (u), Photo (p).
//   _vizidevResize(width, height)
//       the canvas's drawing buffer has a new size, in its own pixels (the
//       play area's CSS size times the device's pixel ratio, within a cap):
//       the game's viewport and view follow, and it draws again. Called by
//       layout.mjs, once the game runs, after it set canvas.width and height.
//   _vizidevGardenFile(sizePtr) -> bytesPtr
//       Save garden: the garden being played as a .garden file's bytes, their
//       count written as an int32 at sizePtr; 0 (count 0) before a garden is
//       begun or continued. Valid until the next call. Called by gardens.mjs.
//   _vizidevGardenName() -> namePtr
//       the UTF-8 name that file is offered under ("" when there is none).
//       Called by gardens.mjs.
//   _vizidevStemCount() -> count
//       how many stems the plant has now (0 before a garden is begun).
//       Called by status.mjs, at most every 5 s while the game is played.
//   _vizidevOpenGarden(dataPtr, size) -> problemPtr
//       Open garden: a file's bytes go on as a new garden of this browser;
//       "" or, when they are not a garden, what is wrong, and nothing changed.
//       Called by gardens.mjs.
//   _malloc(size), _free(ptr), UTF8ToString(ptr), HEAPU8, HEAP32
//       Emscripten's, for the bytes above. Used by gardens.mjs.
//   audioOutput.arrive(path, bytes) -> Promise<decoded: boolean>
//       a late sound file's bytes (Module.audioOutput, set by
//       audio/AudioOutput_web.js as the game's script runs). Called by
//       loader.mjs with the music.
//
//   vizidevTest(command) -> reply, through Module.ccall('vizidevTest', 'string',
//       ['string'], [command]): a test's command to the game, and its reply
//       (app/TestControl.h: step, state, input, ...). Only on a page opened
//       with ?test, which hands the game --test-control (main.mjs): its clock
//       then moves only as the test steps it, and every pointer event is timed
//       by it. On any other page the reply is an error and nothing changes.
//       Called by the browser tests alone (tests/web/); the page keeps the
//       game's console lines for them in Module.consoleLines.
//
// --- The game tells the page (events on the canvas) -------------------------
//   vizidevstate    detail {screen: 'title' | 'instructions' | 'playing',
//                   canContinue: boolean, muted: boolean, canUndo: boolean,
//                   keyed: how many times keys have moved the ring, budded,
//                   cut or undone, stems: the plant's stems then, ringUp and
//                   ringOf: the ringed stem is the ringUp-th up from the root
//                   on a line of ringOf stems from the root to a tip (0 with
//                   no ring)};
//                   after each frame in which one of them changed
//                   (app/main_web.cpp). Heard by note.mjs (a line of the
//                   game's that the screen's change makes stale),
//                   controls.mjs (the Continue and Mute buttons, the focus
//                   of a button that hides, and #game's
//                   data-screen, by which main.mjs knows whether a newer
//                   build may reload the page), gardens.mjs (the title
//                   page's storage note) and status.mjs (what a screen
//                   reader hears).
//   vizidevcutting  detail true when a finger held still turns to cutting,
//                   false when that ends (the game's touch gestures). Heard by
//                   controls.mjs (the red rim, "Cutting", a short vibration).
//   vizidevnosound  no detail; once, when the sound output has not started a
//                   while after the first click or key (audio/AudioOutput_web.js).
//                   Heard by sound.mjs, which says so under the game.
//   vizidevnote     detail: one sentence for the player, about something the
//                   game could not do (c on the title page with no garden
//                   kept; app/PlayerNotice_web.cpp). Heard by note.mjs, which
//                   shows it in the notice line until the title page goes.
//
// --- The game's own script calls the game (its exports) ---------------------
// These are no business of the page's modules; listed so that every export is.
//   _vizidevPointer(id, kind, type, button, buttons, x, y, scale, timeMs, overCanvas)
//       every pointer event, from app/glut_web.js: id the pointer's; kind 0
//       mouse, 1 pen, 2 touch; type 0 down, 1 move, 2 up, 3 cancel
//       (view/Gestures.h); button and buttons as in Pointer Events; x, y in
//       the canvas's own pixels, unrounded; scale the canvas's pixels to a
//       CSS pixel; timeMs the event's time stamp; overCanvas 1 when the
//       event's target is the canvas. Returns 1 when the browser's default
//       is to be prevented. The game turns fingers into gestures.
//   _vizidevPageHidden()        the page was hidden (visibilitychange; app/main_web.cpp):
//                               the garden is saved. The browser tests call it too.
//   _vizidevGardenLeaving()     the page unloads (pagehide): the garden is saved
//                               and kept for the next visit.
//   _vizidevGardensRead(), _vizidevGardensRefreshed()
//                               the gardens kept in IndexedDB were read (again).
//   _vizidevFileTaken(number)   another tab holds that garden's file.
//       The last four from app/GardenDisk_web.js.
//   _vizidevTakesKey(key, special) -> 0 or 1
//       whether the game uses a key, as Emscripten's GLUT codes it (special
//       1: a special key, the arrows, Home and Delete among them; 0: a
//       character, 26 for Ctrl+Z or Cmd+Z). From app/glut_web.js, at every
//       keydown and keyup: the page keeps its own handling from the keys
//       the game takes, and from no others.
//   _vizidevReducedMotion(on)   1 while the player prefers reduced motion
//       (app/main_web.cpp follows the media query): the edge bands scroll
//       nothing, stems stand still instead of swaying, and a cut branch
//       fades in place instead of falling (app/ReducedMotion.h).
//   _vizidevBatchesThroughEmulation(on)
//       1 draws the sprite batches through Emscripten's emulation of the
//       fixed pipeline, 0 straight through WebGL (the default). Called by
//       the same-picture test's own program only (tests/web/PictureWays_web.cpp).
//
// --- What the game does on the page itself ----------------------------------
//   Listens on window to keydown and keyup (app/glut_web.js, in place of
//   Emscripten's GLUT). A keydown is cancelled only when the game takes the
//   key (w s m u p c b x, the arrows, Home, Enter, Space, Delete, Ctrl+Z or
//   Cmd+Z) and the focus is on the page's body or the canvas; on a focused
//   button the game's letters and Ctrl+Z still reach the game, uncancelled,
//   and Enter, Space and the arrows are the button's; on any other control
//   every key is the control's. F1 to F12, Tab, Backspace and every other
//   Ctrl or Cmd combination always reach the browser, and no keyup is ever
//   cancelled. Listens to pointer events on the canvas and window
//   (app/glut_web.js). Each pointerdown,
//   pointerup, mousedown, keydown, touchend or click on window (capturing)
//   lets the sound out: the first makes the output, later ones start it
//   again where the browser held it; visibilitychange holds it while the
//   page is hidden (audio/AudioOutput_web.js). visibilitychange and
//   pagehide save the garden. A photo is downloaded through a link the game
//   adds to the page's body and clicks, or handed to the share sheet
//   (app/PhotoAlbum_web.cpp).
//
// --- Shared names outside Module --------------------------------------------
//   Module.gardens.mounted      the gardens are read (app/GardenDisk_web.js; tests)
//   Module.audioOutput.samplesStarted   how many sample sounds (the snip) began
//                               (audio/AudioOutput_web.js; tests)
//   localStorage 'vizidev-storage-refused'   '1' when the browser would not
//       promise to keep the gardens: written by the game, read by gardens.mjs;
//       'vizidev-storage-note-said' (gardens.mjs), 'vizidev-muted' and
//       'vizidev-unsaved PATH' (the game's own).
//   window.vizidevUpdate        how the check for a newer build went (offline.mjs;
//                               for the tests and whoever looks)
//   window.vizidevPageErrors    on a page opened with ?test, the page's uncaught
//                               errors and rejections, a line each (main.mjs; for
//                               the browser tests, whose drivers may not hear them)

// The exports that layout.mjs and status.mjs call on Module.
export const RESIZE = '_vizidevResize';
export const STEM_COUNT = '_vizidevStemCount';

// The events' names, as the page's modules listen for them.
export const STATE = 'vizidevstate';
export const CUTTING = 'vizidevcutting';
export const NO_SOUND = 'vizidevnosound';
export const NOTE = 'vizidevnote';

// A control that does what key (a one-letter string) does; nothing before
// the game runs.
export function pressKey(key) {
    if (window.Module && Module.calledRun && Module._vizidevPressKey) Module._vizidevPressKey(key.charCodeAt(0));
}
