// The title page's c and click in the running game, with a gardens folder of
// the test's own: the last garden comes back as it was, a click starts a new
// plant beside it, and a garden that cannot be read is said in one console
// line, leaves the player a new plant and stays as it was on the disk.
#include <GL/glut.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "app/Garden.h"
#include "app/InputController.h"
#include "app/Screen.h"
#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "support/GlTestContext.h"
#include "support/StemTree.h"
#include "support/TestImages.h"
#include "support/TgaFiles.h"
#include "view/Camera.h"

namespace fs = std::filesystem;

namespace {

int32_t gNowMs = 0;

int fakeMillis() {
    return gNowMs;
}

time_t fixedClock() {
    return 1767225600 + 3600;  // 2026-01-01T01-00-00Z
}

const std::string kNewGarden = "2026-01-01T01-00-00Z.garden";
const std::string kOldGarden = "2026-01-01T00-00-00Z.garden";

void click() {
    onMouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 400, 400);
    onMouse(GLUT_LEFT_BUTTON, GLUT_UP, 400, 400);
}

// Frames of 20 ms through the game's own frame.
void runFor(Game& game, int milliseconds) {
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 20) {
        gNowMs += 20;
        game.display();
    }
}

// A game started as the entry point starts it, with gardens kept in folder.
class GameWithGardens : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT();
        folder = fs::path(scratch.path("data")) / "vizidev" / "gardens";
        fs::create_directories(folder);
        gWallClock = fixedClock;
        gElapsedMillis = fakeMillis;
    }
    void TearDown() override {
        Garden::instance().end(gPlant);
        clearPlant(gPlant);
    }

    void startGame() {
        clearPlant(gPlant);
        Camera::instance() = Camera();
        Camera::instance().reshape(800, 800);
        InputController::instance() = InputController();
        game = Game();                       // its clock starts now, on the test's clock
        testing::internal::CaptureStdout();  // the start-up lines
        game.init();
        testing::internal::GetCapturedStdout();
        Garden::instance().open(folder.string());
        ASSERT_EQ(gPlant.roots.size(), 1u);
        firstRoot = gPlant.roots[0];
    }

    // The plant as start-up makes it, untouched.
    ::testing::AssertionResult aNewPlant() const {
        if (gPlant.roots.size() != 1 || gPlant.roots[0] != firstRoot) {
            return ::testing::AssertionFailure() << "not the root start-up made";
        }
        const Stem& root = *firstRoot;
        if (root.state != Growing || root.age != 0 || !root.children.empty()) {
            return ::testing::AssertionFailure()
                   << "the root is in state " << root.state << " at age " << root.age << " with "
                   << root.children.size() << " children";
        }
        return ::testing::AssertionSuccess();
    }

    std::vector<uint8_t> stemBytes() const { return encodeGarden(gPlant.roots); }

    WorkingFolder working;  // no res/: every image loads as "cannot read."
    ScratchFolder scratch;
    fs::path folder;
    Game game;
    Stem* firstRoot = nullptr;
};

