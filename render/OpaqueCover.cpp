#include "render/OpaqueCover.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "render/ClipTransform.h"

namespace {

// Normalized device depth between the painted cells and the plane: far more
// than rounding moves either, in a depth buffer of 16 bits or more.
constexpr double kDepthMargin = 1e-3;
// Pixels: what the rasterizer's snapping of corners to a fraction of a pixel
// and the rounding of floats can move a quad's edge, with room to spare.
constexpr double kEdgeSlack = 0.05;

struct Span {
    double left, right;
};

// The cell, of cells in a row or column, that holds a window coordinate;
// coordinates beyond the window give the cell at its edge.
int cellOf(double pixel, int cells) {
    const double last = cells - 1;
    return static_cast<int>(std::clamp(std::floor(pixel / OpaqueCover::kCell), 0.0, last));
}

}  // namespace

void OpaqueCover::begin() {
    isActive = false;
    scale = 0;
    covered = 0;
    runs.clear();

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
    double clip[16];  // projection times modelview, column-major
    currentClipTransform(clip);
    // A point (x, y, 0, 1) of the plane: w and depth the same all over it, so
    // that window positions are affine in x and y and one depth is nearer
    // than all of the plane.
    const double w = clip[15];
    if (!(w > 0) || std::fabs(clip[3]) + std::fabs(clip[7]) > 1e-7 * w ||
        std::fabs(clip[2]) + std::fabs(clip[6]) > 1e-6 * w || width <= 0 || height <= 0) {
        return;
    }
    depth = clip[14] / w;
    if (!(depth - kDepthMargin > -1 && depth < 1)) {
        return;
    }
    const double halfWidth = width * 0.5;
    const double halfHeight = height * 0.5;
    ax = clip[0] / w * halfWidth;
    bx = clip[4] / w * halfWidth;
    cx = (clip[12] / w + 1) * halfWidth;
    ay = clip[1] / w * halfHeight;
    by = clip[5] / w * halfHeight;
    cy = (clip[13] / w + 1) * halfHeight;
    scale = std::sqrt(std::fabs(ax * by - bx * ay));
    if (!(scale > 0) || !std::isfinite(scale)) {
        scale = 0;
        return;
    }
    columns = (width + kCell - 1) / kCell;
    rows = (height + kCell - 1) / kCell;
    counts.assign(static_cast<std::size_t>(rows) * (columns + 1), 0);
    isActive = true;
}

void OpaqueCover::add(const float (&corners)[4][2]) {
    if (!isActive) {
        return;
    }
    Pixel p[4];
    double left = 1e300;
    double right = -1e300;
    double bottom = 1e300;
    double top = -1e300;
    for (int i = 0; i < 4; ++i) {
        p[i] = toPixel(corners[i][0], corners[i][1]);
        left = std::min(left, p[i].x);
        right = std::max(right, p[i].x);
        bottom = std::min(bottom, p[i].y);
        top = std::max(top, p[i].y);
    }
    // Out of view, or no area (NaN fails too).
    if (!(bottom < top && left < right) || top < 0 || bottom > height || right < 0 ||
        left > width) {
        return;
    }
    // Where the horizontal line at y crosses the quad.
    auto slice = [&p](double y) {
        Span span{1e300, -1e300};
        for (int i = 0; i < 4; ++i) {
            const Pixel& a = p[i];
            const Pixel& b = p[(i + 1) % 4];
            if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) {
                continue;
            }
            if (a.y == b.y) {
                span.left = std::min({span.left, a.x, b.x});
                span.right = std::max({span.right, a.x, b.x});
                continue;
            }
            const double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
            span.left = std::min(span.left, x);
            span.right = std::max(span.right, x);
        }
        return span;
    };
    // Rows wholly within the quad's height; each row's upper edge is the next
    // one's lower edge, so each edge is sliced once.
    const int firstRow = static_cast<int>(std::ceil(std::max(bottom, 0.0) / kCell));
    const int lastRow = cellOf(top, rows);
    Span below = slice(firstRow * kCell);
    for (int row = firstRow; row <= lastRow; ++row) {
        const double high = std::min((row + 1.0) * kCell, static_cast<double>(height));
        if (high > top) {
            break;
        }
        // The slice of a convex quad narrows towards its ends, so what lies
        // inside at both edges of the row lies inside all across it.
        const Span above = slice(high);
        // Kept within the window before they become cells.
        const double from = std::clamp(std::max(below.left, above.left), 0.0, width + 1.0);
        const double to = std::clamp(std::min(below.right, above.right), -1.0, 1.0 * width);
        below = above;
        const int first = static_cast<int>(std::ceil(from / kCell));
        const int last = to >= width ? columns - 1 : static_cast<int>(std::floor(to / kCell)) - 1;
        if (first > last) {
            continue;
        }
        int* counted = counts.data() + static_cast<std::size_t>(row) * (columns + 1);
        ++counted[first];
        --counted[last + 1];
    }
}

