// The selector ring: plain movement rings the tip of the nearest stem, a
// drag with the left or right button shows none, the middle button's drag
// rings as plain movement does, and wheel steps and keys the game does not
// use change nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "app/played/Played.h"

using namespace played;

namespace {

class PlainMovement : public ::testing::TestWithParam<bool> {};

// The lone root of the fixture is the nearest stem wherever the pointer is:
// the ring sits on its tip, twice its width across, and is all that the
// movement changes on screen.
TEST_P(PlainMovement, RingsTheTipOfTheNearestStemAndChangesNothingElse) {
    const bool zoomedIn = GetParam();
    GameProcess game;
    START_GAME(game);
    Json now = playGarden(game, "root");
    if (zoomedIn) {
        now = zoomUntil(game, 's', 3);
        ASSERT_LE(now["camera"]["halfExtent"].number(), 3) << "s did not zoom in";
        now = scrollToEdge(game, Side::Bottom);
        ASSERT_TRUE(meetsWorldEdge(now, Side::Bottom))
            << "the view did not scroll down to the root";
    }
    // A right drag hides the ring: the picture without it.
    const Pixel base = aboveRootBase(now);
    game.move(base.x, base.y);
    game.press(kRight, base.x, base.y);
    game.drag(base.x + 1, base.y);
    now = game.step(1);
    ASSERT_EQ(now["ring"]["by"].string(), "none") << "a ring shows during the right drag";
    const Picture bare = game.shot("no-ring");
    game.release(kRight, base.x + 1, base.y);

    const Json& plant = now["plant"];
    const Pixel tip = pixelOf(now, plant["root"]["x"].number(), plant["bounds"]["top"].number());
    game.move(tip.x + 30, tip.y - 30);
    now = game.step(1);
    EXPECT_EQ(now["ring"]["by"].string(), "pointer") << "plain movement shows no ring";
    EXPECT_EQ(now["ring"]["stem"].integer(), 0) << "the ring is not on the nearest stem";
    EXPECT_EQ(now["ring"]["x"].number(), now["plant"]["bounds"]["right"].number())
        << "the ring is not at the root's tip";
    EXPECT_EQ(now["ring"]["y"].number(), now["plant"]["bounds"]["top"].number())
        << "the ring is not at the root's tip";

    const Picture ringed = game.shot("ring");
    const PixelBox ring = differences(bare, ringed);
    const Pixel at = pixelOf(now, now["ring"]["x"].number(), now["ring"]["y"].number());
    const double across = 2 * now["plant"]["root"]["width"].number() * pixelsPerUnit(now);
    ASSERT_GT(ring.count, 0) << "the ring does not show on screen";
    EXPECT_LE(std::abs((ring.left + ring.right + 1) / 2 - at.x), 4)
        << "the ring on screen, " << ring << ", is not centred on the tip at (" << at.x << ", "
        << at.y << ")";
    EXPECT_LE(std::abs((ring.top + ring.bottom + 1) / 2 - at.y), 4)
        << "the ring on screen, " << ring << ", is not centred on the tip at (" << at.x << ", "
        << at.y << ")";
    EXPECT_LE(ring.right - ring.left + 1, across + 4)
        << "more than a ring twice the root's width (" << across << " pixels) changed: " << ring;
    EXPECT_GE(ring.right - ring.left + 1, 0.4 * across)
        << "the ring is not twice the root's width (" << across << " pixels) across: " << ring;
}

INSTANTIATE_TEST_SUITE_P(Ring, PlainMovement, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ZoomedIn" : "AtTheStartView");
                         });

class DragWith : public ::testing::TestWithParam<int> {};

// A drag with the left button (budding) or the right (cutting) shows no
// ring from its first movement to its release; plain movement after it
// shows the ring again.
TEST_P(DragWith, TheButtonShowsNoRingAndPlainMovementAfterItShowsTheRingAgain) {
    const int button = GetParam();
    GameProcess game;
    START_GAME(game);
    Json now = playGarden(game, "root");
    const Pixel tip =
        pixelOf(now, now["plant"]["root"]["x"].number(), now["plant"]["bounds"]["top"].number());
    game.move(tip.x, tip.y);
    ASSERT_EQ(game.step(1)["ring"]["by"].string(), "pointer") << "plain movement shows no ring";
    game.press(button, tip.x, tip.y);
    for (int i = 1; i <= 5; ++i) {
        game.drag(tip.x + i % 2, tip.y - i);
        now = game.step(1);
        EXPECT_EQ(now["ring"]["by"].string(), "none")
            << "a ring shows during the drag, " << i << " moves into it";
    }
    game.release(button, tip.x + 1, tip.y - 5);
    EXPECT_EQ(game.step(1)["ring"]["by"].string(), "none")
        << "a ring shows after the drag, before any plain movement";
    game.move(tip.x, tip.y);
    now = game.step(1);
    EXPECT_EQ(now["ring"]["by"].string(), "pointer")
        << "plain movement after the drag does not show the ring again";
    EXPECT_GE(now["ring"]["stem"].integer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ring, DragWith, ::testing::Values(kLeft, kRight),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kLeft ? "Left" : "Right");
                         });

