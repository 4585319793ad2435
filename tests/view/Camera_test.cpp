// Zoom, scrolling, edge scrolling and the fixed viewport of the camera.
#include "view/Camera.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "plant/World.h"
#include "render/ClipTransform.h"
#include "support/GlTestContext.h"

namespace {

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        World::instance().setBounds(32, 16, 0, -16);
        camera = Camera();
    }

    Camera camera;
};

TEST_F(CameraTest, FirstScrollLiftsTheViewCentreIntoTheWorld) {
    EXPECT_DOUBLE_EQ(camera.halfExtent(), 10.0);
    camera.scroll(0.016f);
    EXPECT_DOUBLE_EQ(camera.offsetX, 0);
    EXPECT_DOUBLE_EQ(camera.offsetY, -10);
}

TEST_F(CameraTest, ZoomStopsAtTheWorldsHalfHeightAndAtOneUnit) {
    for (int i = 0; i < 40; ++i) {
        camera.move(0, 0, -0.5);
    }
    EXPECT_DOUBLE_EQ(camera.offsetZ, -16);
    EXPECT_NEAR(camera.halfExtent(), 16.0, 1e-6);
    camera.scroll(0);
    EXPECT_NEAR(camera.offsetX, 0, 1e-5);
    EXPECT_NEAR(camera.offsetY, -16, 1e-5);  // the whole world in view, centred

    for (int i = 0; i < 40; ++i) {
        camera.move(0, 0, 0.5);
    }
    EXPECT_DOUBLE_EQ(camera.offsetZ, -1);
    EXPECT_NEAR(camera.halfExtent(), 1.0, 1e-6);
}

TEST_F(CameraTest, MovePansWithoutClampingUntilTheNextScroll) {
    camera.move(100, -100, 0);
    EXPECT_DOUBLE_EQ(camera.offsetX, 100);
    EXPECT_DOUBLE_EQ(camera.offsetY, -105);
    camera.scroll(0);
    EXPECT_NEAR(-camera.offsetX, -16 + 10, 1e-5);  // pinned at the left edge
    EXPECT_NEAR(-camera.offsetY, 32 - 10, 1e-5);   // and at the top
}

TEST_F(CameraTest, EdgeStrengthRampsCubicallyAcrossTheBands) {
    struct Case {
        float position;
        float velocity;  // of the axis under test; the other axis sits mid-window
    };
    const Case horizontal[] = {{0, 24},  {80, 3},   {160, 0},   {400, 0},
                               {640, 0}, {720, -3}, {800, -24}, {-160, 192}};
    for (const Case& c : horizontal) {
        camera.edgeScroll(c.position, 400, false);
        EXPECT_FLOAT_EQ(camera.scrollVelocityX, c.velocity) << "x = " << c.position;
        EXPECT_FLOAT_EQ(camera.scrollVelocityY, 0) << "x = " << c.position;
    }
    const Case vertical[] = {{0, -24}, {80, -3}, {160, 0},  {400, 0},
                             {640, 0}, {720, 3}, {800, 24}, {-160, -192}};
    for (const Case& c : vertical) {
        camera.edgeScroll(400, c.position, false);
        EXPECT_FLOAT_EQ(camera.scrollVelocityY, c.velocity) << "y = " << c.position;
        EXPECT_FLOAT_EQ(camera.scrollVelocityX, 0) << "y = " << c.position;
    }
}

TEST_F(CameraTest, EdgeScrollMovesTheViewTowardsTheBand) {
    camera.scroll(0);                  // centre (0, 10)
    camera.edgeScroll(0, 400, false);  // left band
    camera.scroll(0.1f);
    EXPECT_NEAR(-camera.offsetX, -2.4, 1e-5);

    camera.edgeScroll(400, 0, false);  // top band
    camera.scroll(0.1f);
    EXPECT_NEAR(-camera.offsetY, 12.4, 1e-5);
}

