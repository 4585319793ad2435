// Texture upload on a desktop's OpenGL.
//
// PLATFORM: desktop OpenGL 1.1 with GLU.
// LIMITATIONS: none; mipmaps are built as the game always has, though the
//   linear filters never sample them, and edges clamp with GL_CLAMP.
// DEPENDENCIES: OpenGL 1.1, GLU (gluBuild2DMipmaps).
#include <GL/gl.h>
#include <GL/glu.h>

#include "render/TextureUpload.h"

void uploadTexturePixels(int width, int height, const unsigned char* pixels, bool repeat) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Linear, not mipmapped: the levels built above are never sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}
