// A cut and its undo in the running game, frame by frame on real pixels: the
// cut branch falls away and is gone, and u puts it back on the plant.
#include <GL/gl.h>
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "app/InputController.h"
#include "app/Screen.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "render/FallingBranches.h"
#include "render/WorldImages.h"
#include "support/GlTestContext.h"
#include "support/StemTree.h"
#include "support/TestImages.h"
#include "view/Camera.h"

namespace {

int32_t gNow = 0;  // ms

int fakeClock() {
    return gNow;
}

// Once play has begun the view is centred on (0, 10), half extent 10: 40
// pixels a unit.
int row(double y) {
    return static_cast<int>(400 - (y - 10) * 40);
}

// Dark pixels of the window in rows [top, bottom), the backdrop being white.
int darkIn(int top, int bottom) {
    std::vector<unsigned char> pixels(800 * 800 * 4);
    glReadPixels(0, 0, 800, 800, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < 800; ++x) {
            if (pixels[static_cast<size_t>((799 - y) * 800 + x) * 4] < 128) {
                ++count;
            }
        }
    }
    return count;
}

class GameCutAndUndo : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT();
        resetGameView();
        gElapsedMillis = fakeClock;
        gNow = 0;
        InputController::instance() = InputController();
        FallingBranches::instance() = FallingBranches();
        WorldImages::instance().loadImages();  // none there: a white backdrop
        gScreen = Playing;
        clearPlant(gPlant);
        // A root standing from y = 4 to 6, its tip at 5.6, and a branch of
        // three stems 2.5 long above it: from y = 5.6 to about 11.6.
        root = makeStem(nullptr, 0, 4, 90, 2);
        gPlant.addRoot(root);
        Stem* stem = root;
        for (int i = 0; i < 3; ++i) {
            stem = makeChild(stem, 90, 2.5f);
        }
        makeChild(stem, 45, 1.5f);
        game.running = true;
        frames(40);
    }
    void TearDown() override { clearPlant(gPlant); }

    // Frames of 20 ms through the game's own frame, for the given time.
    void frames(int milliseconds) {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 20) {
            gNow += 20;
            game.display();
        }
    }

    // Plant pixels above the root's stalk, and below its base.
    static int aboveRoot() { return darkIn(0, row(6.2)); }
    static int belowRoot() { return darkIn(row(3.9), 800); }

    // A right drag at the root's tip, as the mouse makes one.
    static void cutAtTheRoot() {
        onPassiveMotion(400, row(5.6));
        onMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 400, row(5.6));
        onMotion(401, row(5.6));
        onMouse(GLUT_RIGHT_BUTTON, GLUT_UP, 401, row(5.6));
    }

    Game game;
    Stem* root = nullptr;
    WorkingFolder folder;
};

TEST_F(GameCutAndUndo, TheCutBranchFallsAwayAndUBringsItBack) {
    const int standing = aboveRoot();
    ASSERT_GT(standing, 1000);
    EXPECT_EQ(belowRoot(), 0);

    cutAtTheRoot();
    ASSERT_TRUE(root->children.empty());
    // Shortly after the cut the branch is on screen, falling: half a second
    // on, it reaches below the root's base, where nothing of the plant is.
    frames(100);
    EXPECT_GT(aboveRoot(), standing / 2);
    frames(400);
    EXPECT_GT(belowRoot(), 0);
    // A second and a half after the cut, the root stands alone.
    frames(1000);
    EXPECT_EQ(aboveRoot(), 0);
    EXPECT_EQ(belowRoot(), 0);
    EXPECT_TRUE(FallingBranches::instance().empty());

    onKeyboard('u', 0, 0);
    frames(20);
    EXPECT_NEAR(aboveRoot(), standing, standing / 10);
    EXPECT_EQ(belowRoot(), 0);
}

// Undone while it falls, the branch is back on the plant at once, and no
// copy of it falls on.
TEST_F(GameCutAndUndo, UndoneWhileItFallsTheBranchStopsFalling) {
    const int standing = aboveRoot();
    cutAtTheRoot();
    frames(300);
    onKeyboard(26, 0, 0);  // Ctrl+Z
    EXPECT_TRUE(FallingBranches::instance().empty());
    frames(20);
    EXPECT_NEAR(aboveRoot(), standing, standing / 10);
    EXPECT_EQ(belowRoot(), 0);
}

// By keys alone: Home rings the root, Delete cuts above it and the branch
// falls away; u brings it back.
TEST_F(GameCutAndUndo, HomeAndDeleteCutAtTheRootAndUBringsItBack) {
    const int standing = aboveRoot();
    onSpecial(GLUT_KEY_HOME, 0, 0);
    onSpecialUp(GLUT_KEY_HOME, 0, 0);
    onKeyboard(127, 0, 0);
    onKeyboardUp(127, 0, 0);
    ASSERT_TRUE(root->children.empty());
    frames(500);
    EXPECT_GT(belowRoot(), 0) << "the branch does not fall";
    frames(1000);
    EXPECT_EQ(aboveRoot(), 0);
    onKeyboard('u', 0, 0);
    onKeyboardUp('u', 0, 0);
    frames(20);
    EXPECT_NEAR(aboveRoot(), standing, standing / 10);
}

}  // namespace
