// Start-up with one of the game's own files missing, replaced by garbage or
// cut short: the game says so on the console, goes on, and draws the
// untextured quad where a lost image belongs. Each case runs the real start-up
// in a folder holding a copy of res/ with that one file damaged.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Game.h"
#include "app/Screen.h"
#include "audio/SoundSystem.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/PlantDrawing.h"
#include "render/WorldImages.h"
#include "support/GlTestContext.h"
#include "support/TestImages.h"
#include "view/Camera.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShippedRes = fs::path(VIZIDEV_SOURCE_DIR) / "res";

enum class Damage { None, Missing, Garbage, CutShort };

struct Case {
    const char* file;  // under res/
    Damage damage;
};

std::string describe(const Case& c) {
    std::string name = fs::path(c.file).stem().string();
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    switch (c.damage) {
        case Damage::None:
            return "Nothing";
        case Damage::Missing:
            return name + "_Missing";
        case Damage::Garbage:
            return name + "_Garbage";
        case Damage::CutShort:
            return name + "_CutShort";
    }
    return name;
}

// Names the case in test listings, instead of its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << describe(c);
}

void damage(const fs::path& file, Damage how) {
    switch (how) {
        case Damage::None:
            break;
        case Damage::Missing:
            fs::remove(file);
            break;
        case Damage::Garbage: {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            for (int i = 0; i < 200; ++i) {
                out << "this is not what the game expects here\n";
            }
            break;
        }
        case Damage::CutShort:
            fs::resize_file(file, fs::file_size(file) / 2);  // well into the pixel or sound data
            break;
    }
}

const char* const kImages[] = {"background2", "titlescreen",        "instructions",
                               "selector",    "vizidevStalk_green", "circle_black"};

// The console of a start-up whose images are the shipped ones but the
// damaged one, with the sizes the shipped files have.
std::string expectedConsole(const Case& c) {
    std::string out;
    for (const char* name : kImages) {
        const std::string path = std::string("./res/images/") + name + ".tga";
        out += "\nLoading texture " + path + "...";
        const bool lost = std::string("images/") + name + ".tga" == c.file &&
                          (c.damage == Damage::Missing || c.damage == Damage::Garbage);
        if (lost) {
            out += "cannot read.";
        } else {
            const std::string size =
                std::string(name) == "selector" || std::string(name) == "circle_black" ? "64x64"
                : std::string(name) == "vizidevStalk_green"                            ? "64x128"
                                                            : "1024x1024";
            out += size + ":4";
        }
    }
    return out + "\nLoading sounds...done.";
}

class DamagedFile : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT();
        fs::copy(kShippedRes, fs::path(scratch.path("res")), fs::copy_options::recursive);
        damage(scratch.path("res/") + GetParam().file, GetParam().damage);
        previous = fs::current_path();
        fs::current_path(scratch.path(""));
    }
    void TearDown() override { fs::current_path(previous); }

    // The root as start-up leaves it before its first update: 1.25 wide and
    // 1 long, so it has a joint; the view as a new game shows it, 40 pixels a
    // unit around (0, 5).
    static void drawPlayingFrame(bool hoverRoot) {
        Camera::instance().reshape(800, 800);
        gPlant.hovered = hoverRoot ? gPlant.roots[0] : nullptr;
        gScreen = Playing;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Camera::instance().apply();
        WorldImages::instance().drawBackground();
        PlantDrawing::instance().draw(gPlant);
        expectDrawStateRestored();
    }
    static void drawPage(void (WorldImages::*page)()) {
        Camera::instance().reshape(800, 800);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        (WorldImages::instance().*page)();
        expectDrawStateRestored();
    }

    ScratchFolder scratch;
    fs::path previous;
};

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// Window pixels of the root at (0, 3.75): its stalk spans columns 375 to 425
// and rows 410 to 450, its joint 25 pixels across centred on (400, 450), the
// ring 100 pixels across centred on its tip at (400, 418).
const int kStalkSide[2] = {375, 430};
const int kJointCorner[2] = {389, 461};
const int kRingCorner[2] = {354, 372};
const int kBackdrop[2] = {700, 100};

Rgba at(const int (&p)[2]) {
    return readPixel(p[0], p[1]);
}

