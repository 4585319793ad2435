// Branches just cut away, drawn falling for a moment: each cut's branches drop
// as one piece under gravity, turn a little towards the side they lean to,
// and fade out; then their picture is freed. A piece is a copy of the stalks
// and joints as they stood at the cut, not the stems: nothing picks, buds or
// saves it, and the stems may be put back or destroyed meanwhile. Drawn
// through the same sprite batches as the plant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/SpriteBatch.h"

class Stem;

class FallingBranches {
  public:
    static FallingBranches& instance();

    static constexpr float kFallTime = 0.8f;   // s from the cut until a piece is gone
    static constexpr float kFadeTime = 0.25f;  // s, the same with reduced motion
    static constexpr float kGravity = 20;      // world units per second squared
    static constexpr float kTurn = 20;         // degrees a piece turns by the end

    // Starts the fall of branches just cut, as they stand now, under the
    // number of the gesture that cut them.
    void add(const std::vector<Stem*>& branches, uint64_t gesture);
    // The gesture was undone: its branches are back on the plant, so their
    // picture stops falling at once.
    void cancel(uint64_t gesture);
    // Advances every piece by dt (s) and frees those whose time is up.
    void update(float dt);
    // Every piece under the current view, after the plant.
    void draw();

    bool empty() const { return pieces.empty(); }
    std::size_t pieceCount() const { return pieces.size(); }
    std::size_t stalkCount() const;
    // How far below where it was cut the piece that fell furthest is drawn,
    // in world units: 0 while every piece fades in place.
    float deepestDrop() const;

    // A fade where it stands in place of the fall: for a player who asked for
    // less motion (app/ReducedMotion.h).
    bool reducedMotion = false;

  private:
    struct Stalk {
        float x, y;        // base, world units
        float dirX, dirY;  // unit heading, with the sway it had
        float width, length;
    };
    struct Joint {
        float x, y;  // centre, world units
        float size;  // across
    };
    struct Piece {
        uint64_t gesture;
        float pivotX, pivotY;  // where it was cut: it turns about this point
        float turn;            // degrees by the end: negative leaning right
        float age = 0;         // s since the cut
        std::vector<Joint> joints;
        std::vector<Stalk> stalks;
    };

    float duration() const { return reducedMotion ? kFadeTime : kFallTime; }
    void drawPiece(const Piece& piece);

    std::vector<Piece> pieces;
    SpriteBatch batch;
};
