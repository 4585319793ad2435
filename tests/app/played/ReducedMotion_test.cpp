// --reduced-motion: the edge bands do not scroll the view, and a cut branch
// fades where it stood in its shorter time instead of falling.
#include <gtest/gtest.h>

#include "app/played/Played.h"
#include "render/FallingBranches.h"

using namespace played;

namespace {

constexpr int kFrameMs = 20;

GameProcess::Options reducedMotion() {
    GameProcess::Options options;
    options.arguments = {"--reduced-motion"};
    return options;
}

class StillEdgeBand : public ::testing::TestWithParam<Side> {};

// Return and Space turn the pages; in play the pointer rests in the band
// for a second and the view stays where it was.
TEST_P(StillEdgeBand, ThePointerRestingInItDoesNotScrollTheView) {
    const Side side = GetParam();
    GameProcess game;
    START_GAME_WITH(game, reducedMotion());
    game.step(1);
    game.key(kEnter);
    EXPECT_EQ(game.step(1)["screen"].string(), "instructions") << "Return did not turn the page";
    game.key(kSpace);
    Json now = game.step(1);
    ASSERT_EQ(now["screen"].string(), "playing") << "Space did not start play";
    ASSERT_TRUE(now["reducedMotion"].boolean());
    // Zoomed in so that the view could scroll every way.
    for (int i = 0; i < 20 && now["camera"]["bottom"].number() < kWorld.bottom + 1; ++i) {
        game.key('s');
        now = game.step(1);
    }
    ASSERT_GE(now["camera"]["bottom"].number(), kWorld.bottom + 1) << "s did not zoom in";

    const Pixel band = inEdgeBand(side);
    game.move(band.x, band.y);
    const Json rested = game.step(1000 / kFrameMs, kFrameMs);
    EXPECT_EQ(rested["camera"]["x"].number(), now["camera"]["x"].number())
        << "the view scrolled with the pointer in the " << side << " edge band";
    EXPECT_EQ(rested["camera"]["y"].number(), now["camera"]["y"].number())
        << "the view scrolled with the pointer in the " << side << " edge band";
    EXPECT_EQ(rested["camera"]["scrollX"].number(), 0);
    EXPECT_EQ(rested["camera"]["scrollY"].number(), 0);
}

INSTANTIATE_TEST_SUITE_P(ReducedMotion, StillEdgeBand,
                         ::testing::Values(Side::Left, Side::Right, Side::Top, Side::Bottom),
                         [](const ::testing::TestParamInfo<Side>& info) {
                             std::string name = sideName(info.param);
                             name[0] = static_cast<char>(name[0] - 'a' + 'A');
                             return name;
                         });

TEST(ReducedMotion, ACutBranchFadesAwayWithinTheFadesShorterTime) {
    GameProcess game;
    START_GAME_WITH(game, reducedMotion());
    const Json before = playGarden(game, "young");
    ASSERT_GT(before["plant"]["stems"].integer(), 1);
    const Pixel at = cutFromRootBase(game, before);
    game.release(kRight, at.x, at.y - 2);
    const int fadeFrames = static_cast<int>(FallingBranches::kFadeTime * 1000 / kFrameMs);
    Json cut = game.step(1, kFrameMs);
    ASSERT_EQ(cut["plant"]["stems"].integer(), 1) << "the right drag did not cut";
    EXPECT_GE(cut["falling"]["pieces"].integer(), 1) << "the cut branch is not shown fading";
    cut = game.step(fadeFrames - 3, kFrameMs);
    EXPECT_GE(cut["falling"]["pieces"].integer(), 1)
        << "the cut branch was gone before the fade's time";
    cut = game.step(4, kFrameMs);
    EXPECT_EQ(cut["falling"]["pieces"].integer(), 0)
        << "the cut branch had not faded away after the fade's time, " << FallingBranches::kFadeTime
        << " s";
}

}  // namespace
