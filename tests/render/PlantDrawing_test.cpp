// Stalks, joints and the selector ring on real pixels.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/StemList.h"
#include "plant/World.h"
#include "render/OpaqueCover.h"
#include "render/PlantCover.h"
#include "render/PlantDrawing.h"
#include "render/Sprites.h"
#include "render/TextureCache.h"
#include "render/WorldImages.h"
#include "support/GlTestContext.h"
#include "support/OneSpriteAtATime.h"
#include "support/StemTree.h"
#include "support/TallPlant.h"
#include "support/TestImages.h"
#include "view/Camera.h"

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// The view is centred on (0, 10) with a half extent of 10: 40 pixels a unit,
// world (0, 10) at window pixel (400, 400).
int column(double x) {
    return static_cast<int>(400 + x * 40);
}
int row(double y) {
    return static_cast<int>(400 - (y - 10) * 40);
}

class PlantDrawingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT();
        resetGameView();
        PlantDrawing::instance().selectorList = -1;  // no ring until a test makes it
        // White, so that black stalks show.
        glClearColor(1, 1, 1, 1);
        Camera::instance().offsetY = -10;
        Camera::instance().apply();
    }

    void TearDown() override { glClearColor(0, 0, 0, 1); }

    // A stem laid out by hand: upright unless told otherwise.
    static Stem* stem(Stem* parent, float x, float y, float length, float width) {
        Stem* s = new Stem();
        s->attach(parent, parent == nullptr ? 0 : parent->depth + 1);
        s->x = x;
        s->y = y;
        s->angle = 90;
        s->sway = 0;
        s->length = length;
        s->width = width;
        if (parent != nullptr) {
            parent->addChild(s);
        }
        return s;
    }

    static void drawPlant(Plant& plant) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PlantDrawing::instance().draw(plant);
    }

    WorkingFolder folder;
};

TEST_F(PlantDrawingTest, UprightStalkCoversItsRectangleInBlack) {
    // No stalk image: the quad is drawn untextured in the pass's colour.
    Plant plant;
    plant.addRoot(stem(nullptr, 0, 10, 1, 0.25f));
    drawPlant(plant);

    // x from -0.125 to 0.125 is columns 395 to 405; y from 10 to 11 is rows 360 to 400.
    EXPECT_PRED2(sameColour, readPixel(396, 399), kBlack);
    EXPECT_PRED2(sameColour, readPixel(403, 361), kBlack);
    EXPECT_PRED2(sameColour, readPixel(393, 380), kWhite);
    EXPECT_PRED2(sameColour, readPixel(407, 380), kWhite);
    EXPECT_PRED2(sameColour, readPixel(400, 402), kWhite);  // below the base
    EXPECT_PRED2(sameColour, readPixel(400, 357), kWhite);  // beyond the far end
    expectDrawStateRestored();
}

TEST_F(PlantDrawingTest, StalkTurnsWithAngleAndSway) {
    Plant plant;
    Stem* root = stem(nullptr, 0, 10, 2, 0.25f);
    root->angle = 170;  // with the sway, pointing straight left
    root->sway = 10;
    plant.addRoot(root);
    drawPlant(plant);
    EXPECT_PRED2(sameColour, readPixel(column(-1.5), row(10)), kBlack);
    EXPECT_PRED2(sameColour, readPixel(column(0), row(11)), kWhite);
}

