// Gardens kept between games: continued with c as they were, and a click on
// the title page beginning a new one beside them.
#include <gtest/gtest.h>

#include <csignal>

#include "app/played/Played.h"

using namespace played;

TEST(Gardens, CContinuesTheLastGardenExactlyAsItWasSaved) {
    GameProcess game;
    START_GAME(game);
    const std::string kept = keepGarden(game, "settled");
    game.step(1);
    game.key('c');
    const Json continued = game.step(1);
    EXPECT_EQ(continued["screen"].string(), "instructions") << "c did not continue the garden";
    EXPECT_EQ(continued["plant"]["stems"].integer(), gardenStems(kept));
    EXPECT_EQ(continued["plant"]["checksum"].string(), gardenChecksum(kept))
        << "the continued plant is not the saved garden, stem for stem";
    EXPECT_EQ(continued["garden"]["file"].string(), "2026-01-01T00-00-00Z.garden");
}

// A click on the title page begins a new plant even with a garden kept: the
// root alone, in the view that every new game starts with, saved beside the
// kept garden, which is left as it was.
TEST(Gardens, AClickOnTheTitlePageBeginsANewRootBesideTheKeptGarden) {
    GameProcess game;
    START_GAME(game);
    const std::string kept = keepGarden(game, "settled");
    const std::vector<uint8_t> keptBytes = fileBytes(kept);
    const Json playing = game.startPlaying();
    ASSERT_EQ(playing["screen"].string(), "playing");
    EXPECT_EQ(playing["plant"]["stems"].integer(), 1) << "a new garden does not begin as one root";
    EXPECT_EQ(playing["plant"]["root"]["x"].number(), 0);
    EXPECT_FLOAT_EQ(playing["plant"]["root"]["y"].number(), 3.75);
    EXPECT_EQ(playing["camera"]["x"].number(), 0) << "a new garden's view is not the start's";
    EXPECT_DOUBLE_EQ(playing["camera"]["y"].number(), 10);
    EXPECT_NEAR(playing["camera"]["halfExtent"].number(), 10, 1e-9);
    EXPECT_NE(playing["garden"]["file"].string(), "2026-01-01T00-00-00Z.garden");

    EXPECT_EQ(game.stop(SIGINT), 130);
    const std::vector<std::string> names = filesIn(game.gardenFolder());
    ASSERT_EQ(names.size(), 2u) << "SIGINT did not save the new garden beside the kept one";
    EXPECT_EQ(fileBytes(kept), keptBytes) << "the kept garden's file changed";
    for (const std::string& name : names) {
        if (game.gardenFolder() + "/" + name != kept) {
            EXPECT_EQ(gardenStems(game.gardenFolder() + "/" + name), 1) << name;
        }
    }
}
