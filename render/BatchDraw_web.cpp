// A batch's quads in a web browser, straight to WebGL: Emscripten's
// emulation of the fixed pipeline converted the client-side arrays of every
// draw call in JavaScript (its Renderer.prepare), which took most of the
// page's main thread and slowed the frame with the page's CPU. The backdrop,
// the pages, the ring and the opaque cover's cells, a few draws a frame, stay
// with the emulation.
//
// PLATFORM: WebGL 1 beside Emscripten's emulation of OpenGL's fixed pipeline
//   (-sLEGACY_GL_EMULATION).
// LIMITATIONS: the batch's own shader (render/BatchDraw_web.js) gives the
//   picture of the sprite state alone: the texture modulated by the colour,
//   the alpha test, the blend and the depth test as the emulation has them
//   set; lighting, fog, texture matrices and clip planes are never on for
//   sprites and are not honoured. The matrices are the camera's
//   (render/ClipTransform_web.cpp), not the emulation's stack.
// DEPENDENCIES: render/BatchDraw_web.js, Emscripten's WebGL context and its
//   emulation's state.
#include <GL/gl.h>
#include <emscripten.h>

#include "render/BatchDraw.h"

const std::size_t kBatchDrawQuads = 16384;  // 65,536 corners, 1 MiB

extern "C" {
// render/BatchDraw_web.js
void vizidevBatchBegin(const double* clip);
void vizidevBatchDraw(const float* vertices, int quads);
void vizidevBatchEnd();
}

namespace {

void beginDirect(const float*, const double* clip) {
    vizidevBatchBegin(clip);
}

void drawDirect(const float* vertices, std::size_t quads) {
    vizidevBatchDraw(vertices, static_cast<int>(quads));
}

// The same quads through the emulation, as the web build drew them before:
// kept to compare the two pictures and frame rates.
void beginEmulated(const float* vertices, const double*) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), vertices);
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), vertices + 2);
}

void drawEmulated(const float*, std::size_t quads) {
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads * 4));
}

void endEmulated() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void (*gBegin)(const float*, const double*) = beginDirect;
void (*gDraw)(const float*, std::size_t) = drawDirect;
void (*gEnd)() = vizidevBatchEnd;

}  // namespace

// For the page: 1 draws the batches through the emulation from the next
// batch on, 0 straight through WebGL again.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevBatchesThroughEmulation(int on) {
    gBegin = on ? beginEmulated : beginDirect;
    gDraw = on ? drawEmulated : drawDirect;
    gEnd = on ? endEmulated : vizidevBatchEnd;
}

void beginBatchDraw(const float* vertices, const double clip[16]) {
    gBegin(vertices, clip);
}

void drawBatchQuads(const float* vertices, std::size_t quads) {
    gDraw(vertices, quads);
}

void endBatchDraw() {
    gEnd();
}
