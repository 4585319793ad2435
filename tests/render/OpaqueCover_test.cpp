// The opaque cover's cells on real pixels: it paints only cells lying wholly
// inside the quads it was given, and hides only quads lying wholly in them.
#include "render/OpaqueCover.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/GlTestContext.h"
#include "support/TestImages.h"
#include "view/Camera.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The view centred on (0, 10) with a half extent of 10: 40 pixels a unit,
// world (0, 10) at the centre of the window.
class OpaqueCoverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT();
        resetGameView();
        glClearColor(1, 1, 1, 1);
        Camera::instance().offsetY = -10;
        Camera::instance().apply();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override { glClearColor(0, 0, 0, 1); }
};

// A square side units across centred on (x, y), turned by degrees.
struct Square {
    float corners[4][2];

    Square(double x, double y, double side, double degrees) {
        const double c = std::cos(degrees * kPi / 180) * side / 2;
        const double s = std::sin(degrees * kPi / 180) * side / 2;
        const double offsets[4][2] = {
            {-c + s, -s - c}, {c + s, s - c}, {c - s, s + c}, {-c - s, -s + c}};
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = static_cast<float>(x + offsets[i][0]);
            corners[i][1] = static_cast<float>(y + offsets[i][1]);
        }
    }

    // The window pixel's centre (GLUT's rows, from the top) lies inside.
    bool holdsPixel(int column, int row) const {
        const double x = (column + 0.5 - 400) / 40;
        const double y = 10 - (row + 0.5 - 400) / 40;
        for (int i = 0; i < 4; ++i) {
            const float* a = corners[i];
            const float* b = corners[(i + 1) % 4];
            if ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]) < 0) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(OpaqueCoverTest, PaintsOnlyCellsWhollyInsideItsQuads) {
    struct Case {
        const char* what;
        Square square;
        int fewestPainted;  // pixels
    };
    const Case cases[] = {
        // From pixel 360 to 440 both ways, cells 45 to 54: a hair wider, so
        // that rounding cannot lose the outer cells.
        {"upright, its edges on cell edges", Square(0, 10, 2.01, 0), 80 * 80},
        {"upright, its edges inside cells", Square(0.1, 10.1, 2, 0), 72 * 72},
        // Of a square 160 pixels across turned 30 degrees, all but a band
        // a cell's diagonal wide along its edges.
        {"turned", Square(-2, 12, 4, 30), (160 - 24) * (160 - 24)},
        {"narrower than a cell", Square(3, 9, 0.15, 0), 0},
        {"partly out of the window", Square(10, 10, 4, 10), 30 * 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        OpaqueCover cover;
        cover.begin();
        ASSERT_TRUE(cover.active());
        EXPECT_NEAR(cover.pixelsPerUnit(), 40, 1e-3);
        cover.add(c.square.corners);
        cover.finish();
        cover.draw();
        expectDrawStateRestored();
        int painted = 0;
        int outside = 0;
        std::vector<Rgba> pixels(800 * 800);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 800, 800, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (int y = 0; y < 800; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (sameColour(pixels[static_cast<std::size_t>(y) * 800 + x], Rgba{0, 0, 0, 255})) {
                    ++painted;
                    outside += !c.square.holdsPixel(x, 799 - y);
                }
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GE(painted, c.fewestPainted);
        EXPECT_EQ(static_cast<std::size_t>(painted), cover.coveredCells() * 64);
    }
}

TEST_F(OpaqueCoverTest, HidesOnlyQuadsWhollyInPaintedCells) {
    OpaqueCover cover;
    cover.begin();
    cover.add(Square(0, 10, 4, 0).corners);
    cover.add(Square(2, 10, 4, 0).corners);
    cover.finish();
    struct Case {
        const char* what;
        Square square;
        bool hidden;
    };
    const Case cases[] = {
        {"inside one", Square(0, 10, 1, 20), true},
        {"across both", Square(1, 10, 3, 0), true},
        {"reaching out of both", Square(1, 10, 4.5, 0), false},
        {"beside them", Square(-5, 10, 1, 0), false},
        {"out of the window", Square(-30, 10, 1, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cover.hides(&c.square.corners[0][0], 2), c.hidden);
    }
}

TEST_F(OpaqueCoverTest, NothingWhenTheViewIsTilted) {
    glRotatef(20, 1, 0, 0);
    OpaqueCover cover;
    cover.begin();
    EXPECT_FALSE(cover.active());
    cover.add(Square(0, 10, 4, 0).corners);
    cover.finish();
    cover.draw();
    EXPECT_EQ(cover.coveredCells(), 0u);
    const Square inside(0, 10, 1, 0);
    EXPECT_FALSE(cover.hides(&inside.corners[0][0], 2));
    EXPECT_PRED2(sameColour, readPixel(400, 400), (Rgba{255, 255, 255, 255}));
}

}  // namespace
