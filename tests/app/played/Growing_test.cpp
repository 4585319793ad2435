// Growing and budding: a new plant grows by itself in play, and a left click
// or drag near the plant buds it.
#include <gtest/gtest.h>

#include <ostream>

#include "app/played/Played.h"

using namespace played;

namespace {

constexpr int kFrameMs = 20;

// A new root grows on the playing screen with no input at all: longer,
// thinner than its first size, budding, while the clock runs.
TEST(Growing, ThePlantGrowsByItselfOnThePlayingScreen) {
    GameProcess game;
    START_GAME(game);
    const Json first = game.step(1);
    const Json playing = game.startPlaying();
    ASSERT_EQ(playing["screen"].string(), "playing");
    EXPECT_EQ(playing["plant"]["root"]["x"].number(), 0) << "the root does not stand at (0, 3.75)";
    EXPECT_FLOAT_EQ(playing["plant"]["root"]["y"].number(), 3.75)
        << "the root does not stand at (0, 3.75)";

    const Json grown = game.step(150, kFrameMs);
    EXPECT_EQ(grown["clock"]["ms"].number() - playing["clock"]["ms"].number(), 150 * kFrameMs)
        << "the game's clock did not run with the steps";
    const Json& plant = grown["plant"];
    EXPECT_GT(plant["root"]["length"].number(), playing["plant"]["root"]["length"].number())
        << "the root did not grow";
    EXPECT_GE(plant["bounds"]["top"].number() - plant["root"]["y"].number(), 0.5)
        << "the plant is not half a unit tall after " << 150 * kFrameMs << " ms of play";
    EXPECT_GT(plant["root"]["width"].number(), 0);
    EXPECT_LT(plant["root"]["width"].number(), first["plant"]["root"]["width"].number())
        << "the root kept its first size, " << first["plant"]["root"]["width"].number()
        << " wide: it was drawn without growing";
    EXPECT_GT(plant["stems"].integer(), 1) << "the plant did not bud by itself";
    EXPECT_EQ(plant["changes"].integer(), 0) << "the player changed the plant without input";
}

struct Budding {
    const char* name;
    bool drag;      // a drag from the tip upwards, else a click on it
    bool zoomedIn;  // s until the half extent is 3, scrolled down to the root
};
void PrintTo(const Budding& way, std::ostream* out) {
    *out << way.name;
}

class LeftButton : public ::testing::TestWithParam<Budding> {};

// On the lone root, which never buds by itself, whatever grows grew from the
// player's click or drag.
TEST_P(LeftButton, NearThePlantAddsStems) {
    const Budding way = GetParam();
    GameProcess game;
    START_GAME(game);
    Json now = playGarden(game, "root");
    if (way.zoomedIn) {
        now = zoomUntil(game, 's', 3);
        ASSERT_LE(now["camera"]["halfExtent"].number(), 3) << "s did not zoom in";
        now = scrollToEdge(game, Side::Bottom);
        ASSERT_TRUE(meetsWorldEdge(now, Side::Bottom))
            << "the view did not scroll down to the root";
    }
    const Json before = game.step(1);
    ASSERT_EQ(before["plant"]["stems"].integer(), 1);
    const Pixel tip = pixelOf(before, before["plant"]["root"]["x"].number(),
                              before["plant"]["bounds"]["top"].number());
    game.move(tip.x, tip.y);
    game.press(kLeft, tip.x, tip.y);
    if (way.drag) {
        for (int i = 1; i <= 10; ++i) {
            game.drag(tip.x + i % 2, tip.y - 2 * i);
            game.step(1, kFrameMs);
        }
    }
    game.release(kLeft, tip.x, tip.y);
    const Json after = game.step(30, kFrameMs);
    EXPECT_GT(after["plant"]["stems"].integer(), 1)
        << "the left " << (way.drag ? "drag" : "click") << " near the plant added no stems";
    EXPECT_GT(after["plant"]["height"].integer(), 1) << "no stem grew above the root";
    EXPECT_GT(after["plant"]["changes"].integer(), 0) << "the bud is not counted as the player's";
}

INSTANTIATE_TEST_SUITE_P(Growing, LeftButton,
                         ::testing::Values(Budding{"ClickAtTheStartView", false, false},
                                           Budding{"DragAtTheStartView", true, false},
                                           Budding{"ClickZoomedIn", false, true},
                                           Budding{"DragZoomedIn", true, true}),
                         [](const ::testing::TestParamInfo<Budding>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
