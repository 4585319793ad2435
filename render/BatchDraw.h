// How a SpriteBatch's quads reach the GL: once per target,
// BatchDraw_desktop.cpp and BatchDraw_web.cpp. The sprite state
// (beginSprites) and the texture are bound by the caller.
#pragma once

#include <cstddef>

// Quads that one drawBatchQuads draws at most. A desktop draws a chunk of
// 1,024 from its client-side array at a time, as fast as one array of every
// quad. A browser uploads each draw's corners to WebGL, and each call costs
// the page's CPU, so it draws as many as unsigned short indices reach.
extern const std::size_t kBatchDrawQuads;

// Before the first draw of a batch. vertices: x, y, s, t per corner, four
// corners a quad, in the buffer every draw of this batch reads. clip:
// projection times modelview, column-major, as currentClipTransform gives it.
void beginBatchDraw(const float* vertices, const double clip[16]);
// Draws the first quads quads of vertices.
void drawBatchQuads(const float* vertices, std::size_t quads);
// After the last draw of a batch.
void endBatchDraw();
