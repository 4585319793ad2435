// The ways a game ends: its window closed as a window manager closes it,
// SIGINT, SIGTERM and SIGHUP, and its X server going away. Each ends the
// game promptly with its own exit status and keeps a played garden in a
// file of its own; on the title page nothing is saved. A kill -9 keeps what
// was saved before it.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

#include "app/played/Played.h"
#include "support/GameWindow.h"

using namespace played;

namespace {

enum class Way { CloseWindow, Signal, LoseDisplay };

struct Ending {
    const char* name;
    Way way;
    int signal;  // for Way::Signal
    int status;  // the exit status, as a shell gives it
};
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

// Ends the game as ending says; its exit status, or -1 if it did not end
// within kPromptly seconds.
int end(GameProcess& game, const Ending& ending) {
    switch (ending.way) {
        case Way::CloseWindow: {
            GameWindow window;
            if (!window.find(game.display(), "The Vizidev")) {
                ADD_FAILURE() << window.problem;
                return -1;
            }
            EXPECT_TRUE(window.offersDelete())
                << "the window does not take part in WM_DELETE_WINDOW, so a window manager "
                   "cannot close it";
            window.close();
            return game.waitForExit(kPromptly);
        }
        case Way::Signal:
            return game.stop(ending.signal, kPromptly);
        case Way::LoseDisplay:
            game.stopDisplay();
            return game.waitForExit(kPromptly);
    }
    return -1;
}

class EndingAPlayedGarden : public ::testing::TestWithParam<Ending> {};

// A new garden, grown for a second: the file it is saved in holds the plant
// as the game's last frame left it.
TEST_P(EndingAPlayedGarden, EndsPromptlyAndSavesItInAFileOfItsOwn) {
    const Ending ending = GetParam();
    GameProcess game;
    START_GAME(game);
    game.startPlaying();
    const Json last = game.step(50);
    ASSERT_GT(last["plant"]["stems"].integer(), 0);

    EXPECT_EQ(end(game, ending), ending.status) << "the game did not end promptly with exit status "
                                                << ending.status << " when " << ending.name;
    if (ending.way == Way::LoseDisplay) {
        EXPECT_EQ(game.errors(), "The Vizidev lost its display; the garden is saved.\n")
            << "the game does not say in one line that it lost its display";
    }
    const std::vector<std::string> names = filesIn(game.gardenFolder());
    ASSERT_EQ(names.size(), 1u) << "the garden was not saved in one file when " << ending.name;
    EXPECT_TRUE(namedByTime(names[0], "garden")) << names[0] << " is not named by its time";
    std::string problem;
    const std::string path = game.gardenFolder() + "/" + names[0];
    EXPECT_EQ(loadedStems(path, problem), last["plant"]["stems"].integer())
        << "the saved garden does not load as the plant played: " << problem;
    EXPECT_EQ(gardenChecksum(path), last["plant"]["checksum"].string())
        << "the saved garden is not the plant as the game ended, stem for stem";
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingAPlayedGarden,
                         ::testing::Values(Ending{"WindowClosed", Way::CloseWindow, 0, 0},
                                           Ending{"SIGINT", Way::Signal, SIGINT, 128 + SIGINT},
                                           Ending{"SIGTERM", Way::Signal, SIGTERM, 128 + SIGTERM},
                                           Ending{"SIGHUP", Way::Signal, SIGHUP, 128 + SIGHUP},
                                           Ending{"DisplayLost", Way::LoseDisplay, 0, 1}),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

class SignalOnTheTitlePage : public ::testing::TestWithParam<Ending> {};

// Started from the source tree, whose res/ is the one shipped: the console
// shows its files as they are, and a game never played saves nothing, not
// even its gardens folder.
TEST_P(SignalOnTheTitlePage, EndsPromptlyWithTheShippedResOnTheConsoleAndSavesNothing) {
    const Ending ending = GetParam();
    GameProcess game;
    START_GAME(game);
    game.step(1);
    EXPECT_EQ(game.console(), startUpLines(GameProcess::sourceDir()))
        << "start-up's console lines are not the shipped res/'s";
    EXPECT_EQ(end(game, ending), ending.status) << "the game did not end promptly with exit status "
                                                << ending.status << " on " << ending.name;
    EXPECT_FALSE(fs::exists(game.dataHome()))
        << "a game ended on the title page saved something in " << game.dataHome();
}

INSTANTIATE_TEST_SUITE_P(Endings, SignalOnTheTitlePage,
                         ::testing::Values(Ending{"SIGINT", Way::Signal, SIGINT, 128 + SIGINT},
                                           Ending{"SIGTERM", Way::Signal, SIGTERM, 128 + SIGTERM},
                                           Ending{"SIGHUP", Way::Signal, SIGHUP, 128 + SIGHUP}),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

// A new garden has no save of its own for 30 s of play: only the cut's own
// save, a second of play after it, keeps the cut from a kill -9.
TEST(Endings, AKillAfterACutOnceItsSaveIsWrittenKeepsTheRootAlone) {
    GameProcess game;
    START_GAME(game);
    game.startPlaying();
    const Json grown = game.step(60);
    ASSERT_GT(grown["plant"]["stems"].integer(), 1) << "the new plant did not grow";
    const Pixel at = cutFromRootBase(game, grown);
    game.release(kRight, at.x, at.y - 2);
    Json now = game.step(1);
    ASSERT_EQ(now["plant"]["stems"].integer(), 1) << "the right drag did not cut";
    EXPECT_TRUE(now["garden"]["unsaved"].boolean()) << "the cut is not counted as unsaved";
    now = game.stepUntil([](const Json& s) { return !s["garden"]["unsaved"].boolean(); }, 100);
    ASSERT_FALSE(now["garden"]["unsaved"].boolean())
        << "the cut was not handed over to be saved within 2 s of play";
    game.settle();
    EXPECT_EQ(game.stop(SIGKILL, kPromptly), 128 + SIGKILL);

    const std::vector<std::string> names = filesIn(game.gardenFolder());
    ASSERT_EQ(names.size(), 1u) << "no garden kept after the kill";
    std::string problem;
    const std::string path = game.gardenFolder() + "/" + names[0];
    EXPECT_EQ(loadedStems(path, problem), 1)
        << "the garden kept is not the root alone left by the cut " << problem;
    EXPECT_EQ(gardenChecksum(path), now["plant"]["checksum"].string())
        << "the garden kept is not the plant as it was saved";
}

}  // namespace
