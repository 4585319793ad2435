// The game under valgrind's memcheck, on a display of its own and driven
// through its test control: start-up with every image and sound in place,
// both pages turned, a drag that buds the plant, a cut and its undo, a zoom,
// a photo, then the end of the process by SIGTERM. Every step is checked by
// the game's state, so memcheck's slowness only makes the case take longer.
// Passes when memcheck reports no error and no block definitely lost.
//
// Usage: vizidev_memcheck_game [gtest options] VALGRIND [OPTIONS...]
//   the command the game runs under, its program's path in full
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameProcess.h"
#include "support/TestImages.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gMemcheck;

constexpr int kLeft = 0;
constexpr int kRight = 2;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lastLines(const std::string& text, int count) {
    std::size_t at = text.size();
    for (int i = 0; i < count && at > 0; ++i) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) {
            return text;
        }
    }
    return text.substr(at);
}

// Where a world point shows in the window, by the world the camera sees.
struct Pixel {
    int x;
    int y;
};
Pixel onWindow(const Json& state, double x, double y) {
    const Json& seen = state["camera"];
    const double width = state["window"]["width"].number();
    const double height = state["window"]["height"].number();
    const double left = seen["left"].number();
    const double top = seen["top"].number();
    return {static_cast<int>(std::lround((x - left) / (seen["right"].number() - left) * width)),
            static_cast<int>(std::lround((top - y) / (top - seen["bottom"].number()) * height))};
}

// A folder that holds res/: every image the game loads, small, and the test
// tracks for the music and the snip, so that start-up reads them all.
std::string makeResFolder() {
    const std::string folder = GameProcess::caseFolder() + "/play";
    fs::create_directories(folder + "/res/images");
    fs::create_directories(folder + "/res/audio");
    const auto image = [&folder](const char* name, Rgba colour) {
        writeTga(folder + "/res/images/" + name + ".tga", 64, 64,
                 std::vector<Rgba>(64 * 64, colour), false);
    };
    image("titlescreen", {200, 40, 40, 255});
    image("instructions", {40, 40, 200, 255});
    image("background2", {40, 160, 60, 255});
    image("selector", {0, 0, 0, 204});
    image("vizidevStalk_green", {20, 20, 20, 255});
    image("circle_black", {0, 0, 0, 255});
    const std::string tracks = VIZIDEV_TEST_TRACK_DIR;
    fs::copy_file(tracks + "/rising_tone.mp3",
                  folder + "/res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3");
    fs::copy_file(tracks + "/quiet_tone.mp3", folder + "/res/audio/batsqueak01.mp3");
    return folder;
}

}  // namespace

TEST(Memcheck, ShortGame) {
    ASSERT_FALSE(gMemcheck.empty()) << "no memcheck command was given to run the game under";
    const std::string log = GameProcess::caseFolder() + "/memcheck.log";
    GameProcess game;
    GameProcess::Options options;
    options.folder = makeResFolder();
    options.wrapper = gMemcheck;
    options.wrapper.push_back("--log-file=" + log);
    // One llvmpipe thread: valgrind runs every thread on one core anyway.
    options.environment.push_back("LP_NUM_THREADS=0");
    ASSERT_TRUE(game.start(options)) << "the game under memcheck did not start: " << game.problem;
    // What memcheck said so far, when a step fails.
    const auto memcheckSaid = [&log]() {
        return "\nmemcheck's last lines:" + lastLines(readWhole(log), 40);
    };

    EXPECT_EQ(game.step(1)["screen"].string(), "title") << memcheckSaid();
    game.click(400, 400);
    EXPECT_EQ(game.step(1)["screen"].string(), "instructions")
        << "a click did not turn the title page" << memcheckSaid();
    game.click(400, 400);
    const Json playing = game.step(1);
    ASSERT_EQ(playing["screen"].string(), "playing")
        << "a click did not turn the instructions page" << memcheckSaid();

    // A left drag from the root upwards buds it.
    const Json& root = playing["plant"]["root"];
    const Pixel base = onWindow(playing, root["x"].number(), root["y"].number());
    game.move(base.x, base.y - 20);
    game.press(kLeft, base.x, base.y - 20);
    game.drag(base.x, base.y - 90);
    game.drag(base.x + 20, base.y - 170);
    game.release(kLeft, base.x + 20, base.y - 170);
    const Json budded = game.stepUntil(
        [](const Json& now) { return now["plant"]["stems"].integer() > 3; }, 20, 100);
    ASSERT_GT(budded["plant"]["stems"].integer(), 3)
        << "a left drag from the root did not bud the plant" << memcheckSaid();

    // A right drag across the root's base cuts all but the root, which falls away.
    const Json grown = game.state();
    game.move(base.x, base.y - 4);
    game.press(kRight, base.x, base.y - 4);
    game.drag(base.x + 1, base.y - 5);
    game.drag(base.x, base.y - 6);
    const Json cut = game.step(2, 16);
    game.release(kRight, base.x, base.y - 6);
    EXPECT_EQ(cut["plant"]["stems"].integer(), 1)
        << "a right drag across the root's base did not cut the plant back to its root";
    EXPECT_GT(cut["falling"]["pieces"].integer(), 0) << "the cut branch did not fall";
    const Json fallen = game.stepUntil(
        [](const Json& now) { return now["falling"]["pieces"].integer() == 0; }, 40, 100);
    EXPECT_EQ(fallen["falling"]["pieces"].integer(), 0) << "the cut branch never fell away";

    // u puts the cut back.
    game.key('u');
    const Json undone = game.step(1);
    EXPECT_GE(undone["plant"]["stems"].integer(), grown["plant"]["stems"].integer())
        << "u did not put the cut branch back";

    // s zooms in, w out again.
    game.key('s');
    const Json closer = game.step(1);
    EXPECT_LT(closer["camera"]["halfExtent"].number(), undone["camera"]["halfExtent"].number())
        << "s did not zoom in";
    game.key('w');
    EXPECT_EQ(game.step(1)["camera"]["halfExtent"].number(),
              undone["camera"]["halfExtent"].number())
        << "w did not zoom out again";

    // p saves a photo, on the photos' thread.
    game.key('p');
    game.step(1);
    game.settle();
    EXPECT_NE(game.console().find("Saved a photo to "), std::string::npos)
        << "p saved no photo: " << lastLines(game.console(), 3);

    EXPECT_EQ(game.stop(SIGTERM), 128 + SIGTERM)
        << "the game under memcheck did not end on SIGTERM" << memcheckSaid();

    // A forked child (D-Bus's autolaunch) writes a summary of its own; all count.
    const std::string said = readWhole(log);
    const std::regex summary("ERROR SUMMARY: ([0-9,]+) errors");
    const std::regex lost("definitely lost: ([0-9,]+) bytes");
    int summaries = 0;
    for (auto it = std::sregex_iterator(said.begin(), said.end(), summary);
         it != std::sregex_iterator(); ++it) {
        ++summaries;
        EXPECT_EQ((*it)[1].str(), "0") << "memcheck found errors in the game";
    }
    EXPECT_GT(summaries, 0) << "memcheck wrote no summary";
    for (auto it = std::sregex_iterator(said.begin(), said.end(), lost);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[1].str(), "0")
            << "the game lost memory: blocks that nothing points to at its end";
    }
    std::printf("memcheck's last lines:%s\n",
                lastLines(said, ::testing::Test::HasFailure() ? 80 : 12).c_str());
}

// gtest takes its options; what is left is the command the game runs under.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gMemcheck.assign(argv + 1, argv + argc);
    return RUN_ALL_TESTS();
}
