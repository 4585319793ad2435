// Keeping gardens on the disk: where they live, a file for each garden that
// no other garden's save touches, the last garden found among other files,
// saves every 30 seconds of play and at the end, and a failed write that is
// said in one line and keeps the last save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "render/Sprites.h"
#include "support/StemTree.h"
#include "support/TgaFiles.h"

namespace fs = std::filesystem;

namespace {

time_t gNow = 0;

time_t fixedClock() {
    return gNow;
}

const std::vector<uint8_t> kNotOurs = {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'};

class GardenKeeping : public ::testing::Test {
  protected:
    void SetUp() override {
        // No GL context here: the stems' sprites count as made.
        gStalkList = gStalkTexture = gJointList = gJointTexture = 0;
        folder = fs::path(scratch.path("data")) / "vizidev" / "gardens";
        gNow = 1767225600;  // 2026-01-01T00-00-00Z
        gWallClock = fixedClock;
    }
    void TearDown() override { clearPlant(plant); }

    // The plant becomes a root with a chain of shoots above it.
    void grow(int shoots) {
        clearPlant(plant);
        Stem* stem = makeStem(nullptr, 0, 3.75f, 90, 1);
        plant.addRoot(stem);
        for (int i = 0; i < shoots; ++i) {
            stem = makeChild(stem, 90 + i, 0.75f);
        }
    }

    // The number of stems of a garden file, 0 when it does not read.
    std::size_t stemsIn(const std::string& name) const {
        const std::vector<uint8_t> bytes = readBytes(folder / name);
        std::vector<Stem*> roots;
        std::string problem;
        if (!decodeGarden(bytes.data(), bytes.size(), roots, problem)) {
            ADD_FAILURE() << name << ": " << problem;
            return 0;
        }
        const std::size_t stems = preorder(roots).size();
        for (Stem* root : roots) {
            delete root;
        }
        return stems;
    }

    // A garden file of the given number of stems, as a save makes it.
    void makeGardenFile(const std::string& name, int stems) {
        grow(stems - 1);
        fs::create_directories(folder);
        writeBytes(folder / name, encodeGarden(plant.roots));
    }

    ScratchFolder scratch;
    fs::path folder;
    Plant plant;
};

TEST_F(GardenKeeping, FolderIsUnderXdgDataHomeOrTheHomeFolder) {
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string data = savedData ? savedData : "";
    const std::string home = savedHome ? savedHome : "";
    struct Case {
        const char* data;  // nullptr: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/somewhere/data", "/somewhere/data/vizidev/gardens"},
        {"/somewhere/data/", "/somewhere/data/vizidev/gardens"},
        {nullptr, "/home/player/.local/share/vizidev/gardens"},
        {"", "/home/player/.local/share/vizidev/gardens"},
        // A relative path is no valid value: the default stands.
        {"relative/data", "/home/player/.local/share/vizidev/gardens"},
    };
    setenv("HOME", "/home/player", 1);
    for (const Case& c : cases) {
        if (c.data == nullptr) {
            unsetenv("XDG_DATA_HOME");
        } else {
            setenv("XDG_DATA_HOME", c.data, 1);
        }
        EXPECT_EQ(gardenFolder(), c.expected) << (c.data ? c.data : "(unset)");
    }
    if (savedData) {
        setenv("XDG_DATA_HOME", data.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    if (savedHome) {
        setenv("HOME", home.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

// Gardens begun in the same second, one of them beside a file that already
// has the name it would take: each gets a file of its own, and each later
// save replaces only its own.
TEST_F(GardenKeeping, GardensBegunInTheSameSecondGetFilesOfTheirOwn) {
    const std::string second = "2026-01-01T00-00-00Z";
    Garden a, b, c;
    for (Garden* garden : {&a, &b, &c}) {
        garden->open(folder.string());
        garden->beginNew();
        EXPECT_EQ(garden->fileName(), "") << "named before its first save";
    }
    grow(1);
    a.save(plant);
    a.waitForSaves();
    grow(2);
    b.save(plant);
    b.waitForSaves();
    writeBytes(folder / (second + "-3.garden"), kNotOurs);
    grow(3);
    c.save(plant);
    c.waitForSaves();
    EXPECT_EQ(a.fileName(), second + ".garden");
    EXPECT_EQ(b.fileName(), second + "-2.garden");
    EXPECT_EQ(c.fileName(), second + "-4.garden");
    EXPECT_EQ(namesIn(folder),
              (std::vector<std::string>{second + "-2.garden", second + "-3.garden",
                                        second + "-4.garden", second + ".garden"}));

    // Each saves again: its own file changes, no other.
    const std::vector<uint8_t> aBefore = readBytes(folder / a.fileName());
    const std::vector<uint8_t> cBefore = readBytes(folder / c.fileName());
    grow(9);
    b.save(plant);
    b.waitForSaves();
    EXPECT_EQ(stemsIn(b.fileName()), 10u);
    EXPECT_EQ(readBytes(folder / a.fileName()), aBefore);
    EXPECT_EQ(readBytes(folder / c.fileName()), cBefore);
    EXPECT_EQ(readBytes(folder / (second + "-3.garden")), kNotOurs);
    EXPECT_EQ(namesIn(folder).size(), 4u);
}

// The newest by the time in its name, then by its number; names that are not
// a garden's are left alone, and so are temporary files of saves under way.
TEST_F(GardenKeeping, TheLastGardenIsTheNewestByItsName) {
    makeGardenFile("2025-06-01T10-00-00Z.garden", 2);
    makeGardenFile("2026-03-01T09-30-00Z.garden", 3);
    makeGardenFile("2026-03-01T09-30-00Z-2.garden", 4);
    makeGardenFile("2026-03-01T09-30-00Z-10.garden", 5);
    for (const char* other : {"notes.garden", "2027-01-01T00-00-00Z.garden.bak",
                              ".2027-01-01T00-00-00Z.garden.77.tmp", "2027-01-01T00-00-00Z.txt",
                              "2027-01-01T00-00-00Z-0.garden", "2027-01-01 00-00-00Z.garden"}) {
        writeBytes(folder / other, kNotOurs);
    }
    clearPlant(plant);
    plant.addRoot(makeStem(nullptr, 0, 3.75f, 90, 1));
    Garden garden;
    garden.open(folder.string());
    ASSERT_EQ(garden.continueLast(plant), Garden::Continued::Continued);
    EXPECT_EQ(preorder(plant.roots).size(), 5u);
    EXPECT_EQ(garden.fileName(), "2026-03-01T09-30-00Z-10.garden");
}

TEST_F(GardenKeeping, WithoutAGardenContinuingChangesNothing) {
    for (bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder ? "a folder with no garden in it" : "no folder");
        if (withFolder) {
            fs::create_directories(folder);
            writeBytes(folder / "notes.txt", kNotOurs);
        }
        clearPlant(plant);
        Stem* root = makeStem(nullptr, 0, 3.75f, 90, 1);
        plant.addRoot(root);
        Garden garden;
        garden.open(folder.string());
        testing::internal::CaptureStdout();
        EXPECT_EQ(garden.continueLast(plant), Garden::Continued::NothingSaved);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(plant.roots.size(), 1u);
        EXPECT_EQ(plant.roots[0], root);
        garden.end(plant);
    }
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"notes.txt"});
}

// A continued garden is saved into its own file: other gardens stay as they
// were, and no new file appears.
TEST_F(GardenKeeping, AContinuedGardenIsSavedIntoItsOwnFile) {
    makeGardenFile("2025-06-01T10-00-00Z.garden", 2);
    makeGardenFile("2026-03-01T09-30-00Z.garden", 3);
    const std::vector<uint8_t> older = readBytes(folder / "2025-06-01T10-00-00Z.garden");
    Garden garden;
    garden.open(folder.string());
    ASSERT_EQ(garden.continueLast(plant), Garden::Continued::Continued);
    makeChild(plant.roots[0], 45, 1);
    garden.played(0.5, plant);
    garden.end(plant);
    EXPECT_EQ(stemsIn("2026-03-01T09-30-00Z.garden"), 4u);
    EXPECT_EQ(readBytes(folder / "2025-06-01T10-00-00Z.garden"), older);
    EXPECT_EQ(namesIn(folder).size(), 2u);
}

// Thirty seconds of play between saves, counted over frames of any length;
// at the end a garden is saved only if it was played, and end returns with
// the file written.
TEST_F(GardenKeeping, SavedEveryThirtySecondsOfPlayAndAtTheEnd) {
    const std::string file = "2026-01-01T00-00-00Z.garden";
    Garden unplayed;
    unplayed.open(folder.string());
    unplayed.beginNew();
    grow(1);
    unplayed.end(plant);
    EXPECT_FALSE(fs::exists(folder)) << "a garden never played was saved";

    Garden garden;
    garden.open(folder.string());
    grow(1);
    garden.played(40, plant);
    garden.end(plant);
    EXPECT_FALSE(fs::exists(folder)) << "a garden never chosen was saved";

    garden.open(folder.string());
    garden.beginNew();
    for (int frame = 0; frame < 299; ++frame) {
        garden.played(0.1, plant);
    }
    grow(2);
    garden.played(0.05, plant);  // 29.95 s
    EXPECT_FALSE(fs::exists(folder / file)) << "saved before 30 s of play";
    garden.played(0.1, plant);
    grow(3);
    garden.played(29.8, plant);
    garden.played(0.1, plant);  // 29.9 s since the save
    grow(4);
    // No wait here: end returns once the save is on the disk.
    garden.end(plant);
    EXPECT_EQ(stemsIn(file), 5u);
    garden.played(60, plant);  // after the end nothing more is saved
    grow(6);
    garden.played(60, plant);
    EXPECT_EQ(stemsIn(file), 5u);
}

// A bud or a cut is saved after a second of play, long before the 30 s save,
// so that a game killed soon after keeps it; a drag that changes the plant at
// every step is saved once a second, not at every step; and what was saved
// is what the plant held at that moment.
TEST_F(GardenKeeping, ABudOrACutIsSavedAfterASecondOfPlay) {
    const std::string file = "2026-01-01T00-00-00Z.garden";
    Garden garden;
    garden.open(folder.string());
    garden.beginNew();
    grow(3);
    for (int frame = 0; frame < 50; ++frame) {
        garden.played(0.1, plant);
    }
    EXPECT_FALSE(fs::exists(folder / file)) << "saved before any change or 30 s of play";

    plant.drag(0, 3.75f + 0.8f, false, true);  // a cut at the root's tip: the root alone is left
    ASSERT_EQ(plant.roots.front()->children.size(), 0u);
    garden.played(0.5, plant);
    garden.waitForSaves();
    EXPECT_FALSE(fs::exists(folder / file)) << "saved half a second after the cut";
    garden.played(0.6, plant);
    garden.waitForSaves();
    EXPECT_EQ(stemsIn(file), 1u) << "the cut is not saved a second after it";

    // A drag that buds at every step of 0.1 s: one save each second of it.
    // The plant has a stem more at each step, so each save shows which step
    // it caught.
    std::vector<std::size_t> saved{1};
    for (int step = 0; step < 25; ++step) {
        grow(step + 2);
        plant.drag(0, 3.75f + 0.8f, true, false);
        garden.played(0.1, plant);
        garden.waitForSaves();
        if (stemsIn(file) != saved.back()) {
            saved.push_back(stemsIn(file));
        }
    }
    ASSERT_EQ(saved.size(), 3u) << "a 2.5 s drag is not saved once each second of it";
    EXPECT_GE(saved.back(), 22u) << "the last save is not the plant of its moment";
    // Its last steps a second later.
    garden.played(1, plant);
    garden.waitForSaves();
    EXPECT_EQ(stemsIn(file), 27u);

    // Once saved, nothing more until the next change or 30 s.
    grow(40);
    garden.played(0.5, plant);
    garden.played(0.5, plant);
    garden.played(0.5, plant);
    garden.waitForSaves();
    EXPECT_EQ(stemsIn(file), 27u) << "saved again with no change";
}

// A write that fails (the file grows past what the process may write, as on
// a full disk): one console line naming the file and the failure, the last
// save as it was, no temporary file left, and the next save works.
TEST_F(GardenKeeping, AFailedWriteIsSaidInOneLineAndTheLastSaveStays) {
    const std::string file = "2026-01-01T00-00-00Z.garden";
    Garden garden;
    garden.open(folder.string());
    garden.beginNew();
    grow(2);
    garden.save(plant);
    garden.end(plant);
    const std::vector<uint8_t> lastSave = readBytes(folder / file);
    ASSERT_EQ(lastSave.size(), 20u + 3 * 48);

    garden.open(folder.string());
    ASSERT_EQ(garden.continueLast(plant), Garden::Continued::Continued);
    grow(100);  // 4868 bytes, past the limit below
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    limit.rlim_cur = 1000;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGXFSZ, &ignore, &previous);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    testing::internal::CaptureStdout();
    garden.save(plant);
    garden.end(plant);
    const std::string console = testing::internal::GetCapturedStdout();
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(console, "\nCannot save the garden " + folder.string() + "/" + file +
                           ": writing: File too large; its last save stays as it was.");
    EXPECT_EQ(readBytes(folder / file), lastSave);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{file});

    garden.open(folder.string());
    ASSERT_EQ(garden.continueLast(plant), Garden::Continued::Continued);
    grow(100);
    garden.save(plant);
    garden.end(plant);
    EXPECT_EQ(stemsIn(file), 101u);
}

TEST_F(GardenKeeping, AFolderThatCannotBeMadeIsSaidInOneLine) {
    fs::create_directories(folder.parent_path());
    writeBytes(folder, kNotOurs);  // a file where the folder should be
    Garden garden;
    garden.open(folder.string());
    garden.beginNew();
    grow(1);
    testing::internal::CaptureStdout();
    garden.save(plant);
    garden.end(plant);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nCannot save the garden " + folder.string() +
                  "/2026-01-01T00-00-00Z.garden: making the folder: Not a directory; its last "
                  "save stays as it was.");
    EXPECT_EQ(readBytes(folder), kNotOurs);
}

// A save killed part way leaves its temporary file; a later save removes it
// once it is an hour old, and leaves a younger one, which may be another
// game's save under way.
TEST_F(GardenKeeping, LeftoverTemporaryFilesGoOnceTheyAreAnHourOld) {
    fs::create_directories(folder);
    const fs::path old = folder / ".2025-06-01T10-00-00Z.garden.4242.tmp";
    const fs::path young = folder / ".2025-06-01T10-00-00Z.garden.4243.tmp";
    writeBytes(old, kNotOurs);
    writeBytes(young, kNotOurs);
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(2));
    fs::last_write_time(young, fs::file_time_type::clock::now() - std::chrono::minutes(10));
    Garden garden;
    garden.open(folder.string());
    garden.beginNew();
    grow(1);
    garden.save(plant);
    garden.end(plant);
    EXPECT_EQ(namesIn(folder),
              (std::vector<std::string>{young.filename().string(), "2026-01-01T00-00-00Z.garden"}));
}

}  // namespace

// In a browser the stored gardens are read a moment after the title page
// shows, and a click may come first: the garden it begins is kept when the
// folder opens, and saved there at the next frame of play.
TEST_F(GardenKeeping, AGardenBegunBeforeTheFolderOpensIsKeptAndSavedThere) {
    Garden garden;
    garden.beginNew();
    grow(2);
    garden.played(0.02, plant);  // no folder yet: nowhere to save
    garden.open(folder.string());
    EXPECT_TRUE(garden.isChosen()) << "the garden begun before the folder opened was forgotten";
    garden.played(0.02, plant);
    garden.waitForSaves();
    ASSERT_EQ(garden.fileName(), "2026-01-01T00-00-00Z.garden")
        << "the garden begun before the folder opened was not saved at the next frame";
    EXPECT_EQ(stemsIn(garden.fileName()), 3u);
}
