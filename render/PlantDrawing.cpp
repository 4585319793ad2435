#include "render/PlantDrawing.h"

#include <GL/gl.h>

#include <cstddef>

#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/StemList.h"
#include "plant/StemWalk.h"
#include "render/OpaqueCover.h"
#include "render/PlantCover.h"
#include "render/SpriteBatch.h"
#include "render/Sprites.h"
#include "render/TextureCache.h"

namespace {

const char* const kSelectorImage = "./res/images/selector.tga";

// The joints of a root's thick stems, in one batch. Joints wholly in the
// cover's cells are left out (render/OpaqueCover.h).
void drawJoints(Stem& root, const OpaqueCover& cover) {
    beginSprites(1, 1, 1, 1);
    SpriteBatch batch;
    batch.begin(gJointTexture);
    batch.skipWhereCovered(&cover);
    // Only stems wider than long get a joint, and the descent stops at the
    // first that is not: thick stems sit near the root, so this walk is short.
    walkPreorder(root, [&batch](Stem& stem) {
        if (!(stem.width > stem.length)) {
            return false;
        }
        batch.addCentred(stem.x, stem.y, stem.width * 0.5f);
        return true;
    });
    batch.end();
    endSprites();
}

// The stalks of the root listed at first and of every stem below it, in
// pre-order; returns the entry after the last of them.
std::size_t drawStalks(const StemList& stems, std::size_t first, const OpaqueCover& cover) {
    const std::vector<StemList::Entry>& entries = stems.entries();
    beginSprites(0, 0, 0, 1);
    SpriteBatch batch;
    batch.begin(gStalkTexture);
    batch.skipWhereCovered(&cover);
    std::size_t i = first;
    do {
        stems.prefetch(i + StemList::kLookAhead);
        const Stem& stem = *entries[i].stem;
        float dirX;
        float dirY;
        if (stalkHeading(stem, dirX, dirY)) {
            batch.addStanding(stem.x, stem.y, dirX, dirY, stem.width, stem.length);
        }
        ++i;
    } while (i < entries.size() && entries[i].level > 0);
    batch.end();
    endSprites();
    return i;
}

}  // namespace

PlantDrawing& PlantDrawing::instance() {
    static PlantDrawing drawing;
    return drawing;
}

void PlantDrawing::init() {
    int texture = -1;  // the ring's texture lives on only in its list
    buildSpriteList(selectorList, texture, kSelectorImage);
}

void PlantDrawing::draw(Plant& plant, bool showRing) {
    // Made by the first draw when start-up has not made them (a test's plant).
    buildStemSprites();
    const StemList& stems = plant.stemList();
    // For speed alone: where the picture is sure to end black it is painted
    // first, and what lies wholly there is not drawn (render/OpaqueCover.h).
    static OpaqueCover cover;
    coverPlant(cover, plant, stems, showRing ? gTextureCache.find(kSelectorImage) : 0);
    std::size_t next = 0;
    for (Stem* root : plant.roots) {
        drawJoints(*root, cover);
        next = drawStalks(stems, next, cover);
    }
    if (plant.hovered == nullptr || !showRing) {
        return;
    }
    // The ring sits where children attach and grows with the stem.
    const Stem& stem = *plant.hovered;
    const float s = 2 * stem.width;
    const float ringX = stem.x + stem.tipOffsetX();
    const float ringY = stem.y + stem.tipOffsetY();
    const float corners[8] = {ringX - s / 2, ringY - s / 2, ringX + s / 2, ringY - s / 2,
                              ringX + s / 2, ringY + s / 2, ringX - s / 2, ringY + s / 2};
    if (cover.hides(corners, 2)) {
        return;
    }
    beginSprites(0, 0, 0, 1);
    glPushMatrix();
    {
        glTranslatef(stem.x + stem.tipOffsetX(), stem.y + stem.tipOffsetY(), 0);
        glScalef(s, s, 1);
        callQuadList(static_cast<unsigned int>(selectorList));
    }
    glPopMatrix();
    endSprites();
}
