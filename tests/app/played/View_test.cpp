// The view: the pointer resting in an edge band scrolls it until the
// world's edge meets the window's, w and s zoom out and in, and the middle
// button's drag pans it; it never shows anything beyond the world. The game
// runs on a plain backdrop with a frame along the world's edges, so that a
// shot shows where they are.
#include <gtest/gtest.h>

#include <ostream>

#include "app/played/Played.h"

using namespace played;

namespace {

// The game on the plain backdrop, continuing the lone root.
Json playOnPlainBackdrop(GameProcess& game) {
    const std::string folder = resCopy("play");
    writePlainBackdrop(folder);
    GameProcess::Options options;
    options.folder = folder;
    if (!game.start(options)) {
        ADD_FAILURE() << game.problem;
        return Json();
    }
    return playGarden(game, "root");
}

// The world's edge on side meets the window's in the picture: the frame
// begins at the window's edge, after at most the rim that the texture's
// clamping darkens (half a texel), and is as wide as the frame is.
void expectWorldsEdgeAtWindowsEdge(const Picture& picture, const Json& state, Side side) {
    const double texel = 32.0 / kBackdropSize * pixelsPerUnit(state);
    const double rim = texel / 2 + 1;
    const double frame = kFrameUnits * pixelsPerUnit(state);
    const EdgeBands seen = edgeBands(picture, side, kFrame);
    const std::string what =
        std::string("at the window's ") + sideName(side) + " edge, " + std::to_string(seen.black) +
        " lines of black, the frame from line " + std::to_string(seen.frameStart) + ", " +
        std::to_string(seen.frameWidth) + " wide (expected about " + std::to_string(frame) + ")";
    EXPECT_LE(seen.black, rim) << "the view shows beyond the world: " << what;
    EXPECT_GE(seen.frameStart, 0) << "the world's edge is not at the window's: " << what;
    EXPECT_LE(seen.frameStart, rim) << "the world's edge is not at the window's: " << what;
    EXPECT_GE(seen.frameWidth, frame - texel - 3)
        << "the world's edge is not at the window's: " << what;
    EXPECT_LE(seen.frameWidth, frame + 2) << "the world's edge is not at the window's: " << what;
}

class EdgeBand : public ::testing::TestWithParam<Side> {};

TEST_P(EdgeBand, ScrollsTheViewThatWayUntilTheWorldsEdgeMeetsTheWindowsAndNoFurther) {
    const Side side = GetParam();
    GameProcess game;
    Json now = playOnPlainBackdrop(game);
    ASSERT_FALSE(now.isNull());
    // Zoomed in until the view has room to scroll every way, the world's
    // bottom too, where every garden's view starts.
    for (int i = 0; i < 20 && now["camera"]["bottom"].number() < kWorld.bottom + 1; ++i) {
        game.key('s');
        now = game.step(1);
    }
    ASSERT_GE(now["camera"]["bottom"].number(), kWorld.bottom + 1) << "s did not zoom in";
    ASSERT_FALSE(meetsWorldEdge(now, side));

    const Pixel band = inEdgeBand(side);
    game.move(band.x, band.y);
    int frames = 0;
    for (; frames < 500 && !meetsWorldEdge(now, side); ++frames) {
        const double was = viewEdge(now, side);
        now = game.step(1);
        ASSERT_TRUE(insideWorld(now))
            << "the view went past the world's edge: " << now["camera"].dump();
        ASSERT_NE(viewEdge(now, side), was)
            << "the view does not scroll " << sideName(side) << " with the pointer in the band";
    }
    ASSERT_TRUE(meetsWorldEdge(now, side))
        << "the view did not reach the world's " << sideName(side) << " edge in " << frames
        << " frames: " << now["camera"].dump();
    for (int i = 0; i < 20; ++i) {
        now = game.step(1);
        ASSERT_TRUE(meetsWorldEdge(now, side) && insideWorld(now))
            << "the view did not stay at the world's edge: " << now["camera"].dump();
    }
    expectWorldsEdgeAtWindowsEdge(game.shot(std::string("at-") + sideName(side)), now, side);

    game.move(400, 400);
    const Json resting = game.step(1);
    EXPECT_EQ(resting["camera"]["scrollX"].number(), 0) << "the pointer in the middle scrolls";
    EXPECT_EQ(resting["camera"]["scrollY"].number(), 0) << "the pointer in the middle scrolls";
    EXPECT_EQ(game.step(10)["camera"].dump(), resting["camera"].dump())
        << "the view moved on with the pointer back in the middle of the window";
}

INSTANTIATE_TEST_SUITE_P(View, EdgeBand,
                         ::testing::Values(Side::Left, Side::Right, Side::Top, Side::Bottom),
                         [](const ::testing::TestParamInfo<Side>& info) {
                             std::string name = sideName(info.param);
                             name[0] = static_cast<char>(name[0] - 'a' + 'A');
                             return name;
                         });

// Each w shows more of the world, the view held inside it, until the whole
// world fits the window edge to edge.
TEST(View, WZoomsOutUntilTheWholeWorldFitsTheWindow) {
    GameProcess game;
    Json now = playOnPlainBackdrop(game);
    ASSERT_FALSE(now.isNull());
    const double atStart = now["camera"]["halfExtent"].number();
    int presses = 0;
    for (; presses < 60; ++presses) {
        const double before = now["camera"]["halfExtent"].number();
        game.key('w');
        now = game.step(1);
        ASSERT_TRUE(insideWorld(now))
            << "zoomed out, the view shows beyond the world: " << now["camera"].dump();
        if (now["camera"]["halfExtent"].number() == before) {
            break;
        }
        ASSERT_GT(now["camera"]["halfExtent"].number(), before) << "w did not zoom out";
    }
    ASSERT_GT(presses, 0) << "w did not zoom out from the start";
    EXPECT_GT(now["camera"]["halfExtent"].number(), atStart);
    for (Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
        EXPECT_TRUE(meetsWorldEdge(now, side))
            << "fully zoomed out, the view does not reach the world's " << sideName(side)
            << " edge: " << now["camera"].dump();
    }
    const Picture whole = game.shot("whole-world");
    for (Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom}) {
        expectWorldsEdgeAtWindowsEdge(whole, now, side);
    }
}

