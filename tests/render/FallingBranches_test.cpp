// Cut branches falling on real pixels: they drop, turn towards the side they
// lean to, fade and are gone; with reduced motion they only fade.
#include "render/FallingBranches.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plant/Stem.h"
#include "support/GlTestContext.h"
#include "support/TestImages.h"
#include "view/Camera.h"

namespace {

// The view is centred on (0, 10) with a half extent of 10: 40 pixels a unit,
// world (0, 10) at window pixel (400, 400).
int row(double y) {
    return static_cast<int>(400 - (y - 10) * 40);
}

// What of the falling branches shows on the white window.
struct Picture {
    int count = 0;  // pixels darker than white
    int left = 800, top = 800, right = -1, bottom = -1;
    int darkest = 255;   // the lowest red value in the bottom ten rows, the trunk's alone
    double topX = 0;     // mean column of the marked pixels in the top ten rows
    double bottomX = 0;  // and in the bottom ten
};

Picture look() {
    std::vector<unsigned char> pixels(800 * 800 * 4);
    glReadPixels(0, 0, 800, 800, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    Picture p;
    auto at = [&pixels](int x, int y) {
        return pixels[static_cast<size_t>((799 - y) * 800 + x) * 4];
    };
    for (int y = 0; y < 800; ++y) {
        for (int x = 0; x < 800; ++x) {
            const int red = at(x, y);
            if (red < 245) {
                ++p.count;
                p.left = std::min(p.left, x);
                p.right = std::max(p.right, x);
                p.top = std::min(p.top, y);
                p.bottom = std::max(p.bottom, y);
            }
        }
    }
    // Where stalks overlap, each fading one darkens the other's picture.
    for (int y = std::max(p.bottom - 9, 0); y <= p.bottom; ++y) {
        for (int x = 0; x < 800; ++x) {
            p.darkest = std::min(p.darkest, static_cast<int>(at(x, y)));
        }
    }
    auto meanX = [&](int from, int to) {
        double sum = 0;
        int n = 0;
        for (int y = from; y <= to; ++y) {
            for (int x = 0; x < 800; ++x) {
                if (at(x, y) < 245) {
                    sum += x;
                    ++n;
                }
            }
        }
        return n > 0 ? sum / n : 0;
    };
    if (p.count > 0) {
        p.topX = meanX(p.top, p.top + 9);
        p.bottomX = meanX(p.bottom - 9, p.bottom);
    }
    return p;
}

std::ostream& operator<<(std::ostream& out, const Picture& p) {
    return out << p.count << " pixels in (" << p.left << ", " << p.top << ")-(" << p.right << ", "
               << p.bottom << "), darkest " << p.darkest << ", top at column " << p.topX
               << ", bottom at " << p.bottomX;
}

class FallingBranchesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT();
        resetGameView();
        glClearColor(1, 1, 1, 1);  // white, so that the black stalks show
        Camera::instance().offsetY = -10;
        Camera::instance().apply();
    }

    void TearDown() override {
        glClearColor(0, 0, 0, 1);
        for (Stem* stem : owned) {
            delete stem;
        }
    }

    // A cut branch as a cut leaves it: an upright stalk standing on (0, 8),
    // 4 long and 0.5 wide, under a parent it no longer hangs from, with a
    // twig at its tip towards the given side (1 right, -1 left).
    std::vector<Stem*> branch(int side) {
        Stem* parent = stem(nullptr, 0, 6, 2.5f, 0.5f);
        Stem* trunk = stem(parent, 0, 8, 4, 0.5f);
        Stem* twig = stem(trunk, 0, 8 + 3.2f, 2.5f, 0.3f);
        twig->angle = side > 0 ? 0 : 180;
        trunk->addChild(twig);
        owned.push_back(parent);
        owned.push_back(trunk);  // cut away: its parent no longer owns it
        return {trunk};
    }