TEST_P(DamagedFile, StartUpSaysSoGoesOnAndDrawsTheQuadUntextured) {
    const Case c = GetParam();
    testing::internal::CaptureStdout();
    Game game;
    game.init();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, expectedConsole(c));
    ASSERT_EQ(gPlant.roots.size(), 1u);
    EXPECT_EQ(gScreen, Title);

    const SoundSystem& sound = SoundSystem::instance();
    ASSERT_EQ(sound.streams.size(), 1u);
    const std::string file = c.file;
    const bool musicLost = file == "audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3" &&
                           c.damage != Damage::None && c.damage != Damage::CutShort;
    EXPECT_EQ(sound.streams[0] == 0, musicLost) << "music stream " << sound.streams[0];
    const bool snipLost = file == "audio/batsqueak01.mp3" && c.damage != Damage::None;
    EXPECT_EQ(sound.effectSample == 0, snipLost) << "effect sample " << sound.effectSample;

    const bool lost = c.damage == Damage::Missing || c.damage == Damage::Garbage;
    auto untextured = [&](const char* image) { return lost && file == image; };

    drawPage(&WorldImages::drawTitle);
    const Rgba titleTop = readPixel(400, 20);
    EXPECT_EQ(sameColour(titleTop, kWhite), untextured("images/titlescreen.tga")) << titleTop;

    drawPage(&WorldImages::drawInstructions);
    const Rgba helpTop = readPixel(120, 20);
    const Rgba helpBottom = readPixel(120, 790);
    if (file == "images/instructions.tga" && c.damage == Damage::CutShort) {
        // Its rows are stored bottom first: the top half is what is missing,
        // and what is missing reads as white.
        EXPECT_PRED2(sameColour, helpTop, kWhite);
        EXPECT_FALSE(sameColour(helpBottom, kWhite)) << helpBottom;
    } else {
        EXPECT_EQ(sameColour(helpTop, kWhite), untextured("images/instructions.tga")) << helpTop;
    }

    drawPlayingFrame(false);
    const Rgba backdrop = at(kBackdrop);
    EXPECT_EQ(sameColour(backdrop, kWhite), untextured("images/background2.tga")) << backdrop;
    // An untextured stalk is black to its very side; the stalk image fades out.
    const Rgba side = at(kStalkSide);
    EXPECT_EQ(sameColour(side, kBlack), untextured("images/vizidevStalk_green.tga")) << side;
    // An untextured joint is a white square; the joint image is a black disc.
    const Rgba joint = at(kJointCorner);
    EXPECT_EQ(sameColour(joint, kWhite) && !untextured("images/background2.tga"),
              untextured("images/circle_black.tga"))
        << joint;

    drawPlayingFrame(true);
    // An untextured ring is a black square; the ring image is clear outside.
    const Rgba ring = at(kRingCorner);
    EXPECT_EQ(sameColour(ring, kBlack), untextured("images/selector.tga")) << ring;
}

const Case kCases[] = {
    {"images/background2.tga", Damage::None},
    {"images/background2.tga", Damage::Missing},
    {"images/background2.tga", Damage::Garbage},
    {"images/titlescreen.tga", Damage::Missing},
    {"images/titlescreen.tga", Damage::Garbage},
    {"images/instructions.tga", Damage::Missing},
    {"images/instructions.tga", Damage::Garbage},
    {"images/instructions.tga", Damage::CutShort},
    {"images/selector.tga", Damage::Missing},
    {"images/selector.tga", Damage::Garbage},
    {"images/vizidevStalk_green.tga", Damage::Missing},
    {"images/vizidevStalk_green.tga", Damage::Garbage},
    {"images/circle_black.tga", Damage::Missing},
    {"images/circle_black.tga", Damage::Garbage},
    {"audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3", Damage::Missing},
    {"audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3", Damage::Garbage},
    {"audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3", Damage::CutShort},
    {"audio/batsqueak01.mp3", Damage::Missing},
    {"audio/batsqueak01.mp3", Damage::Garbage},
};

INSTANTIATE_TEST_SUITE_P(ShippedFiles, DamagedFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return describe(info.param);
                         });

}  // namespace
