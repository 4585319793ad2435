// The game under a test's clock sees only what the test's steps and input
// make: two games given the same steps and the same input end in the same
// state, stem for stem, however the machine ran them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/played/Played.h"

using namespace played;

namespace {

// Buds, a cut, an undo, the view scrolled and zoomed: most of what a frame
// advances, from a new plant.
std::vector<std::string> play(GameProcess& game) {
    std::vector<std::string> states;
    const auto keep = [&states](const Json& state) { states.push_back(state.dump()); };
    keep(game.startPlaying());
    game.press(kLeft, 400, 640);
    for (int y = 630; y > 500; y -= 10) {
        game.drag(400, y);
        keep(game.step(3));
    }
    game.release(kLeft, 400, 500);
    keep(game.step(50));
    game.move(400, 646);
    game.press(kRight, 400, 646);
    game.drag(401, 640);
    game.release(kRight, 401, 640);
    keep(game.step(10));
    game.key('u');
    game.key('w');
    game.move(790, 400);
    keep(game.step(40));
    game.move(400, 400);
    keep(game.step(100, 33));
    return states;
}

}  // namespace

TEST(Replay, TheSameStepsAndInputEndInTheSameStateOnEveryRun) {
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& states : runs) {
        GameProcess game;
        START_GAME(game);
        states = play(game);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
        // The clock starts where the wall clock stood; all else must agree.
        Json a = Json::parse(runs[0][i]);
        Json b = Json::parse(runs[1][i]);
        EXPECT_EQ(a["plant"].dump(), b["plant"].dump())
            << "the same steps grew another plant, after step " << i;
        EXPECT_EQ(a["camera"].dump(), b["camera"].dump())
            << "the same steps moved the view elsewhere, after step " << i;
        EXPECT_EQ(a["falling"].dump(), b["falling"].dump()) << "after step " << i;
        EXPECT_EQ(a["undo"].dump(), b["undo"].dump()) << "after step " << i;
        EXPECT_EQ(a["ring"].dump(), b["ring"].dump()) << "after step " << i;
    }
    EXPECT_GT(Json::parse(runs[0].back())["plant"]["stems"].integer(), 3)
        << "the play grew too little to show anything";

    // The comparison can fail: other numbers grow another plant.
    GameProcess other;
    GameProcess::Options seeded;
    seeded.seed = 2;
    START_GAME_WITH(other, seeded);
    EXPECT_NE(Json::parse(play(other).back())["plant"].dump(),
              Json::parse(runs[0].back())["plant"].dump())
        << "another seed grew the same plant: the comparison above sees nothing";
}