    static Stem* stem(Stem* parent, float x, float y, float length, float width) {
        Stem* s = new Stem(0.5f);
        s->attach(parent, parent == nullptr ? 0 : parent->depth + 1);
        s->x = x;
        s->y = y;
        s->length = length;
        s->width = width;
        s->state = Grown;
        return s;
    }

    static Picture frame(FallingBranches& falling, float dt) {
        falling.update(dt);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        falling.draw();
        return look();
    }

    WorkingFolder folder;  // no images: the quads are drawn untextured, in the pass's colour
    std::vector<Stem*> owned;
};

TEST_F(FallingBranchesTest, ACutBranchDropsTurnsToItsSideFadesAndIsGone) {
    for (int side : {1, -1}) {
        SCOPED_TRACE(side > 0 ? "leaning right" : "leaning left");
        FallingBranches falling;
        falling.add(branch(side), 1);

        const Picture cut = frame(falling, 0);
        ASSERT_GT(cut.count, 0);
        EXPECT_EQ(cut.darkest, 0);
        EXPECT_NEAR(cut.bottom, row(8), 2) << cut;
        EXPECT_NEAR(cut.top, row(12), 2) << cut;

        // Shortly after the cut it is on screen, a little lower.
        const Picture soon = frame(falling, 0.15f);
        EXPECT_GT(soon.count, cut.count / 2) << soon;
        EXPECT_GT(soon.top, cut.top) << soon;
        EXPECT_LT(soon.darkest, 40) << soon;

        // Half way it has dropped more than a unit, turned so that its top
        // lies towards its twig's side of its foot, and faded.
        const Picture half = frame(falling, 0.25f);
        EXPECT_GT(half.count, 0);
        EXPECT_GT(half.top, cut.top + 40) << half;
        EXPECT_GT(half.bottom, cut.bottom + 40) << half;
        EXPECT_GT(side * ((half.topX - half.bottomX) - (cut.topX - cut.bottomX)), 4) << half;
        EXPECT_GT(half.darkest, soon.darkest + 30) << half;
        EXPECT_LT(half.darkest, 230) << half;

        // Gone well before a second and a half, and freed.
        frame(falling, 0.6f);
        EXPECT_TRUE(falling.empty());
        const Picture gone = frame(falling, 0.5f);
        EXPECT_EQ(gone.count, 0) << gone;
        expectDrawStateRestored();
    }
}

TEST_F(FallingBranchesTest, WithReducedMotionItFadesWhereItStood) {
    FallingBranches falling;
    falling.reducedMotion = true;
    falling.add(branch(1), 1);
    const Picture cut = frame(falling, 0);
    const Picture fading = frame(falling, FallingBranches::kFadeTime / 2);
    EXPECT_EQ(fading.top, cut.top) << fading;
    EXPECT_EQ(fading.bottom, cut.bottom) << fading;
    EXPECT_EQ(fading.left, cut.left) << fading;
    EXPECT_NEAR(fading.darkest, 128, 20) << fading;
    EXPECT_EQ(frame(falling, FallingBranches::kFadeTime / 2).count, 0);
    EXPECT_TRUE(falling.empty());
}

// A picture of the stems, not the stems: destroyed after the cut, or put back
// by an undo that stops their gesture's fall, nothing of them is read.
TEST_F(FallingBranchesTest, FallsOnAfterItsStemsAreGoneAndStopsWhenItsGestureIsUndone) {
    FallingBranches falling;
    falling.add(branch(1), 1);
    falling.add(branch(-1), 2);
    const Picture both = frame(falling, 0);
    for (Stem* stem : owned) {
        delete stem;
    }
    owned.clear();
    EXPECT_EQ(frame(falling, 0).count, both.count);

    falling.cancel(1);
    const Picture one = frame(falling, 0);
    EXPECT_GT(one.count, 0);
    EXPECT_LT(one.count, both.count);
    falling.cancel(2);
    EXPECT_TRUE(falling.empty());
    EXPECT_EQ(frame(falling, 0).count, 0);
}

}  // namespace
