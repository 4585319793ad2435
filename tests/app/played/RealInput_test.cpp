// Real input from the X server, once: xdotool on the case's own display
// sends a plain move, a held key that the server repeats, a click, a key and
// a wheel step, and the game's state shows that each reached the game. The
// other cases hand the game its input through the test control, as GLUT
// would; this one shows that GLUT hands it over so.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/played/Played.h"
#include "support/GameWindow.h"

using namespace played;

namespace {

// The world point under a window pixel, from the visible rectangle.
void expectPointerAt(const Json& state, int x, int y, const char* what) {
    const Json& c = state["camera"];
    const double worldX =
        c["left"].number() + (x + 0.5) / 800 * (c["right"].number() - c["left"].number());
    const double worldY =
        c["top"].number() - (y + 0.5) / 800 * (c["top"].number() - c["bottom"].number());
    const double pixel = 1 / pixelsPerUnit(state);
    EXPECT_NEAR(state["pointer"]["x"].number(), worldX, pixel) << what << " did not reach the game";
    EXPECT_NEAR(state["pointer"]["y"].number(), worldY, pixel) << what << " did not reach the game";
}

// Asks for the state until done holds or the deadline passes: the server's
// repeats of a held key come in real time.
template <class Done>
Json waitForState(GameProcess& game, Done done) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::seconds(replyDeadlineSeconds());
    Json now = game.state();
    while (!done(now) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = game.state();
    }
    return now;
}

TEST(RealInput, EventsFromTheXServerReachTheGame) {
    GameProcess game;
    START_GAME(game);
    Json now = game.step(1);
    GameWindow window;
    ASSERT_TRUE(window.find(game.display(), "The Vizidev")) << window.problem;
    const std::string id = std::to_string(window.id());

    ASSERT_EQ(xdotool(game, "mousemove --window " + id + " 400 300"), 0);
    now = game.state();
    expectPointerAt(now, 400, 300, "a plain move of the pointer");

    // Held through the server's keyboard, which repeats it.
    ASSERT_EQ(xdotool(game, "windowfocus --sync " + id), 0);
    const int pressesBefore = now["keyPresses"].integer();
    ASSERT_EQ(xdotool(game, "keydown Return"), 0);
    now = waitForState(game, [pressesBefore](const Json& s) {
        return s["keyPresses"].integer() > pressesBefore + 1;
    });
    ASSERT_EQ(xdotool(game, "keyup Return"), 0);
    EXPECT_GT(now["keyPresses"].integer(), pressesBefore + 1)
        << "the held Enter's repeats did not reach the game";
    now = game.step(1);
    EXPECT_EQ(now["screen"].string(), "instructions")
        << "the held Enter did not turn just the one page";

    ASSERT_EQ(xdotool(game, "click 1"), 0);
    now = game.step(1);
    EXPECT_EQ(now["screen"].string(), "playing") << "a click did not reach the game";

    ASSERT_EQ(xdotool(game, "key m"), 0);
    EXPECT_TRUE(game.state()["muted"].boolean()) << "a key did not reach the game";

    ASSERT_EQ(xdotool(game, "mousemove --window " + id + " 420 600"), 0);
    now = game.state();
    expectPointerAt(now, 420, 600, "a plain move of the pointer in play");
    EXPECT_EQ(now["ring"]["by"].string(), "pointer") << "the move in play rang no stem";

    const int wheelBefore = now["wheelSteps"].integer();
    ASSERT_EQ(xdotool(game, "click 4"), 0);
    EXPECT_EQ(game.state()["wheelSteps"].integer(), wheelBefore + 1)
        << "a wheel step did not reach the game";
}

}  // namespace