// Each s shows less of the world, so the plant larger, until it stops; the
// view stays inside the world.
TEST(View, SZoomsInUntilItStopsTheViewHeldInsideTheWorld) {
    GameProcess game;
    START_GAME(game);
    Json now = playGarden(game, "root");
    int presses = 0;
    for (; presses < 60; ++presses) {
        const double before = now["camera"]["halfExtent"].number();
        game.key('s');
        now = game.step(1);
        ASSERT_TRUE(insideWorld(now))
            << "zoomed in, the view shows beyond the world: " << now["camera"].dump();
        if (now["camera"]["halfExtent"].number() == before) {
            break;
        }
        ASSERT_LT(now["camera"]["halfExtent"].number(), before) << "s did not zoom in";
    }
    EXPECT_GT(presses, 1) << "s did not zoom in from the start";
    EXPECT_LT(presses, 60) << "s zooms in without end";
    EXPECT_GT(now["camera"]["halfExtent"].number(), 0);
}

// Dragged 120 pixels to the right, the world under the pointer follows it:
// the view's centre moves 120 pixels' worth to the left.
TEST(View, ADragWithTheMiddleButtonMovesTheViewWithThePointer) {
    GameProcess game;
    START_GAME(game);
    const Json before = playGarden(game, "root");
    const double unitsPerPixel = 1 / pixelsPerUnit(before);
    game.move(300, 400);
    game.press(kMiddle, 300, 400);
    game.drag(360, 400);
    game.drag(420, 400);
    const Json after = game.step(1);
    game.release(kMiddle, 420, 400);
    EXPECT_NEAR(after["camera"]["x"].number(), before["camera"]["x"].number() - 120 * unitsPerPixel,
                1e-4)
        << "the view did not move with the pointer";
    EXPECT_NEAR(after["camera"]["y"].number(), before["camera"]["y"].number(), 1e-9)
        << "a sideways drag moved the view up or down";
}

// Drag after drag to the right, between the edge bands: the view stops with
// the world's left edge at the window's and goes no further.
TEST(View, DraggedOnWithTheMiddleButtonTheViewStopsAtTheWorldsLeftEdge) {
    GameProcess game;
    START_GAME(game);
    Json now = playGarden(game, "root");
    int drags = 0;
    for (; drags < 20 && !meetsWorldEdge(now, Side::Left); ++drags) {
        game.move(200, 400);
        game.press(kMiddle, 200, 400);
        game.drag(400, 400);
        game.drag(600, 400);
        game.release(kMiddle, 600, 400);
        now = game.step(1);
        ASSERT_TRUE(insideWorld(now))
            << "the drag took the view past the world's edge: " << now["camera"].dump();
    }
    ASSERT_TRUE(meetsWorldEdge(now, Side::Left))
        << "the view did not reach the world's left edge: " << now["camera"].dump();
    game.press(kMiddle, 200, 400);
    game.drag(600, 400);
    game.release(kMiddle, 600, 400);
    now = game.step(1);
    EXPECT_TRUE(meetsWorldEdge(now, Side::Left) && insideWorld(now))
        << "dragged on, the view left the world's left edge: " << now["camera"].dump();
}

}  // namespace
