// Entry point in a web browser: the page's canvas is the window. The same
// start-up as on the desktop, less the check for an X display.
//
// PLATFORM: a web browser with WebAssembly and WebGL, through Emscripten.
// LIMITATIONS: the canvas stays where the page lays it out, so
//   glutPositionWindow moves nothing; glutMainLoop hands control back to the
//   browser at once, which then calls the callbacks; the game's objects live
//   on in static storage. Closing the tab ends the game without any exit:
//   the garden is saved when the page is hidden, which comes first.
// DEPENDENCIES: Emscripten's GLUT, with what app/glut_web.js mends in it
//   (key repeat, the pointer's position in motion callbacks).
#include <GL/glut.h>
#include <emscripten.h>

#include <cstdio>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "plant/Plant.h"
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
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vizidevPageHidden() {
    Garden::instance().saveIfPlayed(gPlant);
}

// The page's buttons do what their keys do.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevPressKey(int key) {
    InputController::instance().keyboard(static_cast<unsigned char>(key), 0, 0);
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

    glutMainLoop();
    return 0;
}
