// The desktop's window is 800 by 800, and put back when it is resized.
#include <GL/glut.h>

#include "view/WindowSize.h"

namespace {
constexpr int kWindowSize = 800;  // px, the only size the window may have
}  // namespace

bool acceptWindowSize(int width, int height) {
    if (width != kWindowSize || height != kWindowSize) {
        // GLUT reports the restored size through another reshape.
        glutReshapeWindow(kWindowSize, kWindowSize);
        return false;
    }
    return true;
}
