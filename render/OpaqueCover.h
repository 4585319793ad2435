// Where a frame's picture of the plant is sure to end black, on a grid of
// 8 by 8 pixel cells: each covered cell lies wholly inside the opaque core
// (render/OpaqueCore.h) of a black sprite after which only black sprites are
// drawn. Blending black over black gives black, so those pixels are black
// whatever else covers them.
//
// It exists for speed alone. Close up, hundreds of thick stalks each cover
// most of the window, and llvmpipe textures and blends every one of them over
// every pixel. Painting the covered cells black first, a little nearer than
// the plant, lets the depth test reject every later fragment there before it
// is textured, and sprites lying wholly in covered cells are not sent at all.
// bench/frame_bench and docs/PERFORMANCE.md: at the closest zoom a frame of
// the 116,000-stem plant centred on (0, 10) costs 16.5 ms of CPU instead of
// 1,330, one of a tall plant over its trunk 14 ms instead of 1,640; seen
// whole, the tall plant's frame costs 230 ms instead of 410 and the other
// what it did. Without it the plant draws the same picture, slower.
//
// Only where the plane z = 0 faces the view squarely (the camera pans and
// zooms, never tilts): otherwise nothing is covered and nothing is skipped.
#pragma once

#include <cstddef>
#include <vector>

class OpaqueCover {
  public:
    // Starts an empty cover under the current matrices and viewport.
    void begin();
    // The view faces the plane squarely, so cores can be added.
    bool active() const { return isActive; }
    // Pixels per world unit on the plane; 0 when not active.
    double pixelsPerUnit() const { return scale; }
    static constexpr int kCell = 8;  // px

    // A convex quad in the plane z = 0, corners (x, y) in order round it,
    // every pixel of which ends black.
    void add(const float (&corners)[4][2]);
    // Counts the covered cells; call once, after the last add.
    void finish();

    // Paints the covered cells black with depth a little nearer than the
    // plane, leaving the colour opaque white, texturing and blending off.
    void draw();

    // Every pixel that the quad (four corners x, y in order, stride floats
    // apart) can touch lies in covered cells.
    bool hides(const float* corners, std::size_t stride) const;

    std::size_t coveredCells() const { return covered; }

  private:
    struct Pixel {
        double x, y;
    };
    Pixel toPixel(double x, double y) const { return {ax * x + bx * y + cx, ay * x + by * y + cy}; }
    bool coveredCell(int column, int row) const {
        return counts[static_cast<std::size_t>(row) * (columns + 1) + column] > 0;
    }

    bool isActive = false;
    double scale = 0;
    // Window pixels from the viewport's lower left corner, affine in (x, y).
    double ax = 0, bx = 0, cx = 0, ay = 0, by = 0, cy = 0;
    double depth = 0;           // normalized device z of the plane
    int width = 0, height = 0;  // px, the viewport's
    int columns = 0, rows = 0;  // cells
    std::vector<int> counts;    // per cell, in rows of columns + 1: cores over it
    std::vector<int> sums;      // covered cells below and left, (rows + 1) x (columns + 1)
    std::vector<float> runs;    // x, y, z corners of the covered runs of cells
    std::size_t covered = 0;
};
