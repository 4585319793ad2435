/*
 * Connects GLUT's plain function callbacks to the game's singletons. registerCallbacks hands GLUT
 * the functions, and GLUT then calls them from its main loop. Input events go to the controller as
 * they arrive, while the game moves on only in runFrame.
 */
#include "app/Callbacks.h"

#include <GL/glut.h>

#include "app/Game.h"
#include "app/GameClock.h"
#include "app/InputController.h"
#include "app/PointerPlatform.h"
#include "app/TestControl.h"
#include "view/Camera.h"

void onReshape(int width, int height) {
    Camera::instance().reshape(width, height);
}

void runFrame() {
    // What the pointer's timers and the page's animation frames did.
    InputController::instance().frame(pointerClock());
    // Comes after the input, so that what the pointer's timers just did already shows in this
    // frame.
    Game::instance().display();
}

void onDisplay() {
    // With the clock stepped, a redraw that GLUT asks for by itself must not add a frame to the
    // test's count.
    if (!clockStepped()) {
        runFrame();
    }
}

void onIdle() {
    // Comes first, so that a pending quit signal is handled before any test command.
    Game::instance().idle();
    serveTestChannel();  // nothing unless a test drives the game
}

void onClose() {
    // Returns only when the garden's writer has finished; a second call saves nothing more.
    Game::instance().end();
}

void onMotion(int x, int y) {
    InputController::instance().glutMotion(x, y);
}

void onPassiveMotion(int x, int y) {
    InputController::instance().glutPassiveMotion(x, y);
}

void onMouse(int button, int state, int x, int y) {
    InputController::instance().glutMouse(button, state, x, y);
}

void onKeyboard(unsigned char key, int x, int y) {
    InputController::instance().keyboard(key, x, y);
}

void onKeyboardUp(unsigned char key, int x, int y) {
    InputController::instance().keyboardUp(key, x, y);
}

void onSpecial(int key, int x, int y) {
    InputController::instance().special(key, x, y);
}

void onSpecialUp(int key, int x, int y) {
    InputController::instance().specialUp(key, x, y);
}

void registerCallbacks() {
    glutReshapeFunc(onReshape);
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);
    glutMotionFunc(onMotion);
    glutPassiveMotionFunc(onPassiveMotion);
    glutMouseFunc(onMouse);
    glutKeyboardFunc(onKeyboard);
    glutKeyboardUpFunc(onKeyboardUp);
    glutSpecialFunc(onSpecial);
    glutSpecialUpFunc(onSpecialUp);
    // Held keys repeat: the ring runs along the plant while an arrow is held.
    glutIgnoreKeyRepeat(0);
}
