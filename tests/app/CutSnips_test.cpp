// The snip a cut makes, heard through a recording stand-in for the audio
// layer (tests/audio/RecordingAudioOutput.h), with the game's clock in the
// test's hands: a right drag over stem after stem, each cut 10 ms after the
// last.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "app/InputController.h"
#include "app/Screen.h"
#include "audio/RecordingAudioOutput.h"
#include "audio/SoundSystem.h"
#include "plant/Plant.h"
#include "plant/World.h"
#include "render/FallingBranches.h"
#include "support/StemTree.h"
#include "view/Camera.h"

namespace {

int32_t gNow = 0;  // ms

int fakeClock() {
    return gNow;
}

// With the camera as created (view centre (0, 5), half extent 10): window x
// = 400 + 40 x, window y = (15 - y) * 40.
int windowX(float x) {
    return static_cast<int>(400 + x * 40);
}
int windowY(float y) {
    return static_cast<int>((15 - y) * 40);
}

class CutSnips : public ::testing::Test {
  protected:
    void SetUp() override {
        World::instance().setBounds(32, 16, 0, -16);
        Camera::instance() = Camera();
        InputController::instance() = InputController();
        FallingBranches::instance() = FallingBranches();
        gElapsedMillis = fakeClock;
        gNow = 1000;
        gScreen = Playing;
        testing::internal::CaptureStdout();
        SoundSystem::instance().load();
        testing::internal::GetCapturedStdout();
        SoundSystem::instance().setMuted(false);
        clearPlant(gPlant);
        // A row of upright stems 1 unit apart, tips at y = 5.8, each with a
        // twig above it.
        Stem* root = makeStem(nullptr, 0, 0.5f, 90, 1);
        gPlant.addRoot(root);
        for (int x = -9; x <= 9; ++x) {
            makeChild(makeStem(root, static_cast<float>(x), 5, 90, 1), 90, 1);
        }
        gAudioCalls.clear();
    }
    void TearDown() override { clearPlant(gPlant); }

    static int snips() {
        return static_cast<int>(
            std::count(gAudioCalls.begin(), gAudioCalls.end(), std::string("play sample 7")));
    }

    // A right drag over the tips at x from first to last, one every 10 ms.
    static void dragOver(int first, int last) {
        onMouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
        for (int x = first; x <= last; ++x) {
            onMotion(windowX(static_cast<float>(x)), windowY(5.8f));
            gNow += 10;
        }
        onMouse(GLUT_RIGHT_BUTTON, GLUT_UP, 0, 0);
    }
};

TEST_F(CutSnips, ADragThatCutsStemAfterStemSnipsOnceIn80Milliseconds) {
    dragOver(-9, 9);  // 19 cuts in 190 ms
    EXPECT_EQ(FallingBranches::instance().stalkCount(), 19u) << "not every stem was cut";
    EXPECT_EQ(snips(), 3);  // at 0, 80 and 160 ms

    // Over the same stems again: nothing is left to cut, nothing snips.
    gNow += 500;
    dragOver(-9, 9);
    EXPECT_EQ(snips(), 3);

    // Every cut alone snips.
    gPlant.undoCut();
    for (int x : {-3, 0, 3}) {
        gNow += 100;
        dragOver(x, x);
    }
    EXPECT_EQ(snips(), 6);
}

TEST_F(CutSnips, MSilencesTheSnipWithTheMusic) {
    onKeyboard('m', 0, 0);
    onKeyboardUp('m', 0, 0);
    dragOver(-9, -9);
    gNow += 200;
    dragOver(0, 0);
    EXPECT_EQ(snips(), 0);
    onKeyboard('m', 0, 0);
    onKeyboardUp('m', 0, 0);
    gNow += 200;
    dragOver(9, 9);
    EXPECT_EQ(snips(), 1);
    EXPECT_EQ(FallingBranches::instance().stalkCount(), 3u);  // muted, the branches still fell
}

// A cut by key snips and falls as a right drag's does; at a stem with
// nothing below, nothing snips.
TEST_F(CutSnips, ACutByKeySnipsAndItsBranchFalls) {
    onPassiveMotion(windowX(0), windowY(5.8f));
    onKeyboard('x', 0, 0);
    onKeyboardUp('x', 0, 0);
    EXPECT_EQ(snips(), 1);
    EXPECT_EQ(FallingBranches::instance().stalkCount(), 1u);
    gNow += 200;
    onKeyboard(127, 0, 0);  // Delete, at the same stem: nothing left to cut
    onKeyboardUp(127, 0, 0);
    EXPECT_EQ(snips(), 1);
    onSpecial(GLUT_KEY_HOME, 0, 0);
    onKeyboard(127, 0, 0);
    EXPECT_EQ(snips(), 2);
    EXPECT_EQ(FallingBranches::instance().stalkCount(),
              1u + 19u + 18u);  // the stems and their twigs
}

}  // namespace
