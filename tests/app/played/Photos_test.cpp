// Photos: p saves the view without the ring at twice the window's size in
// the player's pictures folder, says where on the console, and leaves the
// window as it was; where the folder cannot be made, one console line says
// why and play goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/played/Played.h"

using namespace played;

namespace {

// The pictures folder the case's game is given (support/GameProcess.h),
// and the game's own folder in it.
std::string photosFolder() {
    return GameProcess::caseFolder() + "/pictures/The Vizidev";
}

std::string lastLine(const std::string& text) {
    const std::size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The lone root stands still, so the photo halved must be the window as it
// showed with the ring hidden by a right drag. Zoomed in, the ring is large
// enough to tell whether the photo shows it.
TEST(Photos, PSavesAPhotoOfTheViewWithoutTheRing1600By1600InThePicturesFolder) {
    GameProcess game;
    START_GAME(game);
    playGarden(game, "root");
    ASSERT_LE(zoomUntil(game, 's', 3)["camera"]["halfExtent"].number(), 3) << "s did not zoom in";
    Json now = scrollToEdge(game, Side::Bottom);
    ASSERT_TRUE(meetsWorldEdge(now, Side::Bottom)) << "the view did not scroll down to the root";
    const Pixel tip =
        pixelOf(now, now["plant"]["root"]["x"].number(), now["plant"]["bounds"]["top"].number());
    game.move(tip.x, tip.y);
    game.press(kRight, tip.x, tip.y);
    game.drag(tip.x + 1, tip.y);
    now = game.step(1);
    ASSERT_EQ(now["ring"]["by"].string(), "none") << "a ring shows during the right drag";
    const Picture bare = game.shot("no-ring");
    game.release(kRight, tip.x + 1, tip.y);
    game.move(tip.x, tip.y);
    now = game.step(1);
    ASSERT_EQ(now["ring"]["by"].string(), "pointer");
    const Picture ringed = game.shot("ring");
    ASSERT_GT(differences(bare, ringed).count, 20) << "the ring does not show on screen";

    game.key('p');
    EXPECT_TRUE(game.state()["photoRequested"].boolean()) << "p did not ask for a photo";
    now = game.step(1);
    EXPECT_FALSE(now["photoRequested"].boolean()) << "the frame after p took no photo";
    game.settle();

    const std::vector<std::string> photos = filesIn(photosFolder());
    ASSERT_EQ(photos.size(), 1u) << "the pictures folder does not hold one photo";
    EXPECT_TRUE(namedByTime(photos[0], "png")) << photos[0] << " is not named by its time";
    EXPECT_EQ(lastLine(game.console()), "Saved a photo to " + photosFolder() + "/" + photos[0])
        << "the console does not say where the photo is";

    Picture photo;
    std::string description;
    ASSERT_TRUE(readPng(photosFolder() + "/" + photos[0], photo, description))
        << "the photo is not a PNG that can be read";
    EXPECT_EQ(photo.width, 1600) << "the photo is not twice the window's width";
    EXPECT_EQ(photo.height, 1600) << "the photo is not twice the window's height";
    EXPECT_EQ(description, "A plant of 1 stem, grown in The Vizidev")
        << "the photo's description is not the plant's";
    const Picture halved = boxAverage(photo, 800, 800);
    const PixelBox apart = differences(halved, bare);
    EXPECT_LE(apart.count, 0.005 * 800 * 800)
        << "the photo halved is not the window without the ring: " << apart << " differ";
    const PixelBox ring = differences(bare, ringed);
    const PixelBox atRing =
        differences(halved, bare, ring.left, ring.top, ring.right + 1, ring.bottom + 1);
    EXPECT_LE(atRing.count, ring.count / 10)
        << "the photo shows the ring: where the ring is in the window, " << atRing
        << " differ from the window without it";

    const PixelBox changed = differences(game.shot("after-photo"), ringed);
    EXPECT_EQ(changed.count, 0) << "the window changed with the photo: " << changed << " differ";
}

TEST(Photos, AFileWhereThePhotosFolderShouldBeIsSaidInOneLineAndPlayGoesOn) {
    GameProcess game;
    START_GAME(game);
    fs::create_directories(GameProcess::caseFolder() + "/pictures");
    std::ofstream(photosFolder()) << "not a folder\n";
    Json now = playGarden(game, "root");

    game.key('p');
    now = game.step(1);
    game.settle();
    const std::string console = game.console();
    EXPECT_EQ(lastLine(console), "Cannot save the photo in " + photosFolder() +
                                     ": making the folder: Not a directory.")
        << "the console does not say why the photo was not saved";
    EXPECT_EQ(countOf(console, "photo"), 1u) << "not one line about the photo: " << console;
    std::ifstream kept(photosFolder());
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), "not a folder\n") << "the file in the folder's place changed";

    // Play goes on: the ring hides under a right drag and comes back.
    const Pixel tip =
        pixelOf(now, now["plant"]["root"]["x"].number(), now["plant"]["bounds"]["top"].number());
    game.move(tip.x, tip.y);
    game.press(kRight, tip.x, tip.y);
    game.drag(tip.x + 1, tip.y);
    EXPECT_EQ(game.step(1)["ring"]["by"].string(), "none") << "play stopped after the photo";
    game.release(kRight, tip.x + 1, tip.y);
    game.move(tip.x, tip.y);
    now = game.step(5);
    EXPECT_EQ(now["ring"]["by"].string(), "pointer") << "play stopped after the photo";
    EXPECT_EQ(now["screen"].string(), "playing");
}

}  // namespace
