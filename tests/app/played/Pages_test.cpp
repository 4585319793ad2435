// The three screens, turned by clicks: the title page and the instructions
// fill the window with their images, and play shows the backdrop. A click on
// a page turns it and nothing more: it never reaches the plant.
#include <gtest/gtest.h>

#include <ostream>

#include "app/played/Played.h"

using namespace played;

namespace {

struct Screen {
    const char* name;   // as the state names it
    int clicks;         // from start-up
    const char* image;  // under res/images
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class EachScreen : public ::testing::TestWithParam<Screen> {};

// The picture of a screen, averaged down to 40 by 40 blocks, is its image's,
// block by block: nothing else is drawn over it, and all of it shows.
TEST_P(EachScreen, FillsTheWindowWithItsPictureAndAClickOnAPageNeverReachesThePlant) {
    const Screen screen = GetParam();
    GameProcess game;
    START_GAME(game);
    Json now = game.step(1);
    const std::string plantAtStart = now["plant"].dump();
    for (int i = 0; i < screen.clicks; ++i) {
        // On the root, where a click in play would bud it.
        const Pixel root = pixelOf(now, now["plant"]["root"]["x"].number(),
                                   now["plant"]["root"]["y"].number() + 0.2);
        game.click(root.x, root.y);
        now = game.step(1);
    }
    ASSERT_EQ(now["screen"].string(), screen.name);
    if (now["screen"].string() != "playing") {
        EXPECT_EQ(now["plant"].dump(), plantAtStart)
            << "a click on a page reached the plant: " << now["plant"].dump();
    }

    const Picture reference = tgaPicture(GameProcess::sourceDir() + "/res/images/" + screen.image);
    ASSERT_GT(reference.width, 0) << "the game's TGA reader cannot read " << screen.image;
    Picture expected = boxAverage(reference, 40, 40);
    if (now["screen"].string() == "playing") {
        // The backdrop is stretched over the world: the window shows the part
        // of it that the camera sees.
        const Json& c = now["camera"];
        const double across = kWorld.right - kWorld.left;
        const double up = kWorld.top - kWorld.bottom;
        expected =
            boxAverage(reference, (c["left"].number() - kWorld.left) / across * reference.width,
                       (kWorld.top - c["top"].number()) / up * reference.height,
                       (c["right"].number() - kWorld.left) / across * reference.width,
                       (kWorld.top - c["bottom"].number()) / up * reference.height, 40, 40);
    }
    const Picture shown = game.shot(screen.name);
    const Match match = compare(boxAverage(shown, 40, 40), expected);
    EXPECT_LE(match.mean, 8) << "the " << screen.name << " screen is not its picture";
    EXPECT_LE(match.largest, 40) << "the " << screen.name << " screen differs from its picture by "
                                 << match.largest << " in the block at (" << match.worstX << ", "
                                 << match.worstY << ") of 40 by 40";
}

INSTANTIATE_TEST_SUITE_P(Pages, EachScreen,
                         ::testing::Values(Screen{"title", 0, "titlescreen.tga"},
                                           Screen{"instructions", 1, "instructions.tga"},
                                           Screen{"playing", 2, "background2.tga"}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             std::string name = info.param.name;
                             name[0] = static_cast<char>(name[0] - 'a' + 'A');
                             return name;
                         });

}  // namespace
