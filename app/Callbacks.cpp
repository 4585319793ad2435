#include "app/Callbacks.h"

#include <GL/glut.h>

#include "app/Game.h"
#include "app/InputController.h"
#include "app/PointerPlatform.h"
#include "view/Camera.h"

void onReshape(int width, int height) {
    Camera::instance().reshape(width, height);
}

void onDisplay() {
    // A frame: what the pointer's timers and the page's animation frames did.
    InputController::instance().frame(pointerClock());
    Game::instance().display();
}

void onIdle() {
    Game::instance().idle();
}

void onClose() {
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

// Key releases hand over a character, special keys an int code.
void onKeyIgnored(unsigned char key, int x, int y) {
    InputController::instance().ignoreKey(key, x, y);
}

void onKeyIgnored(int key, int x, int y) {
    InputController::instance().ignoreKey(key, x, y);
}

void registerCallbacks() {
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
}
