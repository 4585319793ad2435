// Gardens kept between games: continued with c as they were, and a click on
// the title page beginning a new one beside them.
#include <gtest/gtest.h>

#include <csignal>

#include "app/played/Played.h"
#include "support/GameWindow.h"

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
        const std::string path = game.gardenFolder() + "/" + name;
        std::string problem;
        const int stems = loadedStems(path, problem);
        EXPECT_GT(stems, 0) << name << " does not load: " << problem;
        if (path != kept) {
            EXPECT_EQ(stems, 1) << "the new garden " << name << " is not the root alone";
        }
    }
}

// A garden continued with c grows on: a left drag buds it, and closing the
// window saves it into its own file again, the only file in the folder.
TEST(Gardens, AContinuedGardenGrowsOnUnderALeftDragAndIsSavedInItsOwnFile) {
    GameProcess game;
    START_GAME(game);
    Json now = playGarden(game, "root");
    ASSERT_EQ(now["plant"]["stems"].integer(), 1);
    const Pixel tip =
        pixelOf(now, now["plant"]["root"]["x"].number(), now["plant"]["bounds"]["top"].number());
    game.move(tip.x, tip.y);
    game.press(kLeft, tip.x, tip.y);
    for (int i = 1; i <= 12; ++i) {
        game.drag(tip.x + (i % 3) * 2, tip.y - 3 * i);
        game.step(2);
    }
    game.release(kLeft, tip.x, tip.y - 36);
    const Json grown = game.step(30);
    ASSERT_GT(grown["plant"]["stems"].integer(), 1) << "the continued garden did not bud";

    GameWindow window;
    ASSERT_TRUE(window.find(game.display(), "The Vizidev")) << window.problem;
    window.close();
    EXPECT_EQ(game.waitForExit(kPromptly), 0) << "closing the window did not end the game";
    EXPECT_EQ(filesIn(game.gardenFolder()), std::vector<std::string>{"2026-01-01T00-00-00Z.garden"})
        << "the continued garden was not saved into its own file alone";
    const std::string path = game.gardenFolder() + "/2026-01-01T00-00-00Z.garden";
    std::string problem;
    EXPECT_EQ(loadedStems(path, problem), grown["plant"]["stems"].integer())
        << "the saved garden does not load as it grew: " << problem;
    EXPECT_EQ(gardenChecksum(path), grown["plant"]["checksum"].string())
        << "the saved garden is not the plant as the game ended";
}

// A garden done growing, in the gardens folder under the home folder (no
// XDG_DATA_HOME), played with c in two games one after the other: the
// second shows the plant pixel for pixel as the first did when it ended.
TEST(Gardens, AGardenDoneGrowingContinuedShowsAsItDidWhenTheGameEnded) {
    const std::string home = GameProcess::caseFolder() + "/home";
    const std::string folder = home + "/.local/share/vizidev/gardens";
    fs::create_directories(folder);
    const std::string path = folder + "/2026-01-01T00-00-00Z.garden";
    fs::copy_file(fixture("settled"), path);
    GameProcess::Options options;
    options.environment = {"XDG_DATA_HOME=", "HOME=" + home};

    GameProcess first;
    START_GAME_WITH(first, options);
    first.step(1);
    first.key('c');
    first.key(kEnter);
    const Json ended = first.step(30);
    ASSERT_EQ(ended["screen"].string(), "playing");
    ASSERT_EQ(ended["plant"]["stems"].integer(), gardenStems(fixture("settled")))
        << "c did not continue the garden under the home folder";
    const Picture before = first.shot("first-game");
    EXPECT_EQ(first.stop(SIGTERM, kPromptly), 128 + SIGTERM);
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"2026-01-01T00-00-00Z.garden"})
        << "the garden was not saved into its own file alone";
    EXPECT_EQ(gardenChecksum(path), ended["plant"]["checksum"].string())
        << "the garden saved is not the plant as the first game ended";
    const std::string firstConsole = first.console();

    GameProcess second;
    START_GAME_WITH(second, options);
    second.step(1);
    second.key('c');
    const Json continued = second.state();
    EXPECT_EQ(continued["screen"].string(), "instructions") << "c did not continue the garden";
    EXPECT_EQ(continued["plant"]["checksum"].string(), ended["plant"]["checksum"].string())
        << "the continued plant is not the plant as the first game ended";
    second.key(kEnter);
    // A frame of no time: the view settles where play starts, the plant stands.
    const Json shown = second.step(1, 0);
    EXPECT_EQ(shown["camera"].dump(), ended["camera"].dump());
    const PixelBox apart = differences(second.shot("second-game"), before);
    EXPECT_EQ(apart.count, 0) << "the continued garden does not show as it did: " << apart
                              << " differ";
    for (const std::string& console : {firstConsole, second.console()}) {
        EXPECT_EQ(console.find("Cannot"), std::string::npos) << console;
    }
    EXPECT_EQ(second.stop(SIGTERM, kPromptly), 128 + SIGTERM);
}
