// Entry point in a web browser: the page's canvas is the window. The same
// start-up as on the desktop, less the check for an X display.
//
// PLATFORM: a web browser with WebAssembly and WebGL, through Emscripten.
// LIMITATIONS: the canvas stays where the page lays it out, at the size the
//   page gives it (vizidevResize), so glutPositionWindow moves nothing; glutMainLoop hands control
//   back to the browser at once, which then calls the callbacks; the game's objects live on in
//   static storage. Closing the tab ends the game without any exit: the garden is saved when the
//   page is hidden, which comes first. The page's controls and gestures reach the game through the
//   exported vizidev* functions below; the game tells the page, after each frame in which it
//   changed, its screen, whether a garden can be continued, whether the sound is muted and whether
//   a cut can be undone (a "vizidevstate" event on the canvas).
// DEPENDENCIES: Emscripten's GLUT, with what app/glut_web.js mends in it
//   (the keys the page leaves to the browser, asked of vizidevTakesKey, and
//   the page's Pointer Events for mouse, pen and touch, forwarded to
//   vizidevPointer).
#include <GL/glut.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "app/GameClock.h"
#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "app/InputController.h"
#include "app/PointerPlatform.h"
#include "app/ReducedMotion.h"
#include "app/Screen.h"
#include "app/TestControl.h"
#include "audio/SoundSystem.h"
#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Stem.h"

namespace {

// The tab may be closed, or the browser ended, once its page is hidden: the
// garden is kept then, as when the desktop's window closes.
// clang-format off
EM_JS(void, saveWhenHidden, (), {
    document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') {
            _vizidevPageHidden();
        }
    });
});

EM_JS(void, tellPageState, (int screen, int canContinue, int muted, int canUndo, int keyed,
                            int stems, int ringUp, int ringOf), {
    Module['canvas'].dispatchEvent(new CustomEvent('vizidevstate', {
        detail: {screen: ['title', 'instructions', 'playing'][screen] || 'title',
                 canContinue: canContinue != 0, muted: muted != 0, canUndo: canUndo != 0,
                 keyed: keyed, stems: stems, ringUp: ringUp, ringOf: ringOf}
    }));
});

// The player's wish for less motion, now and whenever it changes
// (app/ReducedMotion.h).
EM_JS(void, followReducedMotion, (), {
    var query = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)');
    if (!query) return;
    _vizidevReducedMotion(query.matches ? 1 : 0);
    query.addEventListener('change', function(event) {
        _vizidevReducedMotion(event.matches ? 1 : 0);
    });
});
// clang-format on

struct PageState {
    int screen = -1;
    std::string folder;  // the gardens folder canContinue was read from
    bool canContinue = false;
    bool muted = false;
    bool canUndo = false;
    uint32_t keyboardActs = 0;  // InputController's count, told with what they did
};

PageState gToldPage;

}  // namespace

// A frame, then what the page shows beside it, when that changed.
void frameForPage() {
    runFrame();
    PageState now;
    now.screen = gScreen;
    now.folder = Garden::instance().folderPath();
    // Only the title page offers to continue. Nothing is saved while it
    // shows, so the folder is read once it shows and once the stored gardens
    // are in, not every frame.
    if (now.screen == gToldPage.screen && now.folder == gToldPage.folder) {
        now.canContinue = gToldPage.canContinue;
    } else {
        now.canContinue = gScreen == Title && Garden::instance().hasSaved();
    }
    now.muted = SoundSystem::instance().isMuted();
    now.canUndo = gScreen == Playing && gPlant.canUndo();
    now.keyboardActs = InputController::instance().keyboardActs;
    const bool changed = now.screen != gToldPage.screen ||
                         now.canContinue != gToldPage.canContinue || now.muted != gToldPage.muted ||
                         now.canUndo != gToldPage.canUndo ||
                         now.keyboardActs != gToldPage.keyboardActs;
    gToldPage = now;
    if (changed) {
        // Where the keys' ring is: the how-manyth stem up from the root, on
        // the longest line of stems from the root through it to a tip.
        const Stem* ringed = gPlant.hovered;
        const int ringUp = ringed != nullptr ? ringed->depth + 1 : 0;
        const int ringOf = ringed != nullptr ? ringUp + ringed->height : 0;
        tellPageState(now.screen, now.canContinue ? 1 : 0, now.muted ? 1 : 0, now.canUndo ? 1 : 0,
                      static_cast<int>(now.keyboardActs),
                      static_cast<int>(gPlant.stemList().entries().size()), ringUp, ringOf);
    }
}

// GLUT's display callback: a frame, unless a test steps them (app/TestControl.h).
void onDisplayForPage() {
    if (!clockStepped()) {
        frameForPage();
    }
}