TEST_F(PlantDrawingTest, JointsOnlyWhereWiderThanLongAndNotBelowAStemThatIsNot) {
    std::vector<Rgba> red(16, kRed);
    writeTga(folder.image("circle_black.tga"), 4, 4, red, true);
    gJointList = gJointTexture = -1;
    gStalkList = gStalkTexture = -1;

    struct Case {
        const char* what;
        float rootLength, rootWidth;  // the child is always wider than long
        bool rootJoint, childJoint;
    };
    const Case cases[] = {
        {"root wider than long", 0.5f, 0.8f, true, true},
        {"root as wide as long", 0.8f, 0.8f, false, false},
        {"root narrower", 1.0f, 0.8f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plant plant;
        Stem* root = stem(nullptr, 0, 10, c.rootLength, c.rootWidth);
        // The child stands apart at x = 4 so that each joint can be seen alone.
        stem(root, 4, 10, 0.5f, 0.8f);
        plant.addRoot(root);
        drawPlant(plant);
        // A joint is width / 2 across, centred on the base; just below the
        // base no stalk covers it.
        const bool rootRed = sameColour(readPixel(column(0), row(9.9)), kRed);
        const bool childRed = sameColour(readPixel(column(4), row(9.9)), kRed);
        EXPECT_EQ(rootRed, c.rootJoint);
        EXPECT_EQ(childRed, c.childJoint);
        EXPECT_PRED2(sameColour, readPixel(column(0.3), row(9.9)), kWhite);  // beyond the joint
        // The stalk covers the joint above the base.
        EXPECT_PRED2(sameColour, readPixel(column(0), row(10.1)), kBlack);
        expectDrawStateRestored();
    }
}

TEST_F(PlantDrawingTest, RingAtTheHoveredStemsTipTwiceItsWidthAcross) {
    Plant plant;
    PlantDrawing::instance().init();  // no selector image: an untextured black square
    Stem* root = stem(nullptr, 0, 10, 1, 0.25f);
    plant.addRoot(root);

    drawPlant(plant);
    EXPECT_PRED2(sameColour, readPixel(column(0.2), row(10.8)), kWhite);

    plant.hovered = root;
    drawPlant(plant);
    // 0.5 across, centred 0.8 above the base.
    EXPECT_PRED2(sameColour, readPixel(column(0.2), row(10.8)), kBlack);
    EXPECT_PRED2(sameColour, readPixel(column(-0.2), row(11.0)), kBlack);
    EXPECT_PRED2(sameColour, readPixel(column(0.3), row(10.8)), kWhite);
    EXPECT_PRED2(sameColour, readPixel(column(0.2), row(11.1)), kWhite);
    expectDrawStateRestored();
}

TEST_F(PlantDrawingTest, PlantIsNeverHiddenByTheBackdrop) {
    std::vector<Rgba> red(16, kRed);
    writeTga(folder.image("background2.tga"), 4, 4, red, true);
    WorldImages::instance().loadImages();
    Plant plant;
    plant.addRoot(stem(nullptr, 0, 10, 1, 0.25f));
    // Every distance the zoom keys reach, in steps of 0.5 from 1 to 16: at
    // some of them the plant and the backdrop 0.002 units behind it fall on
    // one depth value.
    for (double offsetZ = -1.0; offsetZ >= -16.0; offsetZ -= 0.5) {
        Camera::instance().offsetZ = offsetZ;
        Camera::instance().apply();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        WorldImages::instance().drawBackground();
        PlantDrawing::instance().draw(plant);
        EXPECT_PRED2(sameColour, readPixel(400, 398), kBlack) << "offsetZ " << offsetZ;
        EXPECT_PRED2(sameColour, readPixel(700, 200), kRed) << "offsetZ " << offsetZ;
    }
}

TEST_F(PlantDrawingTest, SpritesAreMadeAndLoadedOnceForAnyNumberOfStems) {
    gJointList = gJointTexture = -1;
    gStalkList = gStalkTexture = -1;
    std::vector<Rgba> red(16, kRed);
    writeTga(folder.image("vizidevStalk_green.tga"), 4, 4, red, true);
    writeTga(folder.image("circle_black.tga"), 4, 4, red, true);

    testing::internal::CaptureStdout();
    Plant plant;
    Stem* root = new Stem();
    root->attach(nullptr, 0);
    plant.addRoot(root);
    drawPlant(plant);
    const int stalkList = gStalkList;
    const int jointList = gJointList;
    for (int i = 0; i < 1000; ++i) {
        Stem* child = new Stem();
        child->attach(root, 1);
        root->addChild(child);
    }
    drawPlant(plant);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_GT(stalkList, 0);
    EXPECT_GT(jointList, 0);
    EXPECT_NE(stalkList, jointList);
    EXPECT_EQ(gStalkList, stalkList);
    EXPECT_EQ(gJointList, jointList);
    EXPECT_GT(gStalkTexture, 0);
    EXPECT_GT(gJointTexture, 0);
    EXPECT_EQ(out,
              "\nLoading texture ./res/images/vizidevStalk_green.tga...4x4:4"
              "\nLoading texture ./res/images/circle_black.tga...4x4:4");
}

TEST_F(PlantDrawingTest, BuildSpriteListLeavesAnExistingListAlone) {
    std::vector<Rgba> red(16, kRed);
    writeTga(folder.image("other.tga"), 4, 4, red, true);
    int list = 7;
    int texture = -1;
    testing::internal::CaptureStdout();
    buildSpriteList(list, texture, "./res/images/other.tga");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(list, 7);
    EXPECT_EQ(texture, -1);

    list = -1;
    testing::internal::CaptureStdout();
    buildSpriteList(list, texture, "./res/images/other.tga");
    testing::internal::GetCapturedStdout();
    EXPECT_GT(list, 0);
    EXPECT_GT(texture, 0);
    EXPECT_TRUE(glIsList(static_cast<GLuint>(list)));
}

std::vector<Rgba> readWindow() {
    std::vector<Rgba> pixels(800 * 800);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 800, 800, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

int largestChannelStep(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// A stalk with soft, half-transparent sides and an opaque middle, and a red
// disc for the joints (a colour, so they are drawn exactly as they are), so
// that blending and the alpha test both shape the picture.
void writeSpriteImages(const WorkingFolder& folder) {
    std::vector<Rgba> stalk;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 12; ++x) {
            const int fromEdge = std::min(x, 11 - x);
            stalk.push_back({40, 160, 40, static_cast<uint8_t>(std::min(255, fromEdge * 90))});
        }
    }
    writeTga(folder.image("vizidevStalk_green.tga"), 12, 32, stalk, true);
    std::vector<Rgba> disc;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15;
            const int dy = 2 * y - 15;
            disc.push_back({220, 30, 30, static_cast<uint8_t>(dx * dx + dy * dy < 225 ? 255 : 0)});
        }
    }
    writeTga(folder.image("circle_black.tga"), 16, 16, disc, true);
    writeTga(folder.image("selector.tga"), 16, 16, disc, true);
}

