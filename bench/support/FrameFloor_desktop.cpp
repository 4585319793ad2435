// The floor on a desktop's OpenGL: one vertex array on the fixed pipeline,
// as frame_bench's reference draws it.
#include <GL/gl.h>

#include "render/Sprites.h"
#include "support/FrameFloor.h"

void drawFloor(const FloorQuads& quads) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), quads.corners.data());
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), quads.corners.data() + 2);
    for (const FloorRun& run : quads.runs) {
        beginSprites(run.colour[0], run.colour[1], run.colour[2], run.colour[3]);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(run.texture));
        glDrawArrays(GL_QUADS, run.firstQuad * 4, run.quads * 4);
        endSprites();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
