// Start-up and the window: the game without a display, its console lines,
// its window's title, size and place, a resize it refuses, and a damaged
// title image with no music.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/played/Played.h"
#include "support/GameWindow.h"
#include "support/SoundCapture.h"

using namespace played;

TEST(StartUp, WithoutADisplayTheGameSaysSoInOneLineAndEnds) {
    GameProcess game;
    GameProcess::Options options;
    options.control = false;
    options.environment = {"DISPLAY="};
    START_GAME_WITH(game, options);
    const int status = game.waitForExit(kPromptly);
    ASSERT_NE(status, -1) << "the game did not end without a display";
    EXPECT_NE(status, 0) << "the game ended as if all was well without a display";
    const std::string said = game.console() + game.errors();
    EXPECT_NE(said.find("needs a graphical display"), std::string::npos)
        << "no plain message that a display is needed; it said: " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "not one line, but: " << said;
    EXPECT_EQ(said.back(), '\n') << said;
}

// The console shows a line for each image, with the size of the file used
// (the plain backdrop here is 512 by 512, not the shipped one's size), then
// the sound line, and nothing else.
TEST(StartUp, TheConsoleShowsTheSixTextureLinesInOrderThenTheSoundLine) {
    const std::string folder = resCopy("play");
    writePlainBackdrop(folder);
    GameProcess game;
    GameProcess::Options options;
    options.folder = folder;
    START_GAME_WITH(game, options);
    game.step(1);
    const std::string expected = startUpLines(folder);
    ASSERT_NE(expected.find("background2.tga...512x512:4"), std::string::npos) << expected;
    EXPECT_EQ(game.console(), expected) << "start-up's console lines are not the expected ones";
}

TEST(StartUp, TheWindowOpensTitledTheVizidev800By800At100And100) {
    GameProcess game;
    START_GAME(game);
    game.step(1);
    GameWindow window;
    ASSERT_TRUE(window.find(game.display(), "The Vizidev")) << window.problem;
    const GameWindow::Geometry placed = window.geometry();
    EXPECT_EQ(placed.width, 800) << "the window is not 800 pixels wide";
    EXPECT_EQ(placed.height, 800) << "the window is not 800 pixels high";
    EXPECT_EQ(placed.x, 100) << "the window's left edge is not at 100";
    EXPECT_EQ(placed.y, 100) << "the window's top edge is not at 100";
}

TEST(StartUp, AnAttemptToResizeTheWindowLeavesItAt800By800AndTheViewAsItWas) {
    GameProcess game;
    START_GAME(game);
    playGarden(game, "young");
    const Json before = game.step(5);
    GameWindow window;
    ASSERT_TRUE(window.find(game.display(), "The Vizidev")) << window.problem;

    const GameWindow::Geometry asked = window.resize(640, 480);
    ASSERT_EQ(asked.width, 640) << "the X server did not take the resize request";
    ASSERT_EQ(asked.height, 480) << "the X server did not take the resize request";
    const auto putBack = [&window](const Json&) {
        const GameWindow::Geometry now = window.geometry();
        return now.width == 800 && now.height == 800;
    };
    Json after = game.stepUntil(putBack, 50, 0);
    ASSERT_TRUE(putBack(after)) << "the game did not put its window back to 800 by 800";
    // Frames of no time: the view may only have moved by the resize.
    EXPECT_EQ(after["window"].dump(), before["window"].dump()) << "the game's window size changed";
    EXPECT_EQ(after["camera"].dump(), before["camera"].dump())
        << "the view changed with the resize";
    for (int i = 0; i < 3; ++i) {
        after = game.step(5);
        EXPECT_TRUE(putBack(after)) << "the window did not stay at 800 by 800";
    }
}

// A title image of garbage and no music file: start-up says which image it
// could not read, the title page is its quad without an image (white), and
// the game plays on, drawing the plant, in silence.
TEST(StartUp, AGarbageTitleImageAndNoMusicAreSaidAndTheGamePlaysOnInSilence) {
    const std::string folder = resCopy("damaged");
    {
        std::ofstream garbage(removeFromRes(folder, "images/titlescreen.tga"));
        for (int i = 0; i < 100; ++i) {
            garbage << "this is not a picture\n";
        }
    }
    removeFromRes(folder, "audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3");
    const SoundCapture capture(GameProcess::caseFolder() + "/sound.raw");
    GameProcess game;
    GameProcess::Options options;
    options.folder = folder;
    options.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.file()};
    START_GAME_WITH(game, options);
    game.step(1);

    const std::string console = game.console();
    EXPECT_EQ(console, startUpLines(folder))
        << "start-up's console lines are not the expected ones";
    EXPECT_NE(console.find("\nLoading texture ./res/images/titlescreen.tga...cannot read.\n"),
              std::string::npos)
        << "start-up does not say that it cannot read the title image";
    std::size_t unread = 0;
    for (std::size_t at = console.find("cannot read."); at != std::string::npos;
         at = console.find("cannot read.", at + 1)) {
        ++unread;
    }
    EXPECT_EQ(unread, 1u) << "another image than the title's was not read";

    const Picture title = game.shot("title");
    EXPECT_GE(shareOf(title, {255, 255, 255}), 0.99) << "the title page is not plain white";
    EXPECT_EQ(darkPixels(title).count, 0) << "the white title page has dark pixels";

    EXPECT_EQ(game.startPlaying()["screen"].string(), "playing") << "the clicks did not start play";
    const Json grown = game.step(50);
    EXPECT_GT(grown["plant"]["root"]["length"].number(), 0) << "the plant did not grow";
    EXPECT_GT(darkPixels(game.shot("playing")).count, 0) << "the playing screen shows no plant";

    ASSERT_TRUE(capture.waitFor(SoundCapture::kBytesPerSecond))
        << "the sound output did not run for a second";
    const Sound heard = capture.measure(0, capture.size());
    EXPECT_EQ(heard.peak, 0) << "sound without the music file, over " << heard.seconds << " s";
}