struct View {
    double centreX, centreY, offsetZ;
};

void lookAt(const View& view) {
    Camera::instance().offsetX = -view.centreX;
    Camera::instance().offsetY = -view.centreY;
    Camera::instance().offsetZ = view.offsetZ;
    Camera::instance().apply();
}

// The plant's picture against the one drawn one sprite at a time, on white.
// At least 1 / minimumShare of the window shows the plant, so that the
// pictures are worth comparing. Every pixel that the plant's opaque cover
// paints is black in the picture drawn one sprite at a time; returns how many
// it paints.
std::size_t comparePictures(Plant& plant, const View& view, std::size_t minimumShare) {
    SCOPED_TRACE(::testing::Message() << "view at distance " << -view.offsetZ << " centred on ("
                                      << view.centreX << ", " << view.centreY << ")");
    lookAt(view);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PlantDrawing::instance().draw(plant);
    expectDrawStateRestored();
    const std::vector<Rgba> batched = readWindow();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawOneSpriteAtATime(plant);
    const std::vector<Rgba> oneByOne = readWindow();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    OpaqueCover cover;
    StemList list(plant.roots);
    list.sync();
    coverPlant(cover, plant, list, gTextureCache.find("./res/images/selector.tga"));
    expectDrawStateRestored();
    const std::vector<Rgba> painted = readWindow();

    std::size_t differing = 0;
    std::size_t plantPixels = 0;
    std::size_t paintedPixels = 0;
    std::size_t paintedNotBlack = 0;
    for (std::size_t i = 0; i < oneByOne.size(); ++i) {
        differing += largestChannelStep(batched[i], oneByOne[i]) > 8;
        plantPixels += !sameColour(oneByOne[i], kWhite);
        if (!sameColour(painted[i], kWhite)) {
            ++paintedPixels;
            paintedNotBlack += largestChannelStep(oneByOne[i], kBlack) > 8;
        }
    }
    EXPECT_GT(plantPixels * minimumShare, oneByOne.size());
    // Rounding may move a quad's edge across a pixel centre, nothing more.
    EXPECT_LE(differing, oneByOne.size() / 200)
        << differing << " pixels differ, of " << plantPixels << " showing the plant";
    EXPECT_EQ(paintedNotBlack, 0u)
        << "of " << paintedPixels << " pixels painted; " << differing << " pixels differ in all";
    return paintedPixels;
}

