#include "render/WorldImages.h"

#include <GL/gl.h>

#include <cmath>

#include "plant/World.h"
#include "render/Sprites.h"
#include "render/TextureCache.h"

namespace {

const char* const kBackgroundImage = "./res/images/background2.tga";
const char* const kTitleImage = "./res/images/titlescreen.tga";
const char* const kInstructionsImage = "./res/images/instructions.tga";

// At distance 0.5 under the 90 degree projection the visible half-extent is
// 0.5, so the unit quad fills the window whatever the camera does.
void drawPage(unsigned int list) {
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
    {
        glLoadIdentity();
        glTranslatef(0, 0, -0.5f);
        callQuadList(list);
    }
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

}  // namespace

WorldImages& WorldImages::instance() {
    static WorldImages images;
    return images;
}

void WorldImages::loadImages() {
    backgroundTexture = loadTexture(kBackgroundImage, false, false);
    backgroundList = compileQuadList(backgroundTexture, drawCentredQuad);
    titleList = compileQuadList(loadTexture(kTitleImage, false, false), drawCentredQuad);
    instructionsList =
        compileQuadList(loadTexture(kInstructionsImage, false, false), drawCentredQuad);
}

void WorldImages::drawBackground() {
    // Blended like a sprite, so texels with alpha 0 leave the clear colour.
    beginSprites(1, 1, 1, 1);
    // Just behind the plant's plane, and out of the depth buffer: seen from
    // far off, 0.002 units in front or behind fall on one depth value (at a
    // distance of 14 the plant lost to it and vanished), so the plant, drawn
    // next, must not have to pass the backdrop's depth to cover it.
    glDepthMask(GL_FALSE);
    const World& world = World::instance();
    const double right = world.right;
    const double left = world.left;
    const double top = world.top;
    const double bottom = world.bottom;
    glPushMatrix();
    {
        glTranslatef(static_cast<float>((right + left) / 2), static_cast<float>((bottom + top) / 2),
                     -0.002f);
        glScalef(static_cast<float>(std::fabs(left - right)),
                 static_cast<float>(std::fabs(top - bottom)), 1);
        callQuadList(backgroundList);
    }
    glPopMatrix();
    glDepthMask(GL_TRUE);
    endSprites();
}

void WorldImages::drawTitle() {
    drawPage(titleList);
}

void WorldImages::drawInstructions() {
    drawPage(instructionsList);
}
