#include "render/SpriteBatch.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/BatchDraw.h"
#include "render/ClipTransform.h"
#include "render/OpaqueCover.h"
#include "render/Sprites.h"

namespace {

constexpr std::size_t kFloatsPerQuad = 16;
// World units: far more than rounding moves a corner, far less than a pixel at
// any zoom matters for whether a quad is drawn at all.
constexpr float kCullMargin = 0.01f;

// Corners in the order of the unit quads: lower left, lower right, upper
// right, upper left; t = 0 on the upper edge.
void putCorner(float*& out, float x, float y, float s, float t) {
    out[0] = x;
    out[1] = y;
    out[2] = s;
    out[3] = t;
    out += 4;
}

}  // namespace

// Left unset: only what is gathered is read.
SpriteBatch::SpriteBatch() : vertices(new float[kBatchDrawQuads * kFloatsPerQuad]) {}

void SpriteBatch::begin(int texture) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture < 0 ? 0 : texture));
    setQuadNormal();
    quads = 0;

    // The view's four side planes met with the plane z = 0: a point is in view
    // only where w + x, w - x, w + y and w - y of its clip coordinates are all
    // at least 0, and each of those is linear in the point's x and y.
    double clip[16];  // projection times modelview, column-major
    currentClipTransform(clip);
    beginBatchDraw(vertices.get(), clip);
    // Row r of the clip transform for a point (x, y, 0, 1): x, y and constant terms.
    auto term = [&clip](int row, int column) { return clip[column * 4 + row]; };
    culling = true;
    const int rows[4] = {0, 0, 1, 1};
    const double signs[4] = {1, -1, 1, -1};
    for (int i = 0; i < 4; ++i) {
        const double a = term(3, 0) + signs[i] * term(rows[i], 0);
        const double b = term(3, 1) + signs[i] * term(rows[i], 1);
        const double d = term(3, 3) + signs[i] * term(rows[i], 3);
        const double length = std::sqrt(a * a + b * b);
        if (!(length > 0) || !std::isfinite(d / length)) {
            culling = false;  // a view no edge of which crosses the plane: draw all
            return;
        }
        edges[i] = {static_cast<float>(a / length), static_cast<float>(b / length),
                    static_cast<float>(d / length)};
    }
}

void SpriteBatch::end() {
    flush();
    endBatchDraw();
}

void SpriteBatch::flush() {
    if (quads > 0) {
        drawBatchQuads(vertices.get(), quads);
        quads = 0;
    }
}

bool SpriteBatch::outsideView(float x, float y, float acrossX, float acrossY, float alongX,
                              float alongY) const {
    if (!culling) {
        return false;
    }
    // The largest value of an edge's line over the quad: at its base, plus
    // half its width towards the line, plus its length where that leads on.
    // Most quads are in view, and their bases on the inner side of every edge.
    for (const Edge& edge : edges) {
        const float atBase = edge.a * x + edge.b * y + edge.d;
        if (atBase >= -kCullMargin) {
            continue;
        }
        const float across = std::fabs(edge.a * acrossX + edge.b * acrossY);
        const float along = std::max(edge.a * alongX + edge.b * alongY, 0.0f);
        if (atBase + across + along < -kCullMargin) {
            return true;
        }
    }
    return false;
}

void SpriteBatch::addQuad(float x, float y, float acrossX, float acrossY, float alongX,
                          float alongY) {
    if (outsideView(x, y, acrossX, acrossY, alongX, alongY)) {
        return;
    }
    float* const quad = vertices.get() + quads * kFloatsPerQuad;
    float* out = quad;
    putCorner(out, x - acrossX, y - acrossY, 0, 1);
    putCorner(out, x + acrossX, y + acrossY, 1, 1);
    putCorner(out, x + acrossX + alongX, y + acrossY + alongY, 1, 0);
    putCorner(out, x - acrossX + alongX, y - acrossY + alongY, 0, 0);
    // Left where it is, to be written over by the next quad.
    if (cover != nullptr && cover->hides(quad, 4)) {
        return;
    }
    if (++quads == kBatchDrawQuads) {
        flush();
    }
}

void SpriteBatch::skipWhereCovered(const OpaqueCover* opaqueCover) {
    cover = opaqueCover;
}

void SpriteBatch::addCentred(float x, float y, float size) {
    const float half = size * 0.5f;
    addQuad(x, y - half, half, 0, 0, size);
}

void SpriteBatch::addStanding(float x, float y, float dirX, float dirY, float width, float length) {
    // Across is the heading turned a quarter clockwise.
    addQuad(x, y, dirY * width * 0.5f, -dirX * width * 0.5f, dirX * length, dirY * length);
}
