// The unit quads and their lists in a web browser, where WebGL has no display
// lists: a "list" is the texture and the function that draws the quad, kept
// in a table and replayed by callQuadList, with the same quad, texture and
// state as the desktop's list.
//
// PLATFORM: WebGL 1 through Emscripten's emulation of OpenGL's fixed pipeline
//   (-sLEGACY_GL_EMULATION).
// LIMITATIONS: no display lists, so each call draws the quad afresh in
//   immediate mode; no normals, since the emulation garbles quads given one
//   inside glBegin and fails on one outside it. Lighting is never on, so
//   the picture is the same.
// DEPENDENCIES: Emscripten's OpenGL emulation.
#include <GL/gl.h>

#include <vector>

#include "render/Sprites.h"

namespace {

struct QuadList {
    int texture;
    void (*quad)();
};

// Index + 1 is the list's name, so names start at 1 as OpenGL's do.
std::vector<QuadList>& quadLists() {
    static std::vector<QuadList> lists;
    return lists;
}

}  // namespace

void setQuadNormal() {}

unsigned int compileQuadList(int texture, void (*quad)()) {
    quadLists().push_back(QuadList{texture, quad});
    return static_cast<unsigned int>(quadLists().size());
}

void callQuadList(unsigned int list) {
    if (list == 0 || list > quadLists().size()) {
        return;  // as glCallList does with a name that holds no list
    }
    const QuadList& entry = quadLists()[list - 1];
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(entry.texture));
    entry.quad();
}