void OpaqueCover::finish() {
    if (!isActive) {
        return;
    }
    const std::size_t stride = static_cast<std::size_t>(columns) + 1;
    sums.assign(static_cast<std::size_t>(rows + 1) * stride, 0);
    const float z = static_cast<float>(depth - kDepthMargin);
    auto corner = [this, z](int column, int row) {
        const float x = std::min(column * kCell, width) * 2.0f / width - 1;
        const float y = std::min(row * kCell, height) * 2.0f / height - 1;
        runs.insert(runs.end(), {x, y, z});
    };
    for (int row = 0; row < rows; ++row) {
        int* counted = counts.data() + static_cast<std::size_t>(row) * stride;
        int cores = 0;
        int runStart = -1;
        for (int column = 0; column <= columns; ++column) {
            const bool in = column < columns && (cores += counted[column]) > 0;
            if (column < columns) {
                counted[column] = cores;
                sums[(row + 1) * stride + column + 1] = sums[row * stride + column + 1] +
                                                        sums[(row + 1) * stride + column] -
                                                        sums[row * stride + column] + (in ? 1 : 0);
                covered += in ? 1 : 0;
            }
            if (in && runStart < 0) {
                runStart = column;
            } else if (!in && runStart >= 0) {
                // Counter-clockwise, as the culling of back faces wants.
                corner(runStart, row);
                corner(column, row);
                corner(column, row + 1);
                corner(runStart, row + 1);
                runStart = -1;
            }
        }
    }
}

void OpaqueCover::draw() {
    if (!isActive || runs.empty()) {
        return;
    }
    // Set up: black, straight into normalized device coordinates.
    glColor4f(0, 0, 0, 1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, runs.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(runs.size() / 3));
    // Restore.
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1, 1, 1, 1);
}

bool OpaqueCover::hides(const float* corners, std::size_t stride) const {
    if (!isActive || covered == 0) {
        return false;
    }
    // Most quads that are not hidden show it at their first corner, when it
    // lies in an uncovered cell of the window: not hiding is always safe.
    const Pixel first = toPixel(corners[0], corners[1]);
    if (first.x >= 0 && first.y >= 0 && first.x < width && first.y < height &&
        !coveredCell(static_cast<int>(first.x) / kCell, static_cast<int>(first.y) / kCell)) {
        return false;
    }
    double left = first.x;
    double right = first.x;
    double bottom = first.y;
    double top = first.y;
    for (int i = 1; i < 4; ++i) {
        const Pixel p = toPixel(corners[i * stride], corners[i * stride + 1]);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    left -= kEdgeSlack;
    bottom -= kEdgeSlack;
    right += kEdgeSlack;
    top += kEdgeSlack;
    if (!(left <= right && bottom <= top)) {
        return false;  // NaN: drawn as it comes
    }
    if (right < 0 || top < 0 || left > width || bottom > height) {
        return true;  // no pixel of the viewport
    }
    const int c0 = cellOf(left, columns);
    const int c1 = cellOf(right, columns);
    const int r0 = cellOf(bottom, rows);
    const int r1 = cellOf(top, rows);
    const std::size_t stride_ = static_cast<std::size_t>(columns) + 1;
    const int inside = sums[(r1 + 1) * stride_ + c1 + 1] - sums[r0 * stride_ + c1 + 1] -
                       sums[(r1 + 1) * stride_ + c0] + sums[r0 * stride_ + c0];
    return inside == (c1 - c0 + 1) * (r1 - r0 + 1);
}