TEST_F(CameraTest, SuppressedScrollStopsTheView) {
    camera.edgeScroll(0, 0, false);
    ASSERT_NE(camera.scrollVelocityX, 0);
    camera.edgeScroll(0, 0, true);
    EXPECT_EQ(camera.scrollVelocityX, 0);
    EXPECT_EQ(camera.scrollVelocityY, 0);
    EXPECT_EQ(camera.scrollVelocityZ, 0);
}

TEST_F(CameraTest, WorldNarrowerThanTheViewIsCentred) {
    World::instance().setBounds(32, 3, 0, -1);  // 4 units wide, the view 20
    for (float velocity : {-50.0f, 0.0f, 50.0f}) {
        camera.scrollVelocityX = velocity;
        camera.scroll(1.0f);
        EXPECT_DOUBLE_EQ(camera.offsetX, -1.0) << "velocity " << velocity;
    }
}

TEST_F(CameraTest, PanMovesTheSceneWithThePointer) {
    camera.scroll(0);   // centre (0, 10), half extent 10: 40 pixels a unit
    camera.pan(40, 0);  // the scene one unit to the right: the centre to its left
    EXPECT_NEAR(-camera.offsetX, -1, 1e-6);
    EXPECT_NEAR(-camera.offsetY, 10, 1e-6);
    camera.pan(-20, 80);  // window y points down: the scene down, the centre up
    EXPECT_NEAR(-camera.offsetX, -0.5, 1e-6);
    EXPECT_NEAR(-camera.offsetY, 12, 1e-6);

    camera.move(0, 0, 6);  // half extent 4: 100 pixels a unit
    camera.pan(-150, -50);
    EXPECT_NEAR(-camera.offsetX, 1, 1e-6);
    EXPECT_NEAR(-camera.offsetY, 11.5, 1e-6);
}

// A pan that runs past the world stops where scrolling that way stops.
TEST_F(CameraTest, PanStopsWhereScrollingStops) {
    struct Case {
        const char* name;
        double dx, dy;               // pixels of pan
        float velocityX, velocityY;  // the scroll the same way
    };
    const Case cases[] = {
        {"right", -1e5, 0, -1e4, 0}, {"left", 1e5, 0, 1e4, 0},          {"top", 0, 1e5, 0, -1e4},
        {"bottom", 0, -1e5, 0, 1e4}, {"a corner", 1e5, 1e5, 1e4, -1e4},
    };
    for (double zoom : {0.0, -6.0, 9.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", zoom step " << zoom);
            Camera panned;
            panned.move(0, 0, zoom);
            panned.scroll(0);
            Camera scrolled = panned;
            panned.pan(c.dx, c.dy);
            scrolled.scrollVelocityX = c.velocityX;
            scrolled.scrollVelocityY = c.velocityY;
            scrolled.scroll(1);
            EXPECT_DOUBLE_EQ(panned.offsetX, scrolled.offsetX);
            EXPECT_DOUBLE_EQ(panned.offsetY, scrolled.offsetY);
            const double h = panned.halfExtent();
            EXPECT_GE(-panned.offsetX - h, -16 - 1e-5);
            EXPECT_LE(-panned.offsetX + h, 16 + 1e-5);
            EXPECT_GE(-panned.offsetY - h, -1e-5);
            EXPECT_LE(-panned.offsetY + h, 32 + 1e-5);
        }
    }
}

// A browser's canvas may have any shape: the shorter side spans the half
// extent both ways, the longer sees more, and nothing is stretched.
struct Aspect {
    const char* name;
    int width, height;  // px
};
const Aspect kAspects[] = {
    {"square", 800, 800}, {"upright phone", 1170, 2532}, {"sideways phone", 2532, 1170}};

