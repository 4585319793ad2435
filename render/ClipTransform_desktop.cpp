// Projection times modelview read back from the GL's matrices.
//
// PLATFORM: desktop OpenGL 1.1.
// LIMITATIONS: none.
// DEPENDENCIES: OpenGL 1.1.
#include "render/ClipTransform.h"

#include <GL/gl.h>

void currentClipTransform(double clip[16]) {
    GLfloat modelview[16];
    GLfloat projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += double{projection[k * 4 + row]} * modelview[column * 4 + k];
            }
            clip[column * 4 + row] = sum;
        }
    }
}