// A grown plant of a few hundred stems, saved by playing it and ending the
// game, comes back stem for stem; play then goes on from it.
TEST_F(GameWithGardens, CBringsBackTheLastGardenAsItWasAndItGrowsOn) {
    startGame();
    seedRandom(12);
    click();
    click();
    runFor(game, 6000);
    ASSERT_GT(preorder(gPlant.roots).size(), 100u);
    game.end();
    const std::vector<uint8_t> saved = stemBytes();
    ASSERT_EQ(readBytes(folder / kNewGarden), saved);

    startGame();
    testing::internal::CaptureStdout();
    onKeyboard('c', 400, 400);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gScreen, Instructions);
    EXPECT_EQ(stemBytes(), saved);
    EXPECT_TRUE(treeInvariantsHold(gPlant));

    // Nothing grows on the instructions page; then play goes on from the
    // saved ages.
    runFor(game, 1000);
    EXPECT_EQ(stemBytes(), saved);
    const float age = gPlant.roots[0]->age;
    click();
    ASSERT_EQ(gScreen, Playing);
    runFor(game, 1000);
    EXPECT_NEAR(gPlant.roots[0]->age, age + 1.0f, 1e-3);
    EXPECT_TRUE(treeInvariantsHold(gPlant));

    // Saved into the same file at the end: no new garden.
    game.end();
    EXPECT_EQ(readBytes(folder / kNewGarden), stemBytes());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(GameWithGardens, CWithoutAGardenAndOtherKeysLeaveTheTitlePage) {
    startGame();
    for (unsigned char key : {'c', 'C', 'x'}) {
        testing::internal::CaptureStdout();
        onKeyboard(key, 400, 400);
        onKeyboardUp(key, 400, 400);
        // Only c says that there is nothing to continue.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  key == 'c' ? "\nThere is no garden to continue yet: press Enter, or click, to "
                               "start a new plant."
                             : "")
            << key;
        EXPECT_EQ(gScreen, Title) << key;
    }
    EXPECT_TRUE(aNewPlant());
    // With a garden saved, only c continues it, and only on the title page.
    writeBytes(folder / kOldGarden, stemBytes());
    onKeyboard('C', 400, 400);
    EXPECT_EQ(gScreen, Title);
    click();
    onKeyboard('c', 400, 400);
    EXPECT_EQ(gScreen, Instructions);
    EXPECT_TRUE(aNewPlant());
}

// A click on the title page starts a new plant even with a garden saved;
// played and ended, it is a file of its own beside the old one.
TEST_F(GameWithGardens, AClickStartsANewGardenBesideTheOld) {
    startGame();
    makeChild(gPlant.roots[0], 80, 1);
    const std::vector<uint8_t> old = stemBytes();
    writeBytes(folder / kOldGarden, old);
    startGame();
    click();
    EXPECT_TRUE(aNewPlant());
    click();
    runFor(game, 200);
    game.end();
    EXPECT_EQ(readBytes(folder / kOldGarden), old);
    EXPECT_EQ(readBytes(folder / kNewGarden), stemBytes());
}

// A garden file given at start-up (the command line; in the browser, Open a
// garden file) goes on as a copy: a new garden saved at once in the gardens
// folder, the instructions page next; the file given is never written to,
// even when the copy is played and the game ends. A file that is not a garden
// is said in one line and changes nothing.
TEST_F(GameWithGardens, AGivenGardenFileGoesOnAsACopyAndIsNeverWritten) {
    startGame();
    makeChild(makeChild(gPlant.roots[0], 80, 1), 100, 1);
    const std::vector<uint8_t> given = encodeGarden(gPlant.roots);
    const fs::path elsewhere = fs::path(scratch.path("carried.garden"));
    writeBytes(elsewhere, given);
    std::vector<uint8_t> damaged = given;
    damaged[damaged.size() - 5] ^= 0x40;
    const fs::path broken = fs::path(scratch.path("broken.garden"));
    writeBytes(broken, damaged);

    struct Case {
        fs::path file;
        bool continues;
        std::string console;
    };
    const Case cases[] = {
        {elsewhere, true, ""},
        {broken, false,
         "\nCannot continue the garden " + broken.string() +
             ": damaged: its checksum does not match its contents; a new plant is started."},
        {fs::path(scratch.path("missing.garden")), false,
         "\nCannot continue the garden " + scratch.path("missing.garden") +
             ": cannot be read: No such file or directory; a new plant is started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        fs::remove_all(folder);
        fs::create_directories(folder);
        startGame();
        testing::internal::CaptureStdout();
        EXPECT_EQ(game.continueFile(c.file.c_str()), c.continues);
        Garden::instance().waitForSaves();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
        if (!c.continues) {
            EXPECT_EQ(gScreen, Title);
            EXPECT_TRUE(aNewPlant());
            EXPECT_TRUE(fs::is_empty(folder));
            continue;
        }
        EXPECT_EQ(gScreen, Instructions);
        EXPECT_EQ(stemBytes(), given);
        EXPECT_EQ(readBytes(folder / kNewGarden), given) << "the copy is not saved at once";
        click();
        runFor(game, 500);
        game.end();
        EXPECT_EQ(readBytes(folder / kNewGarden), stemBytes());
        EXPECT_NE(stemBytes(), given);
    }
    EXPECT_EQ(readBytes(elsewhere), given);
    EXPECT_EQ(readBytes(broken), damaged);
}

// ---------------------------------------------------------------------------
// Damaged gardens. The last garden is kOldGarden, made from this plant:
//   0 root, 1 and 4 its shoots, 2 above 1, 3 above 2, 5 above 4.
struct Damage {
    const char* name;
    const char* problem;  // what the console line says after the file's name
    void (*damage)(std::vector<uint8_t>& bytes);
    bool reseal;  // the checksum made again, so that the check after it has to see the fault
};

// Names the case in test listings, instead of its bytes.
void PrintTo(const Damage& d, std::ostream* out) {
    *out << d.name;
}

uint32_t at32(const std::vector<uint8_t>& bytes, std::size_t at) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}
void set32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t v) {
    std::memcpy(&bytes[at], &v, 4);
}
std::size_t stem(int i) {
    return 20 + 48 * static_cast<std::size_t>(i);
}