TEST_F(CameraTest, AtAnyAspectTheViewStaysInTheWorldOrCentredOnIt) {
    for (const Aspect& aspect : kAspects) {
        SCOPED_TRACE(aspect.name);
        for (double zoom : {-40.0, -6.0, 0.0, 9.0}) {
            // Scrolled hard towards each corner, and not at all.
            for (int corner = 0; corner < 5; ++corner) {
                Camera view;
                view.windowWidth = aspect.width;
                view.windowHeight = aspect.height;
                view.move(0, 0, zoom);
                view.scrollVelocityX = corner == 4 ? 0 : (corner % 2 ? 1e4f : -1e4f);
                view.scrollVelocityY = corner == 4 ? 0 : (corner / 2 ? 1e4f : -1e4f);
                view.scroll(1);
                const double hx = view.halfExtent() * view.spanX();
                const double hy = view.halfExtent() * view.spanY();
                // Each side of the view spans its pixels at one scale.
                EXPECT_NEAR(hx / hy, static_cast<double>(aspect.width) / aspect.height, 1e-9);
                EXPECT_NEAR(std::min(hx, hy), view.halfExtent(), 1e-9);
                const double cx = -view.offsetX;
                const double cy = -view.offsetY;
                if (2 * hx > 32) {
                    EXPECT_NEAR(cx, 0, 1e-5) << "zoom " << zoom << ", corner " << corner;
                } else {
                    EXPECT_GE(cx - hx, -16 - 1e-5) << "zoom " << zoom << ", corner " << corner;
                    EXPECT_LE(cx + hx, 16 + 1e-5) << "zoom " << zoom << ", corner " << corner;
                }
                if (2 * hy > 32) {
                    EXPECT_NEAR(cy, 16, 1e-5) << "zoom " << zoom << ", corner " << corner;
                } else {
                    EXPECT_GE(cy - hy, -1e-5) << "zoom " << zoom << ", corner " << corner;
                    EXPECT_LE(cy + hy, 32 + 1e-5) << "zoom " << zoom << ", corner " << corner;
                }
            }
        }
    }
}

TEST_F(CameraTest, AtTheFurthestZoomTheWholeWorldIsInViewAtAnyAspect) {
    for (const Aspect& aspect : kAspects) {
        SCOPED_TRACE(aspect.name);
        Camera view;
        view.windowWidth = aspect.width;
        view.windowHeight = aspect.height;
        view.move(0, 0, -100);
        view.scroll(0);
        // The window's corners, through the pointer's mapping, lie on or
        // beyond the world's: its full width upright, its full height sideways.
        float left, top, right, bottom;
        view.worldAt(0, 0, left, top);
        view.worldAt(aspect.width, aspect.height, right, bottom);
        EXPECT_LE(left, -16 + 1e-4);
        EXPECT_GE(right, 16 - 1e-4);
        EXPECT_GE(top, 32 - 1e-4);
        EXPECT_LE(bottom, 1e-4);
        EXPECT_NEAR(std::min(right - left, top - bottom), 32, 1e-4);
        EXPECT_NEAR((right - left) / (top - bottom),
                    static_cast<double>(aspect.width) / aspect.height, 1e-5);
    }
}

