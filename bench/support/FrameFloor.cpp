/*
 * Flattens a plant into one array of corners and a list of runs, each a span of quads with one
 * texture and colour. startRun notes where a span begins and endRun counts what was put since, so
 * runs can't nest. The runs follow the drawing order: backdrop, each root's joints and then its
 * stalks, and last the ring if a stem is hovered. The positions are copied, so later plant updates
 * leave the result as it was.
 */
#include "support/FrameFloor.h"

#include <GL/gl.h>

#include <cmath>

#include "plant/Angles.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/StemWalk.h"
#include "plant/World.h"
#include "render/Sprites.h"
#include "render/TextureCache.h"
#include "render/WorldImages.h"

namespace {

// Corners in the order of the unit quads of Sprites.h, t = 0 on the upper edge.
void putQuad(FloorQuads& out, const float (&corners)[4][2]) {
    const float texture[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        out.corners.insert(out.corners.end(),
                           {corners[i][0], corners[i][1], texture[i][0], texture[i][1]});
    }
}

void startRun(FloorQuads& out, int texture, float grey) {
    // A quad takes 16 floats, four for each corner, so after the backdrop alone the next run
    // starts at quad 1. A negative texture becomes 0, GL's name for no texture.
    const int quads = static_cast<int>(out.corners.size() / 16);
    out.runs.push_back({texture < 0 ? 0 : texture, {grey, grey, grey, 1}, quads, 0});
}

void endRun(FloorQuads& out) {
    out.runs.back().quads = static_cast<int>(out.corners.size() / 16) - out.runs.back().firstQuad;
}

void putCentred(FloorQuads& out, float x, float y, float size) {
    const float h = size * 0.5f;
    putQuad(out, {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}});
}

}  // namespace

FloorQuads floorQuads(const Plant& plant) {
    FloorQuads out;
    const World& world = World::instance();
    startRun(out, WorldImages::instance().backgroundTexture, 1);
    putQuad(out, {{static_cast<float>(world.left), static_cast<float>(world.bottom)},
                  {static_cast<float>(world.right), static_cast<float>(world.bottom)},
                  {static_cast<float>(world.right), static_cast<float>(world.top)},
                  {static_cast<float>(world.left), static_cast<float>(world.top)}});
    endRun(out);
    for (Stem* root : plant.roots) {
        startRun(out, gJointTexture, 1);
        walkPreorder(*root, [&out](Stem& stem) {
            // Only a stem wider than it is long puts a joint here.
            if (!(stem.width > stem.length)) {
                return false;
            }
            putCentred(out, stem.x, stem.y, stem.width * 0.5f);
            return true;
        });
        endRun(out);
        startRun(out, gStalkTexture, 0);
        walkPreorder(*root, [&out](Stem& stem) {
            const double radians = degToRad(stem.angle + stem.sway);
            const float c = static_cast<float>(std::cos(radians));
            const float s = static_cast<float>(std::sin(radians));
            // a is half the width across the stem, b the whole length along it. At 90 degrees with
            // width 2 and length 5, a is (1, 0) and b is (0, 5), so the quad spans x - 1 to x + 1
            // and y to y + 5.
            const float ax = s * stem.width * 0.5f;
            const float ay = -c * stem.width * 0.5f;
            const float bx = c * stem.length;
            const float by = s * stem.length;
            putQuad(out, {{stem.x - ax, stem.y - ay},
                          {stem.x + ax, stem.y + ay},
                          {stem.x + ax + bx, stem.y + ay + by},
                          {stem.x - ax + bx, stem.y - ay + by}});
            return true;
        });
        endRun(out);
    }
    if (plant.hovered != nullptr) {
        const Stem& stem = *plant.hovered;
        startRun(out, gTextureCache.find("./res/images/selector.tga"), 0);
        putCentred(out, stem.x + stem.tipOffsetX(), stem.y + stem.tipOffsetY(), 2 * stem.width);
        endRun(out);
    }
    return out;
}

void waitForFrame() {
    // The pixel's value is not used; the read can't return it until the drawing before it is done.
    // It belongs before the buffer swap, while the frame is still in the back buffer.
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}
