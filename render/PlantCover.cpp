#include "render/PlantCover.h"

#include <cstddef>

#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/StemWalk.h"
#include "render/OpaqueCore.h"
#include "render/OpaqueCover.h"
#include "render/Sprites.h"

namespace {

// The core of a quad whose texture coordinates run across from base -
// across (s = 0) to base + across (s = 1) and along from base (t = 1) to
// base + along (t = 0), as the sprites' unit quads have them.
void addCore(OpaqueCover& cover, const OpaqueCore& core, float x, float y, float acrossX,
             float acrossY, float alongX, float alongY) {
    auto at = [&](float s, float t, float(&corner)[2]) {
        corner[0] = x + (2 * s - 1) * acrossX + (1 - t) * alongX;
        corner[1] = y + (2 * s - 1) * acrossY + (1 - t) * alongY;
    };
    float corners[4][2];
    at(core.s0, core.t1, corners[0]);
    at(core.s1, core.t1, corners[1]);
    at(core.s1, core.t0, corners[2]);
    at(core.s0, core.t0, corners[3]);
    cover.add(corners);
}

// A centred square size units across.
void addCentredCore(OpaqueCover& cover, const OpaqueCore& core, float x, float y, float size) {
    const float half = size * 0.5f;
    addCore(cover, core, x, y - half, half, 0, 0, size);
}

// Stalks too narrow on screen for their core to hold a cell are left out,
// with everything below them: no stem is wider than its parent.
void addStalkCores(OpaqueCover& cover, const OpaqueCore& core, const StemList& list,
                   std::size_t first, std::size_t end) {
    const std::vector<StemList::Entry>& stems = list.entries();
    const double pixels = cover.pixelsPerUnit();
    const double across = (core.s1 - core.s0) * pixels;
    const double along = (core.t1 - core.t0) * pixels;
    std::size_t i = first;
    while (i < end) {
        list.prefetch(i + StemList::kLookAhead);
        const Stem& stem = *stems[i].stem;
        if (!(stem.width * across >= OpaqueCover::kCell)) {
            const int32_t level = stems[i].level;
            for (++i; i < end && stems[i].level > level; ++i) {
            }
            continue;
        }
        if (stem.length * along >= OpaqueCover::kCell) {
            // The stalk pass's quad (render/PlantDrawing.cpp); long enough
            // to cover a cell, so it has a heading.
            float dirX = 0;
            float dirY = 0;
            stalkHeading(stem, dirX, dirY);
            const float half = stem.width * 0.5f;
            addCore(cover, core, stem.x, stem.y, dirY * half, -dirX * half, dirX * stem.length,
                    dirY * stem.length);
        }
        ++i;
    }
}

// The joint pass's stems (Stem::drawJoints): each wider than long, below a
// root and stems that are too.
void addJointCores(OpaqueCover& cover, const OpaqueCore& core, Stem& root) {
    const double across = (core.s1 - core.s0) * cover.pixelsPerUnit();
    walkPreorder(root, [&](Stem& stem) {
        if (!(stem.width > stem.length)) {
            return false;
        }
        const float size = stem.width * 0.5f;
        if (size * across >= OpaqueCover::kCell) {
            addCentredCore(cover, core, stem.x, stem.y, size);
        }
        return true;
    });
}

}  // namespace

void coverPlant(OpaqueCover& cover, const Plant& plant, const StemList& list, int ringTexture) {
    cover.begin();
    if (!cover.active()) {
        return;
    }
    const OpaqueCore& joint = opaqueCoreOf(gJointTexture);
    const OpaqueCore& stalk = opaqueCoreOf(gStalkTexture);
    const OpaqueCore& ring = opaqueCoreOf(ringTexture);
    // Each root's joints, then its stalks, then the ring: a core counts only
    // if every sprite drawn after it is black. Stalks and the ring always
    // are; joints only with a black image, or else only the last root's
    // stalks and the ring come after the last joint.
    const std::vector<StemList::Entry>& stems = list.entries();
    const std::size_t roots = plant.roots.size();
    const std::size_t firstBlackRoot = joint.black || roots == 0 ? 0 : roots - 1;
    std::size_t first = 0;
    for (std::size_t r = 0; r < roots; ++r) {
        std::size_t end = first + 1;
        while (end < stems.size() && stems[end].level > 0) {
            ++end;
        }
        if (r >= firstBlackRoot) {
            if (joint.black && !joint.empty()) {
                addJointCores(cover, joint, *plant.roots[r]);
            }
            if (!stalk.empty()) {
                addStalkCores(cover, stalk, list, first, end);
            }
        }
        first = end;
    }
    if (plant.hovered != nullptr && !ring.empty()) {
        const Stem& stem = *plant.hovered;
        addCentredCore(cover, ring, stem.x + stem.tipOffsetX(), stem.y + stem.tipOffsetY(),
                       2 * stem.width);
    }
    cover.finish();
    cover.draw();
}
