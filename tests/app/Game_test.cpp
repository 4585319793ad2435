// The frame clock and the screen flow of one frame, in a real GL context.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "app/Game.h"
#include "app/Screen.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/PlantDrawing.h"
#include "support/GlTestContext.h"
#include "support/TestImages.h"
#include "view/Camera.h"

namespace {

// The millisecond that fakeClock() reports. gameAt() and frameAt() set it by hand, so frame times
// come out exact and don't depend on how fast the machine draws.
int32_t gFakeNow = 0;
// Counts calls of the clock, so that a test can tell one read per frame from several; creating a
// Game adds a read too.
int gClockReads = 0;

int fakeClock() {
    ++gClockReads;
    return gFakeNow;
}

// The screen, the camera, the world bounds and the clock hook are shared by the whole process, so
// SetUp() puts each into a known state before every test.
class GameFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT();
        // Must be in place before a Game is created, because its constructor already reads the
        // clock.
        gElapsedMillis = fakeClock;
        gClockReads = 0;
        gScreen = Title;
        World::instance().setBounds(32, 16, 0, -16);
        // A new camera has offsetY -5, a view centre at y = 5; the tests below use that value as
        // the sign that nothing has scrolled.
        Camera::instance() = Camera();
        Camera::instance().reshape(800, 800);
    }

    // A game whose clock starts at the given millisecond.
    static Game gameAt(int32_t start) {
        // Set before the constructor runs, which copies the clock into lastTick; the first frame
        // is measured from there.
        gFakeNow = start;
        Game game;
        // init() is not called here, so the flag is set by hand: the world advances only while it
        // is true.
        game.running = true;
        return game;
    }

    static void frameAt(Game& game, int32_t now) {
        gFakeNow = now;
        game.display();
    }
};

TEST_F(GameFrame, CreationReadsTheClock) {
    Game game = gameAt(1234);
    EXPECT_EQ(game.lastTick, 1234);
    EXPECT_EQ(gClockReads, 1);
}

TEST_F(GameFrame, FrameTimeIsTheTimeSinceTheLastFrame) {
    struct Case {
        int32_t start;
        int32_t now;
        double seconds;
    };
    // In the wrap case the clock takes 5 steps to the maximum, 1 to the minimum and 4 more, 10 ms
    // in all. A plain signed subtraction would overflow there.
    const int32_t maxInt = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {1000, 1016, 0.016},  // a normal frame
        {500, 500, 0.0},      // two frames in the same millisecond
        {maxInt - 5, std::numeric_limits<int32_t>::min() + 4, 0.010},  // counter wraps
    };
    for (const Case& c : cases) {
        Game game = gameAt(c.start);
        frameAt(game, c.now);
        EXPECT_DOUBLE_EQ(game.frameTime, c.seconds) << c.start << " -> " << c.now;
        // lastTick has to follow every frame, or the next frame would count the same time again.
        EXPECT_EQ(game.lastTick, c.now);
    }
}

TEST_F(GameFrame, ClockRunsOnEveryScreenButWorldAdvancesOnlyWhilePlaying) {
    Game game = gameAt(0);
    Camera& camera = Camera::instance();

    for (int screen : {Title, Instructions}) {
        gScreen = screen;
        // Cleared for each frame, since creating the game has already counted one read.
        gClockReads = 0;
        // Relies on Title being 0 and Instructions 1: the frames fall at 100 and 200 ms, each 0.1
        // s after the one before.
        frameAt(game, 100 * (screen + 1));
        EXPECT_EQ(gClockReads, 1);
        EXPECT_DOUBLE_EQ(game.frameTime, 0.1);
        // The first scroll would lift the view centre to y = 10.
        EXPECT_DOUBLE_EQ(camera.offsetY, -5) << "screen " << screen;
    }

    gScreen = Playing;
    gClockReads = 0;
    // The last page frame was at 200 ms, so this one lasts 50 ms. Had the pages not moved
    // lastTick, it would be 250 ms.
    frameAt(game, 250);
    EXPECT_EQ(gClockReads, 1);
    EXPECT_DOUBLE_EQ(game.frameTime, 0.05);  // since the last page frame, not since start-up
    // The offset is the negated view centre. With a half extent of 10 and the world's bottom at 0,
    // the centre cannot lie below y = 10.
    EXPECT_DOUBLE_EQ(camera.offsetY, -10);
}