// Pressed where the ring shows, moved a pixel and back: the ring stays on
// the nearest stem, and the view pans with the pointer and back exactly.
TEST(Ring, AMiddleDragMarksTheNearestStemAndItsPanComesBackExactly) {
    GameProcess game;
    START_GAME(game);
    Json now = playGarden(game, "root");
    const Pixel tip =
        pixelOf(now, now["plant"]["root"]["x"].number(), now["plant"]["bounds"]["top"].number());
    game.move(tip.x, tip.y);
    const Json before = game.step(1);
    ASSERT_EQ(before["ring"]["stem"].integer(), 0);
    game.press(kMiddle, tip.x, tip.y);
    game.drag(tip.x + 1, tip.y);
    now = game.step(1);
    EXPECT_EQ(now["ring"]["by"].string(), "pointer") << "the middle button's drag shows no ring";
    EXPECT_EQ(now["ring"]["stem"].integer(), 0) << "the middle button's drag rings another stem";
    EXPECT_NE(now["camera"]["x"].number(), before["camera"]["x"].number())
        << "the middle button's drag did not pan the view";
    game.drag(tip.x, tip.y);
    now = game.step(1);
    game.release(kMiddle, tip.x, tip.y);
    EXPECT_EQ(now["ring"]["stem"].integer(), 0) << "the middle button's drag rings another stem";
    EXPECT_EQ(now["camera"]["x"].number(), before["camera"]["x"].number())
        << "the view did not come back with the pointer";
    EXPECT_EQ(now["camera"]["y"].number(), before["camera"]["y"].number())
        << "the view did not come back with the pointer";
}

// After a cut, the wheel's steps and the keys with no use in play (W and S
// with Shift, a, F5, Escape, Space) change nothing in the game; the plain
// movement after them changes only the ring and the pointer.
TEST(Ring, AfterACutWheelStepsAndKeysTheGameDoesNotUseChangeNothing) {
    GameProcess game;
    START_GAME(game);
    const Json grown = playGarden(game, "young");
    const Pixel at = cutFromRootBase(game, grown);
    game.release(kRight, at.x, at.y - 2);
    const Json before = game.step(60);
    ASSERT_EQ(before["plant"]["stems"].integer(), 1) << "the cut did not leave the root alone";

    const auto unchanged = [&before](const Json& now, const char* what) {
        for (const char* member :
             {"screen", "window", "camera", "pointer", "plant", "ring", "falling", "undo",
              "cutting", "muted", "reducedMotion", "photoRequested", "notice", "garden"}) {
            EXPECT_EQ(now[member].dump(), before[member].dump())
                << what << " changed the game's " << member;
        }
    };
    for (int button : {kWheelUp, kWheelDown, kWheelUp}) {
        game.press(button, 400, 600);
        game.release(button, 400, 600);
    }
    unchanged(game.state(), "a wheel step");
    EXPECT_EQ(game.state()["wheelSteps"].integer(), before["wheelSteps"].integer() + 3)
        << "the wheel's steps did not reach the game";
    for (int key : {int{'W'}, int{'S'}, int{'a'}, kEscape, kSpace}) {
        game.key(key);
    }
    game.special(kKeyF5);
    unchanged(game.state(), "a key the game does not use");
    EXPECT_EQ(game.state()["keyPresses"].integer(), before["keyPresses"].integer() + 6)
        << "the keys did not reach the game";

    // Frames on: nothing the inputs left behind shows later either.
    const Json later = game.step(10);
    for (const char* member : {"screen", "camera", "ring", "falling", "undo", "muted", "notice"}) {
        EXPECT_EQ(later[member].dump(), before[member].dump())
            << "the game's " << member << " changed in the frames after the inputs";
    }
    EXPECT_EQ(later["plant"]["stems"].integer(), 1);

    game.move(400, 600);
    const Json moved = game.state();
    EXPECT_EQ(moved["ring"]["by"].string(), "pointer") << "plain movement shows no ring";
    for (const char* member : {"screen", "camera", "falling", "undo", "muted", "notice"}) {
        EXPECT_EQ(moved[member].dump(), later[member].dump())
            << "plain movement changed the game's " << member;
    }
}

}  // namespace
