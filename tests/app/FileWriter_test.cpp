// Writing the game's files: a write that leaves the right bytes and nothing
// else, the next free name for a new file, and the removal of the temporary
// files that killed writes left, for gardens and photos alike, and nothing
// else.
#include "app/FileWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TgaFiles.h"

namespace fs = std::filesystem;

namespace {

const std::vector<uint8_t> kOld = {'o', 'l', 'd'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w', ' ', 'b', 'y', 't', 'e', 's', 0, 255};

// Into a folder not made yet, over a file and beside one: the bytes under
// the name, the file that must not be touched as it was, and no temporary
// file left either way.
TEST(FileWriter, WritesTheBytesAndLeavesNoTemporaryFile) {
    struct Case {
        const char* what;
        bool existing;  // the name holds kOld first
        bool replace;
        FileWrite expected;
        std::vector<uint8_t> after;
    };
    const Case cases[] = {
        {"a new file in a new folder", false, false, FileWrite::Written, kNew},
        {"a new file, replace or not", false, true, FileWrite::Written, kNew},
        {"over an existing file", true, true, FileWrite::Written, kNew},
        {"never over a file without replace", true, false, FileWrite::NameTaken, kOld},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const fs::path folder = fs::path(scratch.path("a")) / "b" / "c";
        if (c.existing) {
            fs::create_directories(folder);
            writeBytes(folder / "2026-01-01T00-00-00Z.png", kOld);
        }
        std::string error;
        EXPECT_EQ(writeFileAtomically(folder.string(), "2026-01-01T00-00-00Z.png", kNew, c.replace,
                                      error),
                  c.expected);
        EXPECT_EQ(error, "");
        EXPECT_EQ(readBytes(folder / "2026-01-01T00-00-00Z.png"), c.after);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"2026-01-01T00-00-00Z.png"});
    }
}

TEST(FileWriter, ANewFileTakesTheNextFreeNameAndTouchesNoOther) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path("photos");
    fs::create_directories(folder);
    const std::string name = "2026-01-01T00-00-00Z";
    // Taken: the plain name and -2, and -4 further on; a garden's file does
    // not take a photo's name.
    for (const char* taken : {"2026-01-01T00-00-00Z.png", "2026-01-01T00-00-00Z-2.png",
                              "2026-01-01T00-00-00Z-4.png", "2026-01-01T00-00-00Z-3.garden"}) {
        writeBytes(folder / taken, kOld);
    }
    std::string file;
    std::string error;
    ASSERT_EQ(
        writeUnderFreeName(folder.string(), name, ".png", kNew, file, error, writeFileAtomically),
        FileWrite::Written);
    EXPECT_EQ(file, name + "-3.png");
    EXPECT_EQ(readBytes(folder / file), kNew);
    ASSERT_EQ(
        writeUnderFreeName(folder.string(), name, ".png", kNew, file, error, writeFileAtomically),
        FileWrite::Written);
    EXPECT_EQ(file, name + "-5.png");
    for (const char* taken : {"2026-01-01T00-00-00Z.png", "2026-01-01T00-00-00Z-2.png",
                              "2026-01-01T00-00-00Z-4.png", "2026-01-01T00-00-00Z-3.garden"}) {
        EXPECT_EQ(readBytes(folder / taken), kOld) << taken;
    }
    EXPECT_EQ(namesIn(folder).size(), 6u);
}

std::vector<std::string> gTried;

FileWrite everyNameTaken(const std::string&, const std::string& name, const std::vector<uint8_t>&,
                         bool replace, std::string&) {
    EXPECT_FALSE(replace);
    gTried.push_back(name);
    return FileWrite::NameTaken;
}

FileWrite failsOnTheSecondName(const std::string&, const std::string& name,
                               const std::vector<uint8_t>&, bool, std::string& error) {
    gTried.push_back(name);
    if (gTried.size() == 1) {
        return FileWrite::NameTaken;
    }
    error = "writing: No space left on device";
    return FileWrite::Failed;
}

// A thousand names a second, then it gives up; a failure is not a taken name.
TEST(FileWriter, TheFreeNameGivesUpAfterAThousandAndStopsAtAFailure) {
    std::string file;
    std::string error;
    gTried.clear();
    EXPECT_EQ(writeUnderFreeName("/nowhere", "t", ".garden", kNew, file, error, everyNameTaken),
              FileWrite::NameTaken);
    ASSERT_EQ(gTried.size(), 1000u);
    EXPECT_EQ(gTried[0], "t.garden");
    EXPECT_EQ(gTried[1], "t-2.garden");
    EXPECT_EQ(gTried[999], "t-1000.garden");
    EXPECT_EQ(file, "t.garden");
    EXPECT_EQ(error, "every name for its time is taken");

    gTried.clear();
    error.clear();
    EXPECT_EQ(writeUnderFreeName("/nowhere", "t", ".png", kNew, file, error, failsOnTheSecondName),
              FileWrite::Failed);
    EXPECT_EQ(gTried, (std::vector<std::string>{"t.png", "t-2.png"}));
    EXPECT_EQ(file, "t-2.png");
    EXPECT_EQ(error, "writing: No space left on device");
}