TEST_F(GameFrame, WorldStandsStillWhileNotRunning) {
    Game game = gameAt(0);
    game.running = false;
    gScreen = Playing;
    frameAt(game, 100);
    EXPECT_DOUBLE_EQ(Camera::instance().offsetY, -5);
}

// A push without its pop would add a level each frame until the stack overflows, so the depth is
// compared with the one before the first frame.
TEST_F(GameFrame, MatrixStackIsAsDeepAtEveryFrameStart) {
    Game game = gameAt(0);
    GLint before = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
    int now = 0;
    for (int screen : {Title, Instructions, Playing}) {
        gScreen = screen;
        for (int i = 0; i < 5; ++i) {
            // The time runs on from screen to screen, so the clock never steps back.
            frameAt(game, now += 16);
            GLint depth = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
            ASSERT_EQ(depth, before) << "screen " << screen << ", frame " << i;
            GLint mode = 0;
            glGetIntegerv(GL_MATRIX_MODE, &mode);
            // The depth alone is not enough: with another matrix mode left current, later matrix
            // calls would change the wrong stack.
            ASSERT_EQ(mode, GL_MODELVIEW);
        }
    }
}

TEST(GameInit, SetsTheGlStateAndStartsOnTheTitlePage) {
    REQUIRE_GL_CONTEXT();
    // Starts away from the title page, so that finding Title afterwards proves init() set it.
    gScreen = Playing;
    Game game;
    game.init();

    EXPECT_EQ(gScreen, Title);
    EXPECT_TRUE(game.running);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLint value = 0;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_FLAT);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    // Each component starts different from the value expected, so a query that writes nothing
    // cannot pass.
    GLfloat clear[4] = {1, 1, 1, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);

    const World& world = World::instance();
    EXPECT_EQ(world.top, 32);
    EXPECT_EQ(world.right, 16);
    EXPECT_EQ(world.bottom, 0);
    EXPECT_EQ(world.left, -16);
}

TEST(GameInit, LoadsImagesThenSoundsInOrderAndPlantsTheRoot) {
    REQUIRE_GL_CONTEXT();
    WorkingFolder folder;  // no res/ here: every load reports its failure
    std::vector<Rgba> grey(4, Rgba{90, 90, 90, 255});
    // The one image that can be loaded comes after three that fail, which shows that a failed load
    // does not stop the rest.
    writeTga(folder.image("selector.tga"), 2, 2, grey, true, 24);

    testing::internal::CaptureStdout();
    Game game;
    game.init();
    const std::string out = testing::internal::GetCapturedStdout();

    // Comparing the output as one string fixes the order of the loads and their number as well as
    // the wording.
    EXPECT_EQ(out,
              "\nLoading texture ./res/images/background2.tga...cannot read."
              "\nLoading texture ./res/images/titlescreen.tga...cannot read."
              "\nLoading texture ./res/images/instructions.tga...cannot read."
              "\nLoading texture ./res/images/selector.tga...2x2:4"
              "\nLoading texture ./res/images/vizidevStalk_green.tga...cannot read."
              "\nLoading texture ./res/images/circle_black.tga...cannot read."
              "\nLoading sounds...done.");
    // An assertion that ends the test, because the next line takes the first root. The plant is
    // global, so init() must leave exactly one root even when another test has called it before.
    ASSERT_EQ(gPlant.roots.size(), 1u);
    const Stem& root = *gPlant.roots[0];
    EXPECT_EQ(root.x, 0.0f);
    EXPECT_EQ(root.y, 3.75f);
    EXPECT_EQ(root.depth, 0);
    EXPECT_EQ(root.parent, nullptr);
    EXPECT_GT(PlantDrawing::instance().selectorList, 0);
}

TEST(WorldBounds, ReadZeroUntilSetThenKeepArgumentOrder) {
    // An object of its own, as the shared instance may hold bounds set by other tests.
    World world;
    EXPECT_EQ(world.top, 0);
    EXPECT_EQ(world.right, 0);
    EXPECT_EQ(world.bottom, 0);
    EXPECT_EQ(world.left, 0);
    // The order is top, right, bottom, left. The four values differ, so two swapped arguments
    // would show.
    world.setBounds(32, 16, 0, -16);
    EXPECT_EQ(world.top, 32);
    EXPECT_EQ(world.right, 16);
    EXPECT_EQ(world.bottom, 0);
    EXPECT_EQ(world.left, -16);
}

}  // namespace
