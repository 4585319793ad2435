// Reduced motion as one setting: the view, the stems and the falling
// branches all hear of it, and the player's own moves still move the view.
#include "app/ReducedMotion.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include "app/Callbacks.h"
#include "app/InputController.h"
#include "app/Screen.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/FallingBranches.h"
#include "support/StemTree.h"
#include "view/Camera.h"

namespace {

TEST(ReducedMotion, OneSettingStillsEveryPieceThatMovesByItself) {
    World::instance().setBounds(32, 16, 0, -16);
    Camera::instance() = Camera();
    InputController::instance() = InputController();
    gScreen = Playing;
    clearPlant(gPlant);
    Stem* root = makeStem(nullptr, 0, 0.5f, 90, 1);
    Stem* twig = makeChild(makeChild(root, 80, 1), 100, 1);
    gPlant.addRoot(root);
    Camera& camera = Camera::instance();
    camera.scroll(0);

    // The pointer rests in the left band: the view is already scrolling
    // when the setting comes, and stops.
    onPassiveMotion(10, 400);
    ASSERT_GT(camera.scrollVelocityX, 0);
    setReducedMotion(true);
    EXPECT_TRUE(reducedMotion());
    EXPECT_TRUE(FallingBranches::instance().reducedMotion);
    const double x = camera.offsetX;
    for (int frame = 0; frame < 10; ++frame) {
        onPassiveMotion(5 + frame % 2, 400);
        camera.scroll(0.1f);
        gPlant.update(0.1f);
        EXPECT_EQ(twig->sway, 0) << "frame " << frame;
    }
    EXPECT_EQ(camera.offsetX, x);
    EXPECT_FLOAT_EQ(root->age, 1.0f);  // the plant goes on
    // The keys still move the view.
    onKeyboard('s', 0, 0);
    onKeyboardUp('s', 0, 0);
    EXPECT_NEAR(camera.halfExtent(), 9.5, 1e-6);
    onSpecial(GLUT_KEY_HOME, 0, 0);
    EXPECT_EQ(gPlant.hovered, root);
    EXPECT_NE(camera.offsetY, -10) << "the view did not follow the ring down to the root";

    setReducedMotion(false);
    EXPECT_FALSE(FallingBranches::instance().reducedMotion);
    onPassiveMotion(5, 400);
    camera.scroll(0.1f);
    gPlant.update(0.1f);
    EXPECT_GT(camera.offsetX, x);  // the view moves left
    EXPECT_NE(twig->sway, 0);
    clearPlant(gPlant);
}

}  // namespace
