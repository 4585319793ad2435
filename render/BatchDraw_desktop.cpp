// A batch's quads on a desktop's OpenGL.
//
// PLATFORM: desktop OpenGL 1.1 (Mesa, or any driver) through GLUT.
// LIMITATIONS: none: client-side vertex arrays, drawn as GL_QUADS under the
//   GL's own matrices and fixed pipeline.
// DEPENDENCIES: OpenGL 1.1.
#include <GL/gl.h>

#include "render/BatchDraw.h"

const std::size_t kBatchDrawQuads = 1024;  // 64 KiB of corners

void beginBatchDraw(const float* vertices, const double*) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), vertices);
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), vertices + 2);
}

void drawBatchQuads(const float*, std::size_t quads) {
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads * 4));
}

void endBatchDraw() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
