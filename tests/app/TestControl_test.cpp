// The test control's commands and the state it reads, without a window: the
// frames a step runs, the clock it moves, the input it hands on, the state's
// JSON, and the errors for what it cannot take.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/GameClock.h"
#include "app/GameState.h"
#include "app/InputController.h"
#include "app/PlayerNotice.h"
#include "app/Screen.h"
#include "app/TestControl.h"
#include "plant/Plant.h"
#include "support/Json.h"
#include "support/StemTree.h"

namespace {

// Counts on past the eight clock readings kept below, so a test can check the number of frames
// even when a step runs more of them.
int gFrames = 0;
int32_t gFrameClock[8] = {};  // ms, the clock each frame saw

// Handed to the control as its frame function: a step calls it once per frame, and it notes the
// clock at that moment, which shows whether the clock moved before the frame or after.
void countFrame() {
    if (gFrames < 8) {
        gFrameClock[gFrames] = gElapsedMillis();
    }
    ++gFrames;
}

// The screen, input controller, plant and clock are globals, so each test starts from a fresh
// title page with a one-stem plant and gives the wall clock back at the end.
class TestControlCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        gFrames = 0;
        gScreen = Title;
        InputController::instance() = InputController();
        clearPlant(gPlant);
        gPlant.addRoot(makeStem(nullptr, 0, 3.75f, 90, 1));
        startTestControl(countFrame);
    }
    void TearDown() override {
        clearPlant(gPlant);
        useWallClock();
    }
};

TEST_F(TestControlCommands, AStepRunsItsFramesEachOnAClockMovedByItsLength) {
    // The expectations are offsets from this reading, as the clock need not start at 0.
    const int32_t before = gElapsedMillis();
    const Json state = Json::parse(runTestCommand("step 3 20"));
    EXPECT_EQ(gFrames, 3);
    // The clock moves before its frame runs: with 20 ms steps the first frame sees before + 20,
    // not before, and the third sees before + 60.
    EXPECT_EQ(gFrameClock[0], before + 20);
    EXPECT_EQ(gFrameClock[2], before + 60);
    EXPECT_EQ(state["clock"]["ms"].integer(), before + 60)
        << "a step replies with the state after it";
    EXPECT_TRUE(state["clock"]["stepped"].boolean());
    // Between steps the clock stands, however long the test takes.
    EXPECT_EQ(gElapsedMillis(), before + 60);
    // Zero frames is a valid step: it runs nothing, leaves the clock alone and still replies with
    // the state.
    EXPECT_EQ(Json::parse(runTestCommand("step 0 20"))["clock"]["ms"].integer(), before + 60);
}

TEST(SteppedClock, RunsOnPastTheLargestIntAsTheFrameCountsIt) {
    useSteppedClock();
    // Up to INT32_MAX from wherever it starts, in steps a step can take.
    uint32_t toGo = static_cast<uint32_t>(INT32_MAX) - static_cast<uint32_t>(gElapsedMillis());
    // The distance can exceed what one step's int32_t holds when the clock starts below zero: from
    // -5 it is 2147483652, covered by a step of 2147483647 and one of 5.
    while (toGo > 0) {
        const uint32_t now = toGo > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : toGo;
        stepClock(static_cast<int32_t>(now));
        toGo -= now;
    }
    ASSERT_EQ(gElapsedMillis(), INT32_MAX);
    stepClock(16);
    // The clock has wrapped to INT32_MIN + 15, so a signed difference would overflow; the unsigned
    // one wraps back to 16.
    EXPECT_EQ(static_cast<uint32_t>(gElapsedMillis()) - static_cast<uint32_t>(INT32_MAX), 16u);
    useWallClock();
    EXPECT_FALSE(clockStepped());
}

