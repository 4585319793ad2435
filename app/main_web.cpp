// Entry point in a web browser: the page's canvas is the window. The same
// start-up as on the desktop, less the check for an X display.
//
// PLATFORM: a web browser with WebAssembly and WebGL, through Emscripten.
// LIMITATIONS: the canvas stays where the page lays it out, so
//   glutPositionWindow moves nothing; glutMainLoop hands control back to the
//   browser at once, which then calls the callbacks; the game's objects live
//   on in static storage. Closing the tab ends the game without any exit.
// DEPENDENCIES: Emscripten's GLUT, with what app/glut_web.js mends in it
//   (key repeat, the pointer's position in motion callbacks).
#include <GL/glut.h>

#include <cstdio>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "view/InputCallbacks.h"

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

    glutReshapeFunc(onReshape);
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onPassiveMotion);
    glutMouseFunc(onMouse);
    glutKeyboardFunc(onKeyboard);
    glutKeyboardUpFunc(onKeyIgnored);
    glutSpecialFunc(onKeyIgnored);
    glutSpecialUpFunc(onKeyIgnored);
    glutIgnoreKeyRepeat(1);

    glutMainLoop();
    return 0;
}
