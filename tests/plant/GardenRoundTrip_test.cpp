// A plant of about 10,000 stems grown by the game's own budding, saved and
// read back: every stem's fields bit for bit, the same tree, the same pixels
// drawn, and the same growth from there.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/PlantDrawing.h"
#include "render/Sprites.h"
#include "support/GlTestContext.h"
#include "support/StemTree.h"
#include "support/TestImages.h"
#include "view/Camera.h"

namespace {

constexpr float kFrame = 1.0f / 60;  // s

// Grows the plant from one root as a left drag does: bud requests on stems
// picked at random between bursts of frames, until it has target stems. The
// stems are left as growth leaves them, in every state.
void growPlant(Plant& plant, std::size_t target) {
    Stem* root = new Stem();
    root->attach(nullptr, 0);
    root->y = 3.75f;
    plant.addRoot(root);
    std::vector<Stem*> stems = preorder(plant.roots);
    while (stems.size() < target) {
        for (std::size_t i = 0; i < stems.size() / 20 + 1; ++i) {
            stems[static_cast<std::size_t>(std::rand()) % stems.size()]->bud();
        }
        for (int frame = 0; frame < 7; ++frame) {
            plant.update(kFrame);
        }
        stems = preorder(plant.roots);
    }
    // Some asked to bud again just before the save.
    for (int i = 0; i < 20; ++i) {
        stems[static_cast<std::size_t>(std::rand()) % stems.size()]->bud();
    }
}

// The window's pixels after drawing the plant over the whole world.
std::vector<uint8_t> drawn(Plant& plant) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PlantDrawing::instance().draw(plant);
    glFinish();
    std::vector<uint8_t> pixels(800 * 800 * 4);
    glReadPixels(0, 0, 800, 800, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(GardenRoundTrip, AGrownPlantComesBackBitForBitAndDrawsTheSamePixels) {
    REQUIRE_GL_CONTEXT();
    resetGameView();
    glClearColor(1, 1, 1, 1);  // white, so that black stalks show
    Camera& camera = Camera::instance();
    camera.offsetX = 0;
    camera.offsetY = -16;
    camera.offsetZ = -16;  // the whole world
    camera.apply();
    // Sprites with soft edges, so that every quad's place and size shows.
    WorkingFolder folder;
    std::vector<Rgba> stalk;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            stalk.push_back({0, 0, 0, static_cast<uint8_t>(x == 0 || x == 7 ? 0 : 60 + 25 * x)});
        }
    }
    writeTga(folder.image("vizidevStalk_green.tga"), 8, 16, stalk, true);
    writeTga(folder.image("circle_black.tga"), 4, 4, std::vector<Rgba>(16, {200, 30, 30, 255}),
             true);
    gStalkList = gStalkTexture = gJointList = gJointTexture = -1;

    seedRandom(2024);
    Plant plant;
    growPlant(plant, 10000);
    const std::vector<Stem*> stems = preorder(plant.roots);
    ASSERT_GE(stems.size(), 10000u);
    ASSERT_LT(stems.size(), 12000u);
    int inState[3] = {0, 0, 0};
    int asked = 0;
    for (const Stem* stem : stems) {
        ++inState[stem->state];
        asked += stem->extraShoots;
    }
    ASSERT_GT(inState[Growing], 0);
    ASSERT_GT(inState[Budding], 0);
    ASSERT_GT(inState[Grown], 0);
    ASSERT_GT(asked, 0);

    const std::vector<uint8_t> bytes = encodeGarden(plant.roots);
    EXPECT_EQ(bytes.size(), 20 + 48 * stems.size());
    std::vector<Stem*> roots;
    std::string problem;
    ASSERT_TRUE(decodeGarden(bytes.data(), bytes.size(), roots, problem)) << problem;
    Plant back;
    back.replaceRoots(roots);
    const std::vector<Stem*> backStems = preorder(back.roots);
    ASSERT_EQ(backStems.size(), stems.size());
    for (std::size_t i = 0; i < stems.size(); ++i) {
        const Stem& s = *stems[i];
        const Stem& t = *backStems[i];
        SCOPED_TRACE("stem " + std::to_string(i));
        for (const float Stem::*f :
             {&Stem::growthSeed, &Stem::x, &Stem::y, &Stem::angle, &Stem::sway, &Stem::length,
              &Stem::width, &Stem::age, &Stem::stateTime}) {
            ASSERT_EQ(bits(s.*f), bits(t.*f));
        }
        ASSERT_EQ(s.state, t.state);
        ASSERT_EQ(s.extraShoots, t.extraShoots);
        ASSERT_EQ(s.depth, t.depth);
        ASSERT_EQ(s.height, t.height);
        ASSERT_EQ(s.children.size(), t.children.size());
        ASSERT_EQ(s.parent ? indexOf(stems, s.parent) : stems.size(),
                  t.parent ? indexOf(backStems, t.parent) : backStems.size());
    }
    ASSERT_TRUE(treeInvariantsHold(back));

    const std::vector<uint8_t> before = drawn(plant);
    const std::vector<uint8_t> after = drawn(back);
    std::size_t dark = 0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.size(); i += 4) {
        dark += before[i] < 128;
        differing += std::memcmp(&before[i], &after[i], 4) != 0;
    }
    EXPECT_GT(dark, 10000u) << "too little of the plant drawn to compare";
    EXPECT_EQ(differing, 0u) << "pixels drawn differently";
    expectDrawStateRestored();

    // With the same random numbers, both go on growing alike.
    for (Plant* p : {&plant, &back}) {
        std::srand(77);
        for (int frame = 0; frame < 30; ++frame) {
            p->update(kFrame);
        }
    }
    EXPECT_GT(preorder(back.roots).size(), stems.size());
    EXPECT_EQ(encodeGarden(back.roots), encodeGarden(plant.roots));
    glClearColor(0, 0, 0, 1);
}

}  // namespace
