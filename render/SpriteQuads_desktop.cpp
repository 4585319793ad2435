// The unit quads and their lists on a desktop's OpenGL.
//
// PLATFORM: desktop OpenGL 1.1 (Mesa, or any driver) through GLUT.
// LIMITATIONS: none; these are the game's quads as it was first written:
//   display lists, with the normal (0, 0, 1) given inside each quad.
// DEPENDENCIES: OpenGL 1.1.
#include <GL/gl.h>

#include "render/Sprites.h"

void setQuadNormal() {
    glNormal3f(0, 0, 1);
}

unsigned int compileQuadList(int texture, void (*quad)()) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        quad();
    }
    glEndList();
    return list;
}

void callQuadList(unsigned int list) {
    glCallList(list);
}
