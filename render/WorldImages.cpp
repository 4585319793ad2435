#include "render/WorldImages.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "plant/World.h"
#include "render/Sprites.h"
#include "render/TextureCache.h"
#include "view/Camera.h"

namespace {

const char* const kBackgroundImage = "./res/images/background2.tga";
const char* const kTitleImage = "./res/images/titlescreen.tga";
const char* const kInstructionsImage = "./res/images/instructions.tga";
const char* const kTouchInstructionsImage = "./res/images/instructions_touch.tga";

struct Rect {
    double left, right, bottom, top;
};

// What of the view lies beyond an image's rectangle, filled with the image's
// edge: its top row goes on above, its bottom row below, its side columns to
// either side, and its corners in the corners, so that sky and soil go on
// where a canvas of another shape sees past the world.
void drawSurround(int texture, const Rect& image, const Rect& view, float z) {
    if (view.left >= image.left && view.right <= image.right && view.bottom >= image.bottom &&
        view.top <= image.top) {
        return;  // nothing beyond the image: a square window never sees past it
    }
    // The edge texels' centres, where no clamp blends in a border colour.
    int width = 1;
    int height = 1;
    gTextureCache.sizeOf(texture, width, height);
    const double edgeS = 0.5 / width;
    const double edgeT = 0.5 / height;
    // Three columns and three rows, the image's own in the middle; s and t
    // at each band's two borders (t = 0 is the image's top row).
    const double xs[4] = {view.left, image.left, image.right, view.right};
    const double ss[4] = {edgeS, edgeS, 1 - edgeS, 1 - edgeS};
    const double ys[4] = {view.bottom, image.bottom, image.top, view.top};
    const double ts[4] = {1 - edgeT, 1 - edgeT, edgeT, edgeT};
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBegin(GL_QUADS);
    {
        setQuadNormal();
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                if ((row == 1 && column == 1) || xs[column + 1] <= xs[column] ||
                    ys[row + 1] <= ys[row]) {
                    continue;
                }
                const auto corner = [&](int c, int r) {
                    glTexCoord2f(static_cast<float>(ss[c]), static_cast<float>(ts[r]));
                    glVertex3f(static_cast<float>(xs[c]), static_cast<float>(ys[r]), z);
                };
                corner(column, row);
                corner(column + 1, row);
                corner(column + 1, row + 1);
                corner(column, row + 1);
            }
        }
    }
    glEnd();
}

// At distance 0.5 under the camera's projection the shorter side's
// half-extent is 0.5, so the unit quad fills a square window whatever the
// camera does; in a window of another shape it is a centred square, whole,
// and its edges go on to the window's.
void drawPage(int texture, unsigned int list) {
    const Camera& camera = Camera::instance();
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glPushMatrix();
    {
        glLoadIdentity();
        glTranslatef(0, 0, -0.5f);
        callQuadList(list);
        const double halfX = 0.5 * camera.spanX();
        const double halfY = 0.5 * camera.spanY();
        drawSurround(texture, {-0.5, 0.5, -0.5, 0.5}, {-halfX, halfX, -halfY, halfY}, 0);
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
    titleTexture = loadTexture(kTitleImage, false, false);
    titleList = compileQuadList(titleTexture, drawCentredQuad);
    instructionsTexture = loadTexture(kInstructionsImage, false, false);
    instructionsList = compileQuadList(instructionsTexture, drawCentredQuad);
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
    // Where a window of another shape than a square sees past the world (a
    // square one is held inside it), to a little beyond the view.
    const Camera& camera = Camera::instance();
    if (camera.spanX() > 1 || camera.spanY() > 1) {
        const double cx = -camera.offsetX;
        const double cy = -camera.offsetY;
        const double halfX = camera.halfExtent() * camera.spanX() + 1;
        const double halfY = camera.halfExtent() * camera.spanY() + 1;
        drawSurround(backgroundTexture,
                     {std::min(left, right), std::max(left, right), std::min(bottom, top),
                      std::max(bottom, top)},
                     {cx - halfX, cx + halfX, cy - halfY, cy + halfY}, -0.002f);
    }
    glDepthMask(GL_TRUE);
    endSprites();
}

void WorldImages::drawTitle() {
    drawPage(titleTexture, titleList);
}

void WorldImages::drawInstructions() {
    if (!touchWords) {
        drawPage(instructionsTexture, instructionsList);
        return;
    }
    if (touchInstructionsList == 0) {
        touchInstructionsTexture = loadTexture(kTouchInstructionsImage, false, false);
        touchInstructionsList = compileQuadList(touchInstructionsTexture, drawCentredQuad);
    }
    drawPage(touchInstructionsTexture, touchInstructionsList);
}
