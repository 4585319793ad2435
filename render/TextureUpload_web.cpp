// Texture upload in a web browser.
//
// PLATFORM: WebGL 1 through Emscripten's emulation of OpenGL's fixed pipeline.
// LIMITATIONS: no mipmaps (GLU's gluBuild2DMipmaps is not there; the linear
//   filters never sampled them anyway). Edges clamp with GL_CLAMP_TO_EDGE,
//   since WebGL refuses GL_CLAMP: the outermost half texel repeats the edge
//   where the desktop blends it with the black border, a rim under a pixel
//   wide. WebGL 1 samples an image whose sides are not powers of two as
//   black when asked to repeat it; every image the game repeats would need
//   such sides (none does today).
// DEPENDENCIES: Emscripten's OpenGL emulation.
#include <GL/gl.h>

#include "render/TextureUpload.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

void uploadTexturePixels(int width, int height, const unsigned char* pixels, bool repeat) {
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}
