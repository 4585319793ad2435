#include "app/Callbacks.h"

#include <GL/glut.h>

#include "app/Game.h"
#include "view/Camera.h"
#include "view/InputCallbacks.h"

void onReshape(int width, int height) {
    Camera::instance().reshape(width, height);
}

void onDisplay() {
    Game::instance().display();
}

void onIdle() {
    Game::instance().idle();
}

void onClose() {
    Game::instance().end();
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
