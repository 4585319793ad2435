/*
 * Cutting copies the branches' stalks and joints into one piece, and from then on only the piece's
 * age changes. Its offset, turn and fade are worked out from that age at each draw, so the path
 * doesn't depend on the frame rate. Switching reducedMotion also affects pieces already falling,
 * because duration and pose are read from it each time.
 */
#include "render/FallingBranches.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plant/Angles.h"
#include "plant/Stem.h"
#include "plant/StemWalk.h"
#include "render/Sprites.h"

namespace {

// World units per second a piece drifts sideways, towards the side it leans to.
constexpr float kDrift = 0.6f;

// The joint pass draws a joint on a stem only while every stem from the root
// down to it is wider than long (render/PlantDrawing.cpp).
bool jointsReach(const Stem* stem) {
    // Starting from null gives true: a branch with no parent has nothing above it to stop its
    // joints. Equal width and length counts as not wider.
    for (; stem != nullptr; stem = stem->parent) {
        if (!(stem->width > stem->length)) {
            return false;
        }
    }
    return true;
}

}  // namespace

FallingBranches& FallingBranches::instance() {
    static FallingBranches falling;
    return falling;
}

// All the branches of one call share a pivot, the base of the first, so their order matters; the
// empty check must stay ahead of front().
void FallingBranches::add(const std::vector<Stem*>& branches, uint64_t gesture) {
    if (branches.empty()) {
        return;
    }
    Piece piece;
    piece.gesture = gesture;
    piece.pivotX = branches.front()->x;
    piece.pivotY = branches.front()->y;
    double lean = 0;  // length-weighted: which side of the cut the piece hangs to
    for (Stem* branch : branches) {
        if (jointsReach(branch->parent)) {
            walkPreorder(*branch, [&piece](Stem& stem) {
                if (!(stem.width > stem.length)) {
                    return false;
                }
                piece.joints.push_back({stem.x, stem.y, stem.width * 0.5f});
                return true;
            });
        }
        // A walk of its own, because stalks are also wanted from stems that fail the joints' width
        // test.
        walkPreorder(*branch, [&piece, &lean](Stem& stem) {
            float dirX;
            float dirY;
            if (stalkHeading(stem, dirX, dirY)) {
                piece.stalks.push_back({stem.x, stem.y, dirX, dirY, stem.width, stem.length});
                // Sideways offset of the stalk's midpoint from the pivot, times its length: from a
                // base at the pivot, dirX 0.5 and length 4 give 1 * 4 = 4.
                lean += (stem.x + dirX * stem.length * 0.5f - piece.pivotX) * stem.length;
            }
            return true;
        });
    }
    // Positive degrees turn counter-clockwise, so a piece leaning right gets -20 and its right
    // side sinks. A lean of exactly 0 goes left.
    piece.turn = lean > 0 ? -kTurn : kTurn;
    pieces.push_back(std::move(piece));
}

void FallingBranches::cancel(uint64_t gesture) {
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [gesture](const Piece& p) { return p.gesture == gesture; }),
                 pieces.end());
}

void FallingBranches::update(float dt) {
    // With reduced motion switched on mid-fall, a piece aged 0.5 s is past the 0.25 s limit and
    // goes at the next update.
    const float end = duration();
    for (Piece& piece : pieces) {
        piece.age += dt;
    }
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [end](const Piece& p) { return p.age >= end; }),
                 pieces.end());
}

std::size_t FallingBranches::stalkCount() const {
    std::size_t count = 0;
    for (const Piece& piece : pieces) {
        count += piece.stalks.size();
    }
    return count;
}

float FallingBranches::deepestDrop() const {
    float deepest = 0;
    if (!reducedMotion) {
        for (const Piece& piece : pieces) {
            deepest = std::max(deepest, 0.5f * kGravity * piece.age * piece.age);
        }
    }
    return deepest;
}

void FallingBranches::draw() {
    if (pieces.empty()) {
        return;
    }
    buildStemSprites();
    for (const Piece& piece : pieces) {
        drawPiece(piece);
    }
}

// The piece's quads moved on the CPU, not by a matrix: the web build's
// batches draw under the camera's transform alone (render/ClipTransform.h).
void FallingBranches::drawPiece(const Piece& piece) {
    const float f = std::min(piece.age / duration(), 1.0f);  // [0, 1] of the way
    // Halfway through, a falling piece still has alpha 0.75, a fading one 0.5.
    const float alpha = reducedMotion ? 1 - f : 1 - f * f;
    if (!(alpha > 0)) {
        return;
    }
    float dx = 0;
    float dy = 0;
    float c = 1;
    float s = 0;
    if (!reducedMotion) {
        const float t = piece.age;
        dx = (piece.turn < 0 ? kDrift : -kDrift) * t;
        dy = -0.5f * kGravity * t * t;
        // Squaring f makes the turn gather speed like the drop: 5 of the 20 degrees at half time.
        const double radians = degToRad(piece.turn * f * f);
        c = static_cast<float>(std::cos(radians));
        s = static_cast<float>(std::sin(radians));
    }
    const float ox = piece.pivotX;
    const float oy = piece.pivotY;
    // Turns the point about the pivot first, then shifts it.
    auto placeX = [=](float x, float y) { return ox + dx + c * (x - ox) - s * (y - oy); };
    auto placeY = [=](float x, float y) { return oy + dy + s * (x - ox) + c * (y - oy); };

    if (!piece.joints.empty()) {
        beginSprites(1, 1, 1, alpha);
        batch.begin(gJointTexture);
        for (const Joint& joint : piece.joints) {
            batch.addCentred(placeX(joint.x, joint.y), placeY(joint.x, joint.y), joint.size);
        }
        batch.end();
        endSprites();
    }
    beginSprites(0, 0, 0, alpha);
    batch.begin(gStalkTexture);
    // Headings are turned but not shifted, which keeps them unit length.
    for (const Stalk& stalk : piece.stalks) {
        batch.addStanding(placeX(stalk.x, stalk.y), placeY(stalk.x, stalk.y),
                          c * stalk.dirX - s * stalk.dirY, s * stalk.dirX + c * stalk.dirY,
                          stalk.width, stalk.length);
    }
    batch.end();
    endSprites();
}
