// Entry point in a web browser: the page's canvas is the window. The same
// start-up as on the desktop, less the check for an X display.
//
// PLATFORM: a web browser with WebAssembly and WebGL, through Emscripten.
// LIMITATIONS: the canvas stays where the page lays it out, so
//   glutPositionWindow moves nothing; glutMainLoop hands control back to the
//   browser at once, which then calls the callbacks; the game's objects live
//   on in static storage. Closing the tab ends the game without any exit:
//   the garden is saved when the page is hidden, which comes first.
//   The page's controls and gestures reach the game through the exported
//   vizidev* functions below; the game tells the page, after each frame in
//   which it changed, its screen, whether a garden can be continued and
//   whether the sound is muted (a "vizidevstate" event on the canvas).
// DEPENDENCIES: Emscripten's GLUT, with what app/glut_web.js mends in it
//   (key repeat, Pointer Events for mouse, pen and touch).
#include <GL/glut.h>
#include <emscripten.h>

#include <cstdio>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "app/Screen.h"
#include "audio/SoundSystem.h"
#include "plant/Plant.h"
#include "view/Camera.h"
#include "view/InputController.h"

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

EM_JS(void, tellPageState, (int screen, int canContinue, int muted), {
    Module['canvas'].dispatchEvent(new CustomEvent('vizidevstate', {
        detail: {screen: ['title', 'instructions', 'playing'][screen] || 'title',
                 canContinue: canContinue != 0, muted: muted != 0}
    }));
});
// clang-format on

struct PageState {
    int screen = -1;
    bool canContinue = false;
    bool muted = false;
};

PageState gToldPage;

}  // namespace

// A frame, then what the page shows beside it, when that changed.
void onDisplayForPage() {
    onDisplay();
    PageState now;
    now.screen = gScreen;
    // Only the title page offers to continue; the folder is read there alone.
    now.canContinue = gScreen == Title && Garden::instance().hasSaved();
    now.muted = SoundSystem::instance().isMuted();
    if (now.screen != gToldPage.screen || now.canContinue != gToldPage.canContinue ||
        now.muted != gToldPage.muted) {
        gToldPage = now;
        tellPageState(now.screen, now.canContinue ? 1 : 0, now.muted ? 1 : 0);
    }
}

// A control on the page that does what a key does.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevPressKey(int key) {
    InputController::instance().keyboard(static_cast<unsigned char>(key), 0, 0);
}

// Two fingers moved together by dx, dy canvas pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevPan(double dx, double dy) {
    Camera::instance().pan(dx, dy);
}

// The last finger lifted.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevPointerGone() {
    InputController::instance().pointerGone();
}

extern "C" EMSCRIPTEN_KEEPALIVE void vizidevPageHidden() {
    Garden::instance().saveIfPlayed(gPlant);
}

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(800, 800);
    glutCreateWindow("The Vizidev");
    glutPositionWindow(100, 100);

    Game& game = Game::instance();
    game.init();
    // The browser's console shows whole lines, and Emscripten holds a line
    // back until it ends: this ends the last start-up line, which a terminal
    // shows at once.
    std::printf("\n");
    std::fflush(stdout);

    // Gardens: c on the title page works once the stored ones are read.
    openGardenFolder([](const std::string& folder) { Garden::instance().open(folder); });
    saveWhenHidden();

    registerCallbacks();
    glutDisplayFunc(onDisplayForPage);

    glutMainLoop();
    return 0;
}
