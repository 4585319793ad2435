#include "view/Camera.h"

#include <GL/glu.h>

#include <cmath>

#include "plant/Angles.h"
#include "plant/World.h"
#include "view/WindowSize.h"

namespace {
constexpr double kEdgeBandFraction = 0.2;
constexpr double kEdgeScrollSpeed = 4.0 * 6.0;  // world units per second at the very edge
constexpr double kNear = 0.001;                 // world units from the eye
constexpr double kFar = 20.0;
constexpr double kPi = 3.14159265358979323846;
// The part of the half view, at each edge, that a followed point is kept out of.
constexpr double kFollowMargin = 0.25;

// A view centre on one axis, with half the view on either side of it, held
// so that the view lies within [low, high], or centred there when wider.
double holdInside(double centre, double low, double high, double half) {
    if (high - low < 2.0 * half) {
        return (high + low) * 0.5;
    }
    if (centre > high - half) {
        return high - half;
    }
    if (centre < low + half) {
        return low + half;
    }
    return centre;
}
}  // namespace

Camera& Camera::instance() {
    static Camera camera;
    return camera;
}

void Camera::reshape(int width, int height) {
    if (!acceptWindowSize(width, height)) {
        return;
    }
    windowWidth = width;
    windowHeight = height;
    glViewport(0, 0, width, height);
    projectWhole();
    glLoadIdentity();
    glTranslatef(static_cast<float>(offsetX), static_cast<float>(offsetY),
                 static_cast<float>(offsetZ));
}

void Camera::projectWhole() {
    tileColumn = 0;
    tileRow = 0;
    tiles = 1;
    // The field of view spans the window's shorter side: a tall window sees
    // more sky and soil, a wide one more of either side, never a stretch.
    const double aspect = static_cast<double>(windowWidth) / windowHeight;
    const double fovY =
        aspect >= 1 ? fieldOfView
                    : 2 * std::atan(std::tan(fieldOfView * 0.5 * kPi / 180) / aspect) * 180 / kPi;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovY, aspect, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
}

double Camera::spanX() const {
    return windowWidth > windowHeight ? static_cast<double>(windowWidth) / windowHeight : 1.0;
}

double Camera::spanY() const {
    return windowHeight > windowWidth ? static_cast<double>(windowHeight) / windowWidth : 1.0;
}

double Camera::pixelsPerHalfExtent() const {
    return (windowWidth < windowHeight ? windowWidth : windowHeight) / 2.0;
}

void Camera::projectTile(int column, int row, int tiles) {
    // The whole view's frustum at the near plane is [-half, half] across the
    // shorter side, longer across the other; a tile takes its share of it.
    const double half = kNear * std::tan(degToRad(static_cast<float>(fieldOfView * 0.5)));
    const double halfX = half * spanX();
    const double halfY = half * spanY();
    const double stepX = 2 * halfX / tiles;
    const double stepY = 2 * halfY / tiles;
    tileColumn = column;
    tileRow = row;
    this->tiles = tiles;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-halfX + column * stepX, -halfX + (column + 1) * stepX, -halfY + row * stepY,
              -halfY + (row + 1) * stepY, kNear, kFar);
    glMatrixMode(GL_MODELVIEW);
}

void Camera::apply() {
    glLoadIdentity();
    glTranslatef(static_cast<float>(offsetX), static_cast<float>(offsetY),
                 static_cast<float>(offsetZ));
}

void Camera::clipTransform(double clip[16]) const {
    // The frustum of the part of the window being drawn (all of it unless a
    // tile is), times the translation apply makes in single precision. For
    // the whole window this is reshape's gluPerspective.
    const double half = kNear * std::tan(fieldOfView * 0.5 * kPi / 180);
    const double stepX = 2 * half * spanX() / tiles;
    const double stepY = 2 * half * spanY() / tiles;
    const double left = -half * spanX() + tileColumn * stepX;
    const double right = left + stepX;
    const double bottom = -half * spanY() + tileRow * stepY;
    const double top = bottom + stepY;
    const double sx = 2 * kNear / (right - left);
    const double sy = 2 * kNear / (top - bottom);
    const double ox = (right + left) / (right - left);
    const double oy = (top + bottom) / (top - bottom);
    const double a = (kFar + kNear) / (kNear - kFar);
    const double b = 2 * kFar * kNear / (kNear - kFar);
    const double x = static_cast<float>(offsetX);
    const double y = static_cast<float>(offsetY);
    const double z = static_cast<float>(offsetZ);
    const double columns[16] = {
        sx, 0, 0, 0, 0, sy, 0, 0, ox, oy, a, -1, sx * x + ox * z, sy * y + oy * z, a * z + b, -z};
    for (int i = 0; i < 16; ++i) {
        clip[i] = columns[i];
    }
}

