#include "plant/Stem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "plant/Angles.h"
#include "plant/Random.h"
#include "plant/StemWalk.h"
#include "plant/World.h"

namespace {

uint64_t gTreeVersion = 0;
bool gSwayStilled = false;

}  // namespace

uint64_t stemTreeVersion() {
    return gTreeVersion;
}

void setSwayStilled(bool stilled) {
    gSwayStilled = stilled;
}

bool swayStilled() {
    return gSwayStilled;
}

Stem::Stem() : growthSeed(randomUnit(1.0f)) {}

Stem::Stem(float growthSeed_) : growthSeed(growthSeed_) {}

Stem::~Stem() {
    destroyDescendants();
    ++gTreeVersion;
}

void Stem::attach(Stem* parent_, int depth_) {
    parent = parent_;
    depth = depth_;
}

void Stem::update(float dt) {
    // Children are walked after their parent advanced, so shoots budded just
    // now get their first update in this same frame.
    walkPreorder(*this, [dt](Stem& stem) {
        stem.advance(dt);
        return true;
    });
}

void Stem::advance(float dt) {
    age += dt;

    // Radians per second; deeper stems swing faster, a root not at all.
    const double rate = std::min(depth * 0.25, 4.0);
    if (gSwayStilled) {
        sway = 0;
    } else {
        double sine;
        double cosine;
        sinCos(age * rate, sine, cosine);
        sway = static_cast<float>(sine * 10.0);
    }

    const double fullWidth = (height + 1) * 0.05;
    width = static_cast<float>(fullWidth);

    // The parent was advanced earlier in this walk, so the child follows its
    // sway without lag.
    if (parent != nullptr) {
        x = parent->x + parent->tipOffsetX();
        y = parent->y + parent->tipOffsetY();
    }

    const double growingTime = growthSeed * 0.5;
    switch (state) {
        case Growing: {
            const double fullLength = (growthSeed + 0.5) * 0.75 + 0.125;
            // One frame behind: the fraction uses the time before this update.
            // A growing time of 0 has no fraction and completes below.
            if (growingTime > 0) {
                const double fraction = stateTime / growingTime;
                length = static_cast<float>(fullLength * fraction);
                width = static_cast<float>(fullWidth * fraction);
            }
            stateTime += dt;
            if (stateTime >= growingTime) {
                length = static_cast<float>(fullLength);
                width = static_cast<float>(fullWidth);
                state = Budding;
                stateTime = 0;
            }
            break;
        }
        case Budding:
            budShoots();
            break;
        case Grown:
            break;
    }
}

void Stem::budShoots() {
    // Drawn even outside the world, so the sequence of numbers does not depend
    // on where the stem stands.
    const int shoots = randomInt(3) + extraShoots;
    extraShoots = 0;

    const World& world = World::instance();
    const bool outside = world.right < x || world.left > x || world.top < y || world.bottom > y;
    if (!outside) {
        for (int i = 0; i < shoots; ++i) {
            Stem* shoot = new Stem();
            shoot->attach(this, depth + 1);
            shoot->x = x + tipOffsetX();
            shoot->y = y + tipOffsetY();
            shoot->angle = angle + randomRange(0, 25);  // the parent's sway is left out
            addChild(shoot);
        }
    }
    state = Grown;
    stateTime = 0;
}

void Stem::addChild(Stem* child) {
    children.push_back(child);
    ++gTreeVersion;
    recomputeHeight();
}

void Stem::recomputeHeight() {
    // Only a change travels upwards.
    for (Stem* stem = this; stem != nullptr; stem = stem->parent) {
        int32_t newHeight = 0;
        for (const Stem* child : stem->children) {
            newHeight = std::max(newHeight, child->height + 1);
        }
        if (newHeight == stem->height) {
            return;
        }
        stem->height = newHeight;
    }
}

void Stem::prune() {
    destroyDescendants();
    recomputeHeight();
}

std::vector<Stem*> Stem::cutChildren() {
    std::vector<Stem*> branches;
    branches.swap(children);
    if (!branches.empty()) {
        ++gTreeVersion;
        recomputeHeight();
    }
    return branches;
}

void Stem::restoreChildren(std::size_t at, const std::vector<Stem*>& branches) {
    if (branches.empty()) {
        return;
    }
    at = std::min(at, children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), branches.begin(),
                    branches.end());
    ++gTreeVersion;
    recomputeHeight();
}

void Stem::destroyDescendants() {
    if (children.empty()) {
        return;
    }
    // Post-order, first child first: each stem is destroyed after everything
    // below it. A stem stays on the stack under its children and is destroyed
    // when it comes up again with its list emptied.
    std::vector<Stem*> stack;
    pushChildren(stack, children);
    children.clear();
    while (!stack.empty()) {
        Stem* stem = stack.back();
        if (!stem->children.empty()) {
            pushChildren(stack, stem->children);
            stem->children.clear();
            continue;
        }
        stack.pop_back();
        delete stem;
    }
}

void Stem::bud() {
    extraShoots = 1;  // however often asked before the next update
    state = Budding;
    stateTime = 0;
}

void Stem::copyStateFrom(const Stem& other) {
    growthSeed = other.growthSeed;
    x = other.x;
    y = other.y;
    angle = other.angle;
    sway = other.sway;
    length = other.length;
    width = other.width;
    age = other.age;
    stateTime = other.stateTime;
    state = other.state;
    extraShoots = other.extraShoots;
    depth = other.depth;
    height = other.height;
    tipHeading = other.tipHeading;
    tipLength = other.tipLength;
    tipX = other.tipX;
    tipY = other.tipY;
}

// Children stand at 0.8 of the length, inside the last fifth of the stalk.
void Stem::computeTip() const {
    const float heading = angle + sway;
    double sine;
    double cosine;
    sinCos(degToRad(heading), sine, cosine);
    tipX = static_cast<float>(cosine * (length * 0.8));
    tipY = static_cast<float>(sine * (length * 0.8));
    tipHeading = heading;
    tipLength = length;
}

void Stem::searchNearest(NearestSearch& search, float px, float py) {
    walkPreorder(*this, [&search, px, py](Stem& stem) {
        const float distanceSq = stem.tipDistanceSq(px, py);
        // Strictly nearer: on a tie the stem met first in pre-order stays.
        if (distanceSq < search.bestDistanceSq) {
            search.bestDistanceSq = distanceSq;
            search.best = &stem;
        }
        return true;
    });
}
