// The joints of a root's thick stems, in one batch.
#include "plant/Stem.h"
#include "plant/StemWalk.h"
#include "render/SpriteBatch.h"
#include "render/Sprites.h"

void Stem::drawJoints(const OpaqueCover* cover) {
    const bool root = parent == nullptr;
    if (root) {
        beginSprites(1, 1, 1, 1);
    }
    SpriteBatch batch;
    batch.begin(gJointTexture);
    batch.skipWhereCovered(cover);
    // Only stems wider than long get a joint, and the descent stops at the
    // first that is not: thick stems sit near the root, so this walk is short.
    walkPreorder(*this, [&batch](Stem& stem) {
        if (!(stem.width > stem.length)) {
            return false;
        }
        batch.addCentred(stem.x, stem.y, stem.width * 0.5f);
        return true;
    });
    batch.end();
    if (root) {
        endSprites();
    }
}