TEST_F(PlantDrawingTest, BatchesDrawTheSamePictureAsOneSpriteAtATime) {
    writeSpriteImages(folder);
    gJointList = gJointTexture = -1;
    gStalkList = gStalkTexture = -1;
    testing::internal::CaptureStdout();

    // Two plants grown by their own budding and by bud requests as a left
    // drag makes them, side by side so that their branches cross.
    Plant plant;
    PlantDrawing::instance().init();
    seedRandom(31);
    for (float x : {-2.0f, 2.0f}) {
        Stem* root = new Stem();
        root->attach(nullptr, 0);
        root->x = x;
        root->y = 3.75f;
        plant.addRoot(root);
    }
    std::vector<Stem*> stems = preorder(plant.roots);
    while (stems.size() < 3000) {
        for (std::size_t i = 0; i < stems.size() / 20 + 1; ++i) {
            stems[static_cast<std::size_t>(std::rand()) % stems.size()]->bud();
        }
        for (int frame = 0; frame < 30; ++frame) {
            plant.update(1.0f / 60);
        }
        stems = preorder(plant.roots);
    }
    plant.hovered = stems[stems.size() / 3];
    testing::internal::GetCapturedStdout();
    const std::size_t joints = static_cast<std::size_t>(std::count_if(
        stems.begin(), stems.end(), [](const Stem* s) { return s->width > s->length; }));
    ASSERT_GT(joints, 5u);

    // Close on the trunks, half the world, and all of it.
    for (const View& view : {View{0, 6, -2}, View{0, 10, -8}, View{0, 16, -16}}) {
        comparePictures(plant, view, 20);
    }
    // Cuts made straight on the stems, behind the plant's back, show too:
    // only the two roots are left.
    plant.hovered = plant.roots[1];
    plant.roots[0]->prune();
    plant.roots[1]->prune();
    comparePictures(plant, View{0, 6, -2}, 1000);
    clearPlant(plant);
}

// Sprites drawn black like the game's, with sharper edges than its soft ones,
// so that a core taken a texel too wide shows: a stalk whose sides fall from
// opaque to nearly clear in one texel and whose far end is faint, a black disc
// for the joints, a ring, each in colours the black drawing must hide.
void writeBlackSpriteImages(const WorkingFolder& folder) {
    std::vector<Rgba> stalk;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int fromEdge = std::min(x, 15 - x);
            const int side = fromEdge >= 2 ? 255 : fromEdge * 30;
            stalk.push_back({200, 120, 40, static_cast<uint8_t>(y < 3 ? side / 4 : side)});
        }
    }
    writeTga(folder.image("vizidevStalk_green.tga"), 16, 64, stalk, true);
    std::vector<Rgba> disc;
    std::vector<Rgba> ring;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = 2 * x - 31;
            const int dy = 2 * y - 31;
            const int r2 = dx * dx + dy * dy;
            disc.push_back({0, 0, 0, static_cast<uint8_t>(r2 < 900 ? 255 : 0)});
            ring.push_back({30, 90, 250, static_cast<uint8_t>(r2 < 900 && r2 > 400 ? 255 : 0)});
        }
    }
    writeTga(folder.image("circle_black.tga"), 32, 32, disc, true);
    writeTga(folder.image("selector.tga"), 32, 32, ring, true);
}

TEST_F(PlantDrawingTest, TallPlantLooksTheSameCloseOverItsTrunkAndFarOut) {
    writeBlackSpriteImages(folder);
    gJointList = gJointTexture = -1;
    gStalkList = gStalkTexture = -1;
    testing::internal::CaptureStdout();
    Plant plant;
    PlantDrawing::instance().init();
    const std::size_t stems = growTallPlant(plant);
    testing::internal::GetCapturedStdout();
    const TrunkPoint trunk = findTrunk(plant);
    ASSERT_GE(stems, 50000u);
    // Stalks wider than the closest view, stacked over the trunk.
    ASSERT_GE(trunk.widerStalks, 300);
    ASSERT_GE(trunk.stalks, 50);
    // The ring on a stalk wider than the view, as the pointer over the trunk
    // marks it.
    plant.hovered = plant.findNearest(static_cast<float>(trunk.x), static_cast<float>(trunk.y));

    const View close{trunk.x, trunk.y, -1};
    // Close over the trunk the cover paints most of the window.
    EXPECT_GT(comparePictures(plant, close, 50) * 2, 800u * 800u);
    // As the game starts, all of the world, and close where thick stalks
    // cross open background, where a core taken a texel too wide shows.
    for (const View& view : {View{0, 10, -10}, View{0, 16, -16}, View{5, 2, -2}}) {
        comparePictures(plant, view, 50);
    }
    clearPlant(plant);
}

}  // namespace
