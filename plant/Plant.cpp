#include "plant/Plant.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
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
    shootsSinceTidy = 0;
}

const StemList& Plant::stemList() {
    stems.sync();
    return stems;
}

void Plant::update(float dt) {
    stems.update(dt);
    shootsSinceTidy += stems.shootsOfLastUpdate();
}

bool Plant::tidyMemory() {
    const std::vector<StemList::Entry>& entries = stemList().entries();
    const std::size_t count = entries.size();
    if (count < kTidyLeast || shootsSinceTidy < count / 4) {
        return false;
    }
    shootsSinceTidy = 0;

    // Every stem first, one after the other; their lists of children after
    // them, so that no list lies between two stems.
    std::vector<Stem*> moved(count);
    for (std::size_t i = 0; i < count; ++i) {
        moved[i] = new Stem(entries[i].stem->growthSeed);
    }
    // The plant's own links from outside its trees, followed on the way. A
    // link to a stem outside the plant (a cut's, taken by a later cut of its
    // gesture) is not met and stays as it is.
    std::vector<const Stem*> links;
    if (hovered != nullptr) {
        links.push_back(hovered);
    }
    cuts.plantLinks(links);
    const std::unordered_set<const Stem*> linked(links.begin(), links.end());
    std::unordered_map<const Stem*, Stem*> movedTo;

    std::vector<Stem*> newRoots;
    std::vector<Stem*> above;  // the moved stem at each level of the walk so far
    for (std::size_t i = 0; i < count; ++i) {
        const Stem& old = *entries[i].stem;
        Stem* stem = moved[i];
        stem->copyStateFrom(old);
        stem->children.reserve(old.children.size());
        const std::size_t level = static_cast<std::size_t>(entries[i].level);
        above.resize(level);
        if (level == 0) {
            newRoots.push_back(stem);
        } else {
            stem->parent = above.back();
            stem->parent->children.push_back(stem);
        }
        above.push_back(stem);
        if (linked.count(&old) > 0) {
            movedTo.emplace(&old, stem);
        }
    }
    if (const auto found = movedTo.find(hovered); found != movedTo.end()) {
        hovered = found->second;
    }
    cuts.relink(movedTo);

    // The old stems go one by one, each emptied of its children first, so
    // that none takes the stems below it along.
    for (const StemList::Entry& entry : entries) {
        entry.stem->children.clear();
        delete entry.stem;
    }
    // The stem list is made again at its next use: the roots are new.
    roots = std::move(newRoots);
    return true;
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