TEST_F(CameraTest, PointerPanAndEdgeBandsFollowTheWindowsShape) {
    for (const Aspect& aspect : kAspects) {
        SCOPED_TRACE(aspect.name);
        Camera view;
        view.windowWidth = aspect.width;
        view.windowHeight = aspect.height;
        view.move(0, 0, 6);  // half extent 4
        view.scroll(0);
        const double shorter = std::min(aspect.width, aspect.height);
        const double pixelsPerUnit = shorter / 2 / 4;
        // The centre pixel is the view's centre; a unit is as many pixels each way.
        float x0, y0, x1, y1;
        view.worldAt(aspect.width / 2.0, aspect.height / 2.0, x0, y0);
        EXPECT_NEAR(x0, -view.offsetX, 1e-5);
        EXPECT_NEAR(y0, -view.offsetY, 1e-5);
        view.worldAt(aspect.width / 2.0 + pixelsPerUnit, aspect.height / 2.0 - pixelsPerUnit, x1,
                     y1);
        EXPECT_NEAR(x1 - x0, 1, 1e-4);
        EXPECT_NEAR(y1 - y0, 1, 1e-4);
        // A drag moves the world under the pointer with it.
        const double before = view.offsetX;
        view.pan(pixelsPerUnit, 0);
        EXPECT_NEAR(view.offsetX - before, 1, 1e-6);
        // The bands are a fifth of each side, whatever its length.
        for (const double fraction : {0.0, 0.1, 0.2, 0.5, 0.8, 0.9, 1.0}) {
            view.edgeScroll(static_cast<float>(aspect.width * fraction),
                            static_cast<float>(aspect.height * fraction), false);
            const double s = fraction <= 0.2 ? 1 - fraction / 0.2
                                             : (fraction >= 0.8 ? (fraction - 0.8) / 0.2 : 0);
            const double speed = s * s * s * 24;
            EXPECT_NEAR(view.scrollVelocityX, fraction <= 0.2 ? speed : -speed, 1e-4)
                << "at " << fraction;
            EXPECT_NEAR(view.scrollVelocityY, fraction <= 0.2 ? -speed : speed, 1e-4)
                << "at " << fraction;
        }
    }
}

// The keyboard's ring is followed: the view moves as little as brings the
// point a quarter of the half view clear of each edge, and no further than
// the world's edges allow.
TEST_F(CameraTest, KeepInViewMovesTheViewLeastAndStaysInTheWorld) {
    struct Case {
        double x, y;    // the point
        double cx, cy;  // the view's centre after
    };
    // Half extent 4, centre (0, 5): the middle part reaches 3 from the centre.
    const Case cases[] = {
        {1, 5, 0, 5},     {-3, 2, 0, 5}, {5, 5, 2, 5},       {-5, 9, -2, 6},
        {15, 31, 12, 28}, {0, 0, 0, 4},  {-16, 16, -12, 13}, {2.5, 8.5, 0, 5.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point (" << c.x << ", " << c.y << ")");
        Camera view;
        view.move(0, 0, 6);
        view.scroll(0);
        ASSERT_DOUBLE_EQ(-view.offsetY, 5);
        const double z = view.offsetZ;
        view.keepInView(c.x, c.y);
        EXPECT_NEAR(-view.offsetX, c.cx, 1e-6);
        EXPECT_NEAR(-view.offsetY, c.cy, 1e-6);
        EXPECT_EQ(view.offsetZ, z);
    }
}

// Reduced motion: the edge bands scroll nothing, wherever the pointer rests;
// the player's own moves still move the view.
TEST_F(CameraTest, WithStillEdgesOnlyThePlayerMovesTheView) {
    camera.stillEdges = true;
    camera.move(0, 0, 4);
    camera.scroll(0);
    const double x = camera.offsetX;
    const double y = camera.offsetY;
    for (const float at : {0.0f, 40.0f, 760.0f, 800.0f, -200.0f}) {
        camera.edgeScroll(at, at, false);
        EXPECT_EQ(camera.scrollVelocityX, 0) << "at " << at;
        EXPECT_EQ(camera.scrollVelocityY, 0) << "at " << at;
        camera.scroll(0.5f);
        EXPECT_EQ(camera.offsetX, x);
        EXPECT_EQ(camera.offsetY, y);
    }
    camera.pan(-100, 0);
    EXPECT_GT(-camera.offsetX, -x);
    camera.keepInView(-12, 20);
    EXPECT_LT(-camera.offsetX, 0);
    camera.move(0, 0, -1);
    EXPECT_NEAR(camera.halfExtent(), 7, 1e-6);
    camera.stillEdges = false;
    camera.edgeScroll(0, 400, false);
    EXPECT_FLOAT_EQ(camera.scrollVelocityX, 24);
}

TEST(CameraReshape, OnlyAnExactWindowSizeSetsViewportAndProjection) {
    REQUIRE_GL_CONTEXT();
    Camera& camera = Camera::instance();
    camera = Camera();
    camera.offsetX = 3;

    glViewport(0, 0, 10, 20);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    camera.reshape(640, 480);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 10);
    EXPECT_EQ(viewport[3], 20);
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 1.0f);  // still the identity
    EXPECT_FLOAT_EQ(projection[11], 0.0f);

    camera.reshape(800, 800);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 800);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[0], 1.0f, 1e-6);  // cot(45 degrees) / aspect 1
    EXPECT_FLOAT_EQ(projection[11], -1.0f);  // a perspective divide
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FLOAT_EQ(modelview[12], 3.0f);
    EXPECT_FLOAT_EQ(modelview[13], -5.0f);
    EXPECT_FLOAT_EQ(modelview[14], -10.0f);
}