const Damage kDamages[] = {
    {"Empty", "the file is empty", [](std::vector<uint8_t>& b) { b.clear(); }, false},
    {"CutShort", "cut short: it says it holds 6 stems, which take 308 bytes, but the file has 154",
     [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, false},
    {"CutInTheHeader", "cut short: 12 bytes, less than the 20 of a header",
     [](std::vector<uint8_t>& b) { b.resize(12); }, false},
    {"Foreign", "not a garden file",
     [](std::vector<uint8_t>& b) {
         const char text[] = "Milk, eggs, flour, and seeds for the garden.\n";
         b.assign(text, text + sizeof text - 1);
     },
     false},
    {"NewerVersion", "saved by a newer version of the game (format 2; this one reads 1)",
     [](std::vector<uint8_t>& b) { set32(b, 8, 2); }, true},
    {"OneByteChanged", "damaged: its checksum does not match its contents",
     [](std::vector<uint8_t>& b) { b[stem(3) + 12] ^= 0x10; }, false},
    {"ParentOutOfRange", "damaged: stem 5 names stem 99 as its parent, of 6 stems",
     [](std::vector<uint8_t>& b) { set32(b, stem(5), 99); }, true},
    {"Cycle", "damaged: stem 1 names stem 2 as its parent, which does not come before it",
     [](std::vector<uint8_t>& b) {
         set32(b, stem(1), 2);
         set32(b, stem(2), 1);
     },
     true},
    {"NotInPreOrder",
     "damaged: stem 5's parent, stem 1, is not above the stem before it, so the stems are not in "
     "the plant's order",
     [](std::vector<uint8_t>& b) { set32(b, stem(5), 1); }, true},
    {"CountLargerThanTheFile",
     "cut short: it says it holds 1000 stems, which take 48020 bytes, but the file has 308",
     [](std::vector<uint8_t>& b) { set32(b, 12, 1000); }, true},
    {"BytesAfterTheLastStem", "damaged: 10 bytes follow its last stem",
     [](std::vector<uint8_t>& b) { b.resize(b.size() + 10, 0); }, true},
    {"NaNLength", "damaged: stem 2's length is not a number",
     [](std::vector<uint8_t>& b) { set32(b, stem(2) + 28, 0x7FC00000); }, true},
    {"InfiniteAge", "damaged: stem 4's age is infinite",
     [](std::vector<uint8_t>& b) { set32(b, stem(4) + 36, 0x7F800000); }, true},
    {"LengthOutOfRange", "damaged: stem 3's length 40 lies outside [0, 1.25]",
     [](std::vector<uint8_t>& b) {
         const float forty = 40;
         std::memcpy(&b[stem(3) + 28], &forty, 4);
     },
     true},
    {"WrongDepth", "damaged: stem 3 has depth 7, but stands 3 below its root",
     [](std::vector<uint8_t>& b) { set32(b, stem(3) + 4, 7); }, true},
    {"UnknownState", "damaged: stem 2 is in state 9, which the game does not know",
     [](std::vector<uint8_t>& b) { b[stem(2) + 44] = 9; }, true},
    {"NoStems", "damaged: it holds no stems",
     [](std::vector<uint8_t>& b) {
         b.resize(20);
         set32(b, 12, 0);
     },
     true},
};

class DamagedGarden : public GameWithGardens, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedGarden, IsSaidInOneLineLeavesANewPlantAndStaysAsItWas) {
    const Damage& d = GetParam();
    startGame();
    Stem* root = gPlant.roots[0];
    Stem* one = makeChild(root, 80, 1);
    makeChild(makeChild(one, 70, 1), 60, 1);
    makeChild(makeChild(root, 100, 1), 110, 1);
    std::vector<uint8_t> bytes = stemBytes();
    ASSERT_EQ(bytes.size(), stem(6));
    ASSERT_EQ(at32(bytes, stem(5)), 4u);
    d.damage(bytes);
    if (d.reseal) {
        sealGarden(bytes);
    }
    const fs::path file = folder / kOldGarden;
    writeBytes(file, bytes);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    startGame();
    testing::internal::CaptureStdout();
    onKeyboard('c', 400, 400);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nCannot continue the garden " +
                                                          file.string() + ": " + d.problem +
                                                          "; a new plant is started.");
    EXPECT_EQ(gScreen, Instructions);
    EXPECT_TRUE(aNewPlant());

    // Played and ended, the new plant is a garden of its own; the damaged
    // file is as it was.
    click();
    runFor(game, 500);
    game.end();
    EXPECT_EQ(readBytes(file), bytes);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(readBytes(folder / kNewGarden), stemBytes());
}