void Camera::move(double dx, double dy, double dz) {
    offsetX += dx;
    offsetY += dy;
    offsetZ += dz;
    const World& world = World::instance();
    const double farthest = -(world.top - world.bottom) * 0.5;  // never taller than the world
    if (offsetZ > -1) {
        offsetZ = -1;
    } else if (offsetZ < farthest) {
        offsetZ = farthest;
    }
}

double Camera::halfExtent() const {
    return std::fabs(offsetZ) * std::tan(degToRad(static_cast<float>(fieldOfView * 0.5)));
}

void Camera::scroll(float dt) {
    offsetZ += dt * scrollVelocityZ;
    clampCentre(-(offsetX + dt * scrollVelocityX), -(offsetY + dt * scrollVelocityY));
}

void Camera::pan(double dx, double dy) {
    // Half the window's shorter side spans the half extent, on both axes.
    const double unitsPerPixel = halfExtent() / pixelsPerHalfExtent();
    clampCentre(-(offsetX + dx * unitsPerPixel), -(offsetY - dy * unitsPerPixel));
}

void Camera::clampCentre(double cx, double cy) {
    const float h = static_cast<float>(halfExtent());
    // A square window sees h both ways; a longer side sees more, and may see
    // beyond the world, where the view is centred on it.
    const double hx = h * spanX();
    const double hy = h * spanY();
    const World& world = World::instance();
    cx = holdInside(cx, world.left, world.right, hx);
    cy = holdInside(cy, world.bottom, world.top, hy);
    offsetX = -cx;
    offsetY = -cy;
}

void Camera::edgeScroll(float x, float y, bool suppressScroll) {
    scrollVelocityX = 0;
    scrollVelocityY = 0;
    scrollVelocityZ = 0;
    const float bandX = static_cast<float>(windowWidth * kEdgeBandFraction);
    const float bandY = static_cast<float>(windowHeight * kEdgeBandFraction);
    if (suppressScroll || stillEdges) {
        return;
    }

    // Strength runs from 0 at a band's inner border to 1 at the window's edge,
    // and past 1 for positions beyond the window.
    float sx = 0;
    if (x >= windowWidth - bandX) {
        sx = -(1 - (windowWidth - x) / bandX);
    } else if (x <= bandX) {
        sx = 1 - x / bandX;
    }
    float sy = 0;
    if (y >= windowHeight - bandY) {
        sy = 1 - (windowHeight - y) / bandY;
    } else if (y <= bandY) {
        sy = -(1 - y / bandY);
    }
    scrollVelocityX = static_cast<float>(sx * sx * sx * kEdgeScrollSpeed);
    scrollVelocityY = static_cast<float>(sy * sy * sy * kEdgeScrollSpeed);
}

void Camera::keepInView(double x, double y) {
    const double h = static_cast<float>(halfExtent());
    const double reachX = h * spanX() * (1 - kFollowMargin);
    const double reachY = h * spanY() * (1 - kFollowMargin);
    double cx = -offsetX;
    double cy = -offsetY;
    if (x > cx + reachX) {
        cx = x - reachX;
    } else if (x < cx - reachX) {
        cx = x + reachX;
    }
    if (y > cy + reachY) {
        cy = y - reachY;
    } else if (y < cy - reachY) {
        cy = y + reachY;
    }
    clampCentre(cx, cy);
}

void Camera::worldAt(double x, double y, float& worldX, float& worldY) const {
    const int width = windowWidth;
    const int height = windowHeight;
    // GLUT reports positions outside the window while a button is held.
    x = x < 0 ? 0 : (x > width ? width : x);
    y = y < 0 ? 0 : (y > height ? height : y);

    const float cx = static_cast<float>(x - width / 2);
    const float cy = static_cast<float>(y - height / 2);
    // Both axes over half the shorter side, y flipped so that up is positive.
    const float half = static_cast<float>(pixelsPerHalfExtent());
    const float nx = cx / half;
    const float ny = -cy / half;
    const double h = halfExtent();
    worldX = static_cast<float>(h * nx - offsetX);
    worldY = static_cast<float>(h * ny - offsetY);
}
