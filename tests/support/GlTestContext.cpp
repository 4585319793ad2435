/*
 * Opens a single GLUT window on the first request and hands the same one to later callers, making
 * it current again each time. The display callback raises a flag, and the opening call pumps
 * events until it sees that flag, so a test normally draws only after the window's first display
 * event.
 */
#include "support/GlTestContext.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {
int gWindow = 0;
bool gShown = false;  // the window has had its first display event

void onTestDisplay() {
    gShown = true;
}
}  // namespace

bool ensureGlContext() {
    if (gWindow != 0) {
        glutSetWindow(gWindow);
        return true;
    }
    // freeglut ends the process when the display cannot be opened; test first.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }

    int argc = 1;
    char name[] = "vizidev_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(800, 800);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    gWindow = glutCreateWindow("The Vizidev test");
    XCloseDisplay(display);  // only now: GLUT holds its own connection
    glutDisplayFunc(onTestDisplay);
    return pumpGlutEventsUntil([] { return gShown; });
}

bool pumpGlutEventsUntil(bool (*condition)(), int timeoutMilliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    // Events are delivered before the condition is tested and the deadline is looked at last, so
    // even a timeout of 0 handles one round of events.
    while (true) {
        glutMainLoopEvent();
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int testWindowId() {
    return gWindow;
}
