/*
 * Makes the stem sprites' textures and quad lists on demand and switches the GL state that sprites
 * are drawn in. A negative handle means not made yet, so the builders can run every frame and do
 * their work once; they need a current GL context. Drawing goes between beginSprites and
 * endSprites.
 */
#include "render/Sprites.h"

#include <GL/gl.h>

#include "render/TextureCache.h"

int gStalkList = -1;
int gStalkTexture = -1;
int gJointList = -1;
int gJointTexture = -1;

namespace {
const char* const kStalkImage = "./res/images/vizidevStalk_green.tga";
const char* const kJointImage = "./res/images/circle_black.tga";
}  // namespace

void buildSpriteList(int& list, int& texture, const char* path) {
    if (list >= 0) {
        return;
    }
    // Loaded before the list is opened, so the list records no upload.
    if (texture < 0) {
        // A failed load gives 0, which is not negative, so it counts as made and is not retried.
        texture = loadTexture(path, false, false);
    }
    list = static_cast<int>(compileQuadList(texture, drawCentredQuad));
}

void buildStemSprites() {
    if (gStalkTexture < 0) {
        gStalkTexture = loadTexture(kStalkImage, false, false);
    }
    // Not left to buildSpriteList, which records the centred quad.
    if (gStalkList < 0) {
        gStalkList = static_cast<int>(compileQuadList(gStalkTexture, drawBaseAnchoredQuad));
    }
    buildSpriteList(gJointList, gJointTexture, kJointImage);
}

void beginSprites(float r, float g, float b, float a) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    // Under GL's default modulation this multiplies the image: (0, 0, 0, 1) leaves a black
    // silhouette with the image's alpha.
    glColor4f(r, g, b, a);
}

void endSprites() {
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

void drawCentredQuad() {
    glBegin(GL_QUADS);
    {
        setQuadNormal();
        glTexCoord2f(0, 1);
        glVertex3f(-0.5f, -0.5f, 0);
        glTexCoord2f(1, 1);
        glVertex3f(0.5f, -0.5f, 0);
        glTexCoord2f(1, 0);
        glVertex3f(0.5f, 0.5f, 0);
        glTexCoord2f(0, 0);
        glVertex3f(-0.5f, 0.5f, 0);
    }
    glEnd();
}

// With y from 0 to 1, scaling by a length moves the tip and keeps the base at the origin.
void drawBaseAnchoredQuad() {
    glBegin(GL_QUADS);
    {
        setQuadNormal();
        glTexCoord2f(0, 1);
        glVertex3f(-0.5f, 0, 0);
        glTexCoord2f(1, 1);
        glVertex3f(0.5f, 0, 0);
        glTexCoord2f(1, 0);
        glVertex3f(0.5f, 1, 0);
        glTexCoord2f(0, 0);
        glVertex3f(-0.5f, 1, 0);
    }
    glEnd();
}
