// Sprite quads gathered in memory and drawn from vertex arrays a chunk at a
// time (render/BatchDraw.h): one draw call for a thousand sprites or more,
// where a display list call each cost a draw of its own. bench/frame_bench, on
// a plant of 116,000 stems: a frame costs 1.3 times less CPU than with a list
// call a sprite, as much as one vertex array holding every quad
// (docs/PERFORMANCE.md). Quads are drawn in the order they are added, with the
// corners and texture coordinates of the unit quads in Sprites.h, so the
// picture is the one the sprites drawn one by one give.
#pragma once

#include <cstddef>
#include <memory>

class OpaqueCover;

class SpriteBatch {
  public:
    SpriteBatch();

    // Binds texture (a name below 0 as 0) and readies the target's drawing
    // (render/BatchDraw.h). The sprite state (beginSprites) is the caller's.
    void begin(int texture);
    // Draws what is gathered and ends the target's drawing.
    void end();

    // Quads lying wholly in the cover's cells are left out from now on: the
    // cover has painted them already, and the depth test would reject every
    // fragment of theirs (render/OpaqueCover.h). Null puts every quad in.
    void skipWhereCovered(const OpaqueCover* cover);

    // A square size units across, centred on (x, y).
    void addCentred(float x, float y, float size);
    // A quad standing on (x, y), width across, rising length units along the
    // unit heading (dirX, dirY).
    void addStanding(float x, float y, float dirX, float dirY, float width, float length);

  private:
    // A line in the plane z = 0: a x + b y + d >= 0 on its visible side, in
    // world units.
    struct Edge {
        float a, b, d;
    };

    void flush();
    // The quad standing on (x, y) with half its width along across, rising
    // along along: corners (x, y) - across, + across, + across + along and
    // - across + along, in that order.
    void addQuad(float x, float y, float acrossX, float acrossY, float alongX, float alongY);
    // That quad wholly outside the view: beyond one of its edges by more than
    // a margin, so that rounding only ever errs on the side of drawing.
    bool outsideView(float x, float y, float acrossX, float acrossY, float alongX,
                     float alongY) const;

    std::unique_ptr<float[]> vertices;  // x, y, s, t per corner, four corners a quad
    std::size_t quads = 0;              // gathered since the last flush
    Edge edges[4] = {};
    bool culling = false;
    const OpaqueCover* cover = nullptr;
};
