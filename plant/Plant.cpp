#include "plant/Plant.h"

#include <cmath>
#include <utility>

#include "plant/Stem.h"
#include "plant/World.h"

Plant gPlant;

namespace {

// World units within which two tips are in one place, whatever the rounding
// of their headings.
constexpr double kSamePlace = 1e-4;

// A pointer outside the world acts at the nearest point of its bounds.
void clampToWorld(float& x, float& y) {
    const World& world = World::instance();
    if (world.left > x) {
        x = static_cast<float>(world.left);
    } else if (world.right < x) {
        x = static_cast<float>(world.right);
    }
    if (world.bottom > y) {
        y = static_cast<float>(world.bottom);
    } else if (world.top < y) {
        y = static_cast<float>(world.top);
    }
}

}  // namespace

Plant::~Plant() {
    for (Stem* root : roots) {
        delete root;
    }
}

void Plant::addRoot(Stem* root) {
    roots.push_back(root);
}

void Plant::replaceRoots(std::vector<Stem*> newRoots) {
    hovered = nullptr;
    cuts.forgetAll();
    for (Stem* root : roots) {
        delete root;
    }
    // A different list of roots has the stem list made again at its next use.
    roots = std::move(newRoots);
}

const StemList& Plant::stemList() {
    stems.sync();
    return stems;
}

void Plant::update(float dt) {
    stems.update(dt);
}

Stem* Plant::findNearest(float x, float y) {
    // The first root answers when no tip lies within the starting bound.
    NearestSearch search{roots.empty() ? nullptr : roots.front(), 1.0e9f};
    stems.searchNearest(search, x, y);
    return search.best;
}

void Plant::press(float x, float y, bool leftDown, bool /*rightDown*/, bool buttonDown) {
    clampToWorld(x, y);
    if (buttonDown && leftDown) {
        if (Stem* nearest = findNearest(x, y)) {
            nearest->bud();
            ++changes;
        }
    }
}

const CutHistory::Cut* Plant::drag(float x, float y, bool leftDown, bool rightDown) {
    clampToWorld(x, y);
    // Cleared before any cut, so it never points at a stem outside the plant.
    hovered = nullptr;
    if (leftDown) {
        if (Stem* nearest = findNearest(x, y)) {
            nearest->bud();
            ++changes;
        }
    } else if (rightDown) {
        if (Stem* nearest = findNearest(x, y)) {
            ++changes;
            std::vector<Stem*> branches = stems.cut(nearest);
            if (!branches.empty()) {
                // Every child goes, so the first of them hung first.
                return &cuts.add(nearest, 0, std::move(branches));
            }
        }
    } else {
        hovered = findNearest(x, y);
    }
    return nullptr;
}

void Plant::endCut() {
    cuts.endGesture();
}

Stem* Plant::stemToward(const Stem& from, float dirX, float dirY) {
    const double dirLength = std::hypot(dirX, dirY);
    if (dirLength == 0) {
        return nullptr;
    }
    const double ux = dirX / dirLength;
    const double uy = dirY / dirLength;
    const double fromX = from.x + from.tipOffsetX();
    const double fromY = from.y + from.tipOffsetY();
    // A hair under cos 45 degrees, so that a tip at 45 counts despite the
    // rounding of the tips' single-precision places.
    const double cos45 = std::sqrt(0.5) * (1 - 1e-5);
    Stem* best = nullptr;
    double bestDistance = 0;
    for (const StemList::Entry& entry : stemList().entries()) {
        Stem* stem = entry.stem;
        const double dx = stem->x + stem->tipOffsetX() - fromX;
        const double dy = stem->y + stem->tipOffsetY() - fromY;
        const double distance = std::hypot(dx, dy);
        // A tip where from's is (from itself, a shoot not yet grown) lies no way.
        if (distance < kSamePlace || dx * ux + dy * uy < distance * cos45) {
            continue;
        }
        // As near within a hair: the first in pre-order stays.
        if (best == nullptr || distance < bestDistance - kSamePlace) {
            best = stem;
            bestDistance = distance;
        }
    }
    return best;
}

void Plant::budStem(Stem& stem) {
    stem.bud();
    ++changes;
}

const CutHistory::Cut* Plant::cutBelow(Stem& stem) {
    // Apart from any cut the mouse has under way, and closed at once.
    cuts.endGesture();
    std::vector<Stem*> branches = stems.cut(&stem);
    if (branches.empty()) {
        return nullptr;
    }
    ++changes;
    const CutHistory::Cut& cut = cuts.add(&stem, 0, std::move(branches));
    cuts.endGesture();
    return &cut;
}

uint64_t Plant::undoCut() {
    const uint64_t gesture = cuts.undo();
    if (gesture != 0) {
        ++changes;
    }
    return gesture;
}