INSTANTIATE_TEST_SUITE_P(Gardens, DamagedGarden, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.name);
                         });

// What is not a readable file at all: the last garden's name taken by a
// folder or a named pipe (which must not leave the game waiting), a file too
// large to be a garden (read no further than its size), and a gardens folder
// that cannot be read.
TEST_F(GameWithGardens, GardensThatCannotBeReadAreSaidInOneLineEach) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& folder);
        std::string (*line)(const fs::path& folder);
    };
    const Case cases[] = {
        {"a folder with a garden's name",
         [](const fs::path& f) { fs::create_directories(f / kOldGarden); },
         [](const fs::path& f) {
             return "\nCannot continue the garden " + (f / kOldGarden).string() +
                    ": not a file; a new plant is started.";
         }},
        {"a named pipe with a garden's name, which no one writes to",
         [](const fs::path& f) { mkfifo((f / kOldGarden).c_str(), 0600); },
         [](const fs::path& f) {
             return "\nCannot continue the garden " + (f / kOldGarden).string() +
                    ": not a file; a new plant is started.";
         }},
        {"a file too large to be a garden",
         [](const fs::path& f) {
             writeBytes(f / kOldGarden, {0x89, 'V', 'Z', 'G'});
             fs::resize_file(f / kOldGarden, 500000000);  // sparse: nothing written
         },
         [](const fs::path& f) {
             return "\nCannot continue the garden " + (f / kOldGarden).string() +
                    ": too large to be a garden (500000000 bytes); a new plant is started.";
         }},
        {"a gardens folder that is a file",
         [](const fs::path& f) {
             fs::remove_all(f);
             writeBytes(f, {'x'});
         },
         [](const fs::path& f) {
             return "\nCannot read the gardens folder " + f.string() +
                    ": Not a directory; a new plant is started.";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(folder);
        startGame();
        testing::internal::CaptureStdout();
        onKeyboard('c', 400, 400);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line(folder));
        EXPECT_EQ(gScreen, Instructions);
        EXPECT_TRUE(aNewPlant());
        gScreen = Title;
    }
}

}  // namespace