TEST_F(TestControlCommands, KeysAndTheMouseReachTheGameAsGlutHandsThemOver) {
    EXPECT_EQ(runTestCommand("key 13"), "ok");
    EXPECT_EQ(gScreen, Instructions) << "Enter from the control did not turn the title page";
    EXPECT_EQ(runTestCommand("keyup 13"), "ok");
    EXPECT_EQ(runTestCommand("passive 400 400"), "ok");
    // GLUT's numbers: button 0 is the left one, state 0 is down and 1 is up.
    EXPECT_EQ(runTestCommand("mouse 0 0 400 400"), "ok");
    EXPECT_EQ(gScreen, Playing) << "a press from the control did not turn the instructions page";
    EXPECT_EQ(runTestCommand("mouse 0 1 400 400"), "ok");
    // Only the key going down counts, not its release or the mouse; SetUp's new controller makes
    // the count start afresh.
    EXPECT_EQ(InputController::instance().keyPresses, 1u);
}

TEST_F(TestControlCommands, WhatItCannotTakeIsAnErrorThatSaysWhatItTakes) {
    const struct {
        const char* command;
        const char* reply;
    } cases[] = {
        {"", "error: no such command: (empty line)"},
        {"jump 3", "error: no such command: jump"},
        {"step", "error: step takes FRAMES MS, neither negative"},
        {"step 2", "error: step takes FRAMES MS, neither negative"},
        {"step -1 20", "error: step takes FRAMES MS, neither negative"},
        {"step 2 20 9", "error: step takes FRAMES MS, neither negative"},
        {"step two 20", "error: step takes FRAMES MS, neither negative"},
        {"mouse 0 0 400", "error: mouse takes BUTTON STATE X Y"},
        {"key 300", "error: key takes CODE, 0 to 255"},
        {"pointer 1 7 0 0 0 10 10", "error: pointer takes ID KIND TYPE BUTTON BUTTONS X Y [SCALE]"},
        {"state now", "error: state takes nothing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runTestCommand(c.command), c.reply) << c.command;
    }
    // Covers "step 2 20 9" too, whose first two numbers would make a valid step: the arguments are
    // checked before any frame runs.
    EXPECT_EQ(gFrames, 0) << "a command refused ran a frame";
}

TEST_F(TestControlCommands, TheStateNamesTheScreenThePlantTheRingAndTheNotice) {
    Stem* tip = makeChild(gPlant.roots.front(), 90, 2);
    // Set directly, with no key pressed, so the state reports the ring as placed by the pointer.
    gPlant.hovered = tip;
    // The quotes must be escaped in the JSON, or the parse below would fail or cut the line short.
    tellPlayer("A line \"quoted\" for the player.");
    const Json state = Json::parse(gameStateJson());
    ASSERT_FALSE(state.isNull()) << gameStateJson();
    EXPECT_EQ(state["screen"].string(), "title");
    EXPECT_EQ(state["plant"]["stems"].integer(), 2);
    EXPECT_EQ(state["plant"]["height"].integer(), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(state["plant"]["root"]["y"].number()), 3.75f);
    EXPECT_FLOAT_EQ(static_cast<float>(state["plant"]["bounds"]["top"].number()),
                    tip->y + tip->tipOffsetY());
    EXPECT_EQ(state["ring"]["stem"].integer(), 1);
    EXPECT_EQ(state["ring"]["by"].string(), "pointer");
    EXPECT_EQ(state["notice"].string(), "A line \"quoted\" for the player.");
    EXPECT_EQ(state["plant"]["checksum"].string().size(), 8u);

    // The line stands only on the screen it was told on.
    gScreen = Instructions;
    EXPECT_EQ(Json::parse(gameStateJson())["notice"].string(), "");
}

TEST(TestControlClosed, AGameNotStartedForATestTakesNoCommand) {
    // A process of its own under CTest: the control has not been started here.
    if (testControlStarted()) {
        GTEST_SKIP() << "the control was started by another test in this process";
    }
    // A well-formed command, so the error can only come from the control not being started.
    EXPECT_EQ(runTestCommand("step 1 20"), "error: the game was not started for a test");
}

}  // namespace