// One folder holding every kind of file, each as old as the case says: the
// sweep leaves exactly the files that are not stale temporaries of the
// game's own writes.
TEST(FileWriter, TheSweepRemovesOnlyStaleTemporariesOfGardensAndPhotos) {
    enum Kind { File, Folder, Link };
    struct Case {
        std::string name;
        std::chrono::minutes age;
        Kind kind;
        bool remains;
    };
    using std::chrono::hours;
    using std::chrono::minutes;
    const std::string live = std::to_string(getpid());
    const Case cases[] = {
        // Left by killed writes, two hours ago.
        {".2025-06-01T10-00-00Z.garden.4242.tmp", hours(2), File, false},
        {".2025-06-01T10-00-00Z-3.garden.4242.tmp", hours(2), File, false},
        {".2025-06-01T10-00-00Z.png.4242.tmp", hours(2), File, false},
        {".2025-06-01T10-00-00Z-2.png.77.tmp", minutes(61), File, false},
        // Writes under way, in this process and another.
        {".2025-06-01T10-00-00Z.garden." + live + ".tmp", minutes(0), File, true},
        {".2025-06-01T10-00-00Z.png." + live + ".tmp", minutes(0), File, true},
        {".2025-06-01T10-00-00Z.png.4243.tmp", minutes(10), File, true},
        {".2025-06-01T10-00-00Z.garden.4243.tmp", minutes(59), File, true},
        // Finished files, however old.
        {"2025-06-01T10-00-00Z.garden", hours(2), File, true},
        {"2025-06-01T10-00-00Z-2.garden", hours(2), File, true},
        {"2025-06-01T10-00-00Z.png", hours(2), File, true},
        {"2025-06-01T10-00-00Z-2.png", hours(2), File, true},
        // Not the game's.
        {"notes.txt", hours(2), File, true},
        {".notes.tmp", hours(2), File, true},
        {".2025-06-01T10-00-00Z.jpg.4242.tmp", hours(2), File, true},
        {".2025-06-01T10-00-00Z.garden.bak.tmp", hours(2), File, true},
        {".2025-06-01T10-00-00Z.png.tmp", hours(2), File, true},
        {".garden.4242.tmp", hours(2), File, true},
        {"2025-06-01T10-00-00Z.garden.4242.tmp", hours(2), File, true},
        {".2025-06-01T10-00-00Z.png.4242.tmp.part", hours(2), File, true},
        {".kept.garden.4242.tmp", hours(2), Folder, true},
        {".linked.png.4242.tmp", hours(2), Link, true},
    };
    ScratchFolder scratch;
    const fs::path folder = scratch.path("folder");
    fs::create_directories(folder);
    std::vector<std::string> remaining;
    for (const Case& c : cases) {
        const fs::path path = folder / c.name;
        if (c.kind == Folder) {
            fs::create_directory(path);
        } else if (c.kind == Link) {
            fs::create_symlink(folder / "notes.txt", path);
        } else {
            writeBytes(path, kOld);
        }
        // Each entry's own time: a link's, not its target's.
        const timespec when = {std::time(nullptr) - static_cast<time_t>(c.age.count() * 60), 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
        if (c.remains) {
            remaining.push_back(c.name);
        }
    }
    std::sort(remaining.begin(), remaining.end());
    removeStaleTemporaries(folder.string());
    EXPECT_EQ(namesIn(folder), remaining);
    EXPECT_EQ(readBytes(folder / "2025-06-01T10-00-00Z.png"), kOld);
}

// The sweep comes with every write, whatever the folder: a photo's write
// clears what a killed photo left.
TEST(FileWriter, AWriteSweepsItsFolderFirst) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path("photos");
    fs::create_directories(folder);
    const fs::path stale = folder / ".2025-06-01T10-00-00Z.png.4242.tmp";
    writeBytes(stale, kOld);
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
    std::string file;
    std::string error;
    ASSERT_EQ(writeUnderFreeName(folder.string(), "2026-01-01T00-00-00Z", ".png", kNew, file, error,
                                 writeFileAtomically),
              FileWrite::Written);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"2026-01-01T00-00-00Z.png"});
}

}  // namespace