TEST(CameraReshape, AnotherSizeIsPutBackTo800By800ByTheWindow) {
    REQUIRE_GL_CONTEXT();
    static std::vector<std::pair<int, int>> reshapes;
    glutReshapeFunc([](int width, int height) {
        reshapes.emplace_back(width, height);
        Camera::instance().reshape(width, height);
    });
    glutReshapeWindow(640, 480);
    // The window reports the new size, and the camera then asks for its own.
    const bool restored = pumpGlutEventsUntil([] {
        const auto asked = std::find(reshapes.begin(), reshapes.end(), std::make_pair(640, 480));
        return asked != reshapes.end() && reshapes.back() == std::make_pair(800, 800) &&
               glutGet(GLUT_WINDOW_WIDTH) == 800 && glutGet(GLUT_WINDOW_HEIGHT) == 800;
    });
    EXPECT_TRUE(restored) << "reshapes seen: " << reshapes.size();
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 800);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 800);
}

}  // namespace

// The web build draws its sprite batches with the camera's own matrix, the
// desktop with the GL's: the two must place every point alike, for the whole
// window and for each tile of a photo.
TEST(CameraClipTransform, MatchesWhatReshapeAndApplyLeaveInTheGl) {
    REQUIRE_GL_CONTEXT();
    Camera& camera = Camera::instance();
    struct Place {
        double x, y, z;
    };
    // The whole window as it stands, then each of a photo's tiles, then the
    // whole again.
    const auto expectTilesAsTheGl = [&camera](const std::string& where) {
        for (int tile = -1; tile <= 4; ++tile) {
            if (tile >= 0 && tile < 4) {
                camera.projectTile(tile % 2, tile / 2, 2);
            } else if (tile == 4) {
                camera.projectWhole();
            }
            camera.apply();
            double gl[16];
            currentClipTransform(gl);
            double own[16];
            camera.clipTransform(own);
            for (int i = 0; i < 16; ++i) {
                EXPECT_NEAR(own[i], gl[i], 1e-5 * (1 + std::fabs(gl[i])))
                    << "element " << i << " " << where << ", tile " << tile;
            }
        }
    };
    const Place places[] = {{0, -10, -10}, {0, -16, -16}, {-0.2, -6.2, -1}, {7.3, -21.9, -4.5}};
    for (const Place& place : places) {
        camera = Camera();
        camera.offsetX = place.x;
        camera.offsetY = place.y;
        camera.offsetZ = place.z;
        camera.reshape(800, 800);
        expectTilesAsTheGl("at (" + std::to_string(place.x) + ", " + std::to_string(place.y) +
                           ", " + std::to_string(place.z) + ")");
    }
    // A browser's canvas of another shape, whole and in a photo's tiles.
    for (const Aspect& aspect : kAspects) {
        camera = Camera();
        camera.windowWidth = aspect.width;
        camera.windowHeight = aspect.height;
        camera.offsetY = -12;
        camera.projectWhole();
        expectTilesAsTheGl(std::string("on the ") + aspect.name + " canvas");
    }
    camera = Camera();
}
