// The whole game by keys alone: Enter turns the pages (held down, only one),
// Home rings the root, Enter buds the ringed stem, Up moves the ring to the
// stem above, Delete cuts below the ring and u puts the cut back. No pointer
// moves in these cases, so only the keys move the ring.
#include <gtest/gtest.h>

#include "app/played/Played.h"
#include "render/FallingBranches.h"

using namespace played;

namespace {

constexpr int kFrameMs = 20;

// Held down, a key repeats its press without a release between: Enter's
// page turn is not done again by the repeats.
TEST(Keys, EnterHeldDownTurnsTheTitlePageAndNoMoreAndEnterAgainStartsPlay) {
    GameProcess game;
    START_GAME(game);
    const Json start = game.step(1);
    ASSERT_EQ(start["screen"].string(), "title");
    game.command("key 13");
    EXPECT_EQ(game.step(1)["screen"].string(), "instructions")
        << "Enter did not turn the title page";
    for (int repeat = 0; repeat < 20; ++repeat) {
        game.command("key 13");
        const Json now = game.step(2, kFrameMs);
        ASSERT_EQ(now["screen"].string(), "instructions")
            << "the held Enter's repeat " << repeat + 1 << " turned the page on";
    }
    game.command("keyup 13");
    EXPECT_EQ(game.state()["keyPresses"].integer(), start["keyPresses"].integer() + 21)
        << "the repeats did not reach the game";
    game.key(kEnter);
    EXPECT_EQ(game.step(1)["screen"].string(), "playing") << "Enter again did not start play";
}

// A lone root never buds by itself; Home and Enter bud it, and Up with Enter
// buds on above it.
TEST(Keys, HomeAndEnterBudTheLoneRootAndUpWithEnterBudsOnAboveIt) {
    GameProcess game;
    START_GAME(game);
    playGarden(game, "root");
    Json now = game.step(100, kFrameMs);
    ASSERT_EQ(now["plant"]["stems"].integer(), 1) << "the lone root budded by itself";

    game.special(kKeyHome);
    now = game.state();
    EXPECT_EQ(now["ring"]["stem"].integer(), 0) << "Home did not ring the root";
    EXPECT_EQ(now["ring"]["by"].string(), "keys") << "Home did not ring the root";
    game.key(kEnter);
    now = game.step(30, kFrameMs);
    ASSERT_GT(now["plant"]["stems"].integer(), 1) << "Home and Enter did not bud the root";
    const Json budded = now;

    game.special(kKeyUp);
    now = game.state();
    EXPECT_EQ(now["ring"]["by"].string(), "keys");
    EXPECT_GT(now["ring"]["depth"].integer(), 0) << "Up did not move the ring off the root";
    EXPECT_GT(now["ring"]["y"].number(),
              budded["plant"]["root"]["y"].number() + budded["plant"]["root"]["length"].number())
        << "Up did not move the ring above the root's tip";
    game.key(kEnter);
    now = game.step(30, kFrameMs);
    EXPECT_GT(now["plant"]["stems"].integer(), budded["plant"]["stems"].integer())
        << "Up and Enter did not bud on above the root";
    EXPECT_GT(now["plant"]["height"].integer(), budded["plant"]["height"].integer())
        << "what Up and Enter budded did not grow the plant taller";
}

// Home and Delete cut all that grew from the root: the ring stays on the
// root, what was cut falls away, and the root stands alone and still; u
// puts the cut back.
TEST(Keys, HomeAndDeleteCutBackToTheRootAndUPutsTheCutBack) {
    GameProcess game;
    START_GAME(game);
    const Json before = playGarden(game, "young");
    ASSERT_GT(before["plant"]["stems"].integer(), 1);
    game.special(kKeyHome);
    game.key(kDelete);
    Json now = game.step(1, kFrameMs);
    EXPECT_EQ(now["plant"]["stems"].integer(), 1) << "Home and Delete did not cut back to the root";
    EXPECT_EQ(now["ring"]["stem"].integer(), 0) << "the ring did not stay on the root";
    EXPECT_EQ(now["ring"]["by"].string(), "keys") << "the ring did not stay on the root";
    EXPECT_GE(now["falling"]["pieces"].integer(), 1) << "nothing that was cut falls away";
    EXPECT_EQ(now["undo"].integer(), 1);
    const int fallFrames = static_cast<int>(FallingBranches::kFallTime * 1000 / kFrameMs);
    now = game.step(fallFrames + 2, kFrameMs);
    EXPECT_EQ(now["falling"]["pieces"].integer(), 0)
        << "the cut branch had not fallen away after its fall's time";
    const Json later = game.step(20, kFrameMs);
    EXPECT_EQ(later["plant"]["stems"].integer(), 1)
        << "the root does not stand alone after the cut";
    EXPECT_EQ(later["plant"]["root"]["angle"].number(), now["plant"]["root"]["angle"].number())
        << "the lone root sways";

    game.key('u');
    now = game.state();
    EXPECT_EQ(now["plant"]["stems"].integer(), before["plant"]["stems"].integer())
        << "u did not put the cut back";
    EXPECT_EQ(now["plant"]["height"].integer(), before["plant"]["height"].integer())
        << "u did not put the cut back as it stood";
    EXPECT_EQ(now["undo"].integer(), 0);
}

}  // namespace