// A control on the page that does what a key does: its press and release.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevPressKey(int key) {
    InputController::instance().pressKey(static_cast<unsigned char>(key));
}

// Whether the game uses a key, as GLUT codes it (special 1: a special key):
// the page keeps its own handling from these alone (app/glut_web.js).
extern "C" EMSCRIPTEN_KEEPALIVE int vizidevTakesKey(int key, int special) {
    return InputController::takesKey(key, special != 0) ? 1 : 0;
}

// A Pointer Event on the canvas, or anywhere while a pointer is captured by
// it, for the gestures: kind 0 mouse, 1 pen, 2 touch; type 0 down, 1 move,
// 2 up, 3 cancel; the position in canvas pixels, scale canvas pixels per CSS
// pixel, time the event's timeStamp. Returns 1 when the page is to keep the
// browser's own handling from the event.
extern "C" EMSCRIPTEN_KEEPALIVE int vizidevPointer(int id, int kind, int type, int button,
                                                   int buttons, double x, double y, double scale,
                                                   double time, int overCanvas) {
    const PointerEvent event{id, static_cast<PointerEvent::Kind>(kind),
                             static_cast<PointerEvent::Type>(type), button, buttons, x, y, scale,
                             // A test that steps the clock has the real events keep to it.
                             clockStepped() ? pointerClock() : time, overCanvas != 0};
    return InputController::instance().pointer(event) ? 1 : 0;
}

// What else the page asks of the game: its script calls these.

// How many stems the plant has, for what the page says of it.
extern "C" EMSCRIPTEN_KEEPALIVE int vizidevStemCount() {
    return static_cast<int>(gPlant.stemList().entries().size());
}

// Whether the player asked for less motion (prefers-reduced-motion).
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevReducedMotion(int on) {
    setReducedMotion(on != 0);
}

// The page laid the canvas out anew: its drawing buffer is width by height
// pixels now, and was cleared.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevResize(int width, int height) {
    onReshape(width, height);
    glutPostRedisplay();
}

extern "C" EMSCRIPTEN_KEEPALIVE void vizidevPageHidden() {
    Garden::instance().saveIfPlayed(gPlant);
}

// Save garden to a file: the garden being played as a garden file's bytes,
// sealed as on the disk; its size in *size. Null, with size 0, before a
// garden is begun or continued. Valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* vizidevGardenFile(int* size) {
    static std::vector<uint8_t> bytes;
    bytes.clear();
    *size = 0;
    if (!Garden::instance().isChosen()) {
        return nullptr;
    }
    encodeGardenStems(gPlant.stemList(), bytes);
    sealGarden(bytes);
    *size = static_cast<int>(bytes.size());
    return bytes.data();
}

// The name a saved garden file is offered under ("2025-01-31T12-00-00Z.garden").
extern "C" EMSCRIPTEN_KEEPALIVE const char* vizidevGardenName() {
    static std::string name;
    name = Garden::instance().fileName();
    return name.c_str();
}

// Open a garden file: its stems go on as a new garden of this browser; on the
// title page the instructions come next, as after c. Returns "" or, when the
// file is not a garden, what is wrong with it, for the page to say (on the
// page and on the console); then nothing changed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vizidevOpenGarden(const uint8_t* data, int size) {
    static std::string problem;
    problem.clear();
    const std::vector<uint8_t> bytes(data, data + (size > 0 ? size : 0));
    if (!Garden::instance().continueCopy(bytes, gPlant, problem)) {
        return problem.c_str();
    }
    if (gScreen == Title) {
        gScreen = Instructions;
    }
    return "";
}

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    // The canvas as the page laid it out, at the device's own pixels; GLUT
    // would otherwise set it to the desktop's 800 by 800.
    int width = 800;
    int height = 800;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    glutInitWindowSize(width, height);
    glutCreateWindow("The Vizidev");
    glutPositionWindow(100, 100);

    Game& game = Game::instance();
    // A page opened for a test (web/main.mjs) has the test step the game,
    // from before start-up, so that it draws the same numbers from its first
    // stem on.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--test-control") {
            openTestChannel("", frameForPage);
        }
    }
    game.init();
    // The browser's console shows whole lines, and Emscripten holds a line
    // back until it ends: this ends the last start-up line, which a terminal
    // shows at once.
    std::printf("\n");
    std::fflush(stdout);

    // Gardens: c on the title page works once the stored ones are read.
    openGardenFolder([](const std::string& folder) { Garden::instance().open(folder); });
    saveWhenHidden();
    followReducedMotion();

    registerCallbacks();
    glutDisplayFunc(onDisplayForPage);

    glutMainLoop();
    return 0;
}
