// kill -9 during saves: the game continues a garden of 30,000 stems, plays
// it a few frames, is told to end with SIGTERM, which saves the garden, and
// is killed with SIGKILL at a random instant of that, fifty times over. Every
// garden left behind must load, and hold either the save before the kill or
// the one under way: never a broken file, never a lost one.
//
// The game's frames are stepped, but the kills race the writer's thread in
// real time, which is the point. How long it takes from SIGTERM until the
// save is renamed over the garden is measured first, twice, without a kill;
// the kills fall at random within a window that starts at the shorter time.
// That time is only a first guess: the first games of a run are slower than
// the later ones, and a loaded machine slower still. So the window follows
// the kills: it shrinks after a kill that found the new save in place and
// grows after one that found the previous save, and the kills keep landing on
// both sides of the rename, and some during the write, whatever the machine's
// speed and load.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/played/Played.h"

using namespace played;

namespace {

constexpr const char* kGarden = "2026-01-01T00-00-00Z.garden";
constexpr int kKills = 50;

// What a kill left in the gardens' folder.
struct LeftBehind {
    int stems = -1;       // in the garden's file
    int temporaries = 0;  // files of saves cut short
};

// Every file in the folder: the garden loads, and nothing else is there but
// temporary files of saves that were cut short (".NAME.PID.tmp").
LeftBehind checkFolder(const std::string& folder) {
    LeftBehind left;
    bool found = false;
    const std::string temporary = std::string(".") + kGarden + ".";
    for (const std::string& name : filesIn(folder)) {
        if (name == kGarden) {
            found = true;
            std::string problem;
            left.stems = loadedStems(folder + "/" + name, problem);
            EXPECT_GE(left.stems, 0) << "the garden left behind does not load: " << problem;
        } else if (name.compare(0, temporary.size(), temporary) == 0 && name.size() > 4 &&
                   name.compare(name.size() - 4, 4, ".tmp") == 0) {
            ++left.temporaries;
        } else {
            ADD_FAILURE() << "a file that is no garden of this test was left behind: " << name;
        }
    }
    EXPECT_TRUE(found) << "the garden's file is gone";
    return left;
}

// Starts the game (again), continues the garden with c and plays a few
// frames; the state of the plant the next save will write.
Json continueAndPlay(GameProcess& game, const std::string& garden) {
    if (!game.start()) {
        ADD_FAILURE() << game.problem;
        return Json();
    }
    game.step(1);
    game.key('c');
    const Json page = game.step(1);
    EXPECT_EQ(page["screen"].string(), "instructions") << "c did not turn to the instructions page";
    game.click(400, 400);
    // The garden counts as played from its first playing frame; a few more
    // sway it, so that the save under way differs from the one before.
    game.step(1);
    const std::string saved = gardenChecksum(garden);
    const Json played = game.stepUntil(
        [&saved](const Json& now) {
            return now["screen"].string() == "playing" &&
                   now["plant"]["checksum"].string() != saved;
        },
        50);
    EXPECT_EQ(played["screen"].string(), "playing") << "a click did not begin play";
    EXPECT_EQ(played["plant"]["stems"].integer(), gardenStems(garden))
        << "the continued garden does not show all its stems";
    EXPECT_NE(played["plant"]["checksum"].string(), saved)
        << "50 frames of play left the plant as it was saved: a save could not be told from "
           "the one before";
    EXPECT_EQ(game.console().find("Cannot"), std::string::npos) << game.console();
    return played;
}

// Watches a folder for a file renamed into it, as a save puts the garden in
// place, and the game for its end.
class RenameWatch {
  public:
    RenameWatch(const std::string& folder, pid_t game)
        : renames(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)),
          end(static_cast<int>(syscall(SYS_pidfd_open, game, 0))) {
        if (renames >= 0) {
            inotify_add_watch(renames, folder.c_str(), IN_MOVED_TO);
        }
    }
    ~RenameWatch() {
        for (const int handle : {renames, end}) {
            if (handle >= 0) {
                close(handle);
            }
        }
    }
    RenameWatch(const RenameWatch&) = delete;
    RenameWatch& operator=(const RenameWatch&) = delete;

    enum Outcome { Renamed, GameEnded, TimedOut };
    // What came first, within seconds. A game that ended in the same instant
    // as its rename counts as renamed.
    Outcome wait(int seconds) {
        pollfd watched[2] = {{renames, POLLIN, 0}, {end, POLLIN, 0}};
        if (poll(watched, 2, seconds * 1000) <= 0) {
            return TimedOut;
        }
        return watched[0].revents != 0 ? Renamed : GameEnded;
    }

  private:
    int renames;
    int end;  // the game's pidfd, readable once it has ended
};

}  // namespace

TEST(GardenKill, EveryGardenLeftBehindLoads) {
    GameProcess game;
    const std::string grown = GameProcess::caseFolder() + "/grown.garden";
    const std::string grow = std::string(VIZIDEV_GARDEN_TOOL) + " grow " + grown + " 30000 11";
    ASSERT_EQ(std::system((grow + " >/dev/null").c_str()), 0)
        << "the garden tool could not grow a garden of 30,000 stems";
    const std::string folder = GameProcess::caseFolder() + "/data/vizidev/gardens";
    const std::string garden = folder + "/" + kGarden;
    fs::create_directories(folder);
    fs::copy_file(grown, garden);

    // Ending with SIGTERM saves the garden; how long until the save is in place.
    long window = -1;
    for (int run = 1; run <= 2; ++run) {
        const Json played = continueAndPlay(game, garden);
        ASSERT_FALSE(::testing::Test::HasFailure())
            << "stopped at the first failure, in SIGTERM's run " << run << " without a kill";
        RenameWatch watch(folder, game.pid());
        const auto sent = std::chrono::steady_clock::now();
        kill(game.pid(), SIGTERM);
        const RenameWatch::Outcome outcome = watch.wait(replyDeadlineSeconds());
        ASSERT_NE(outcome, RenameWatch::GameEnded)
            << "SIGTERM ended the game with no save renamed over the garden: a save must be "
               "written beside the garden and renamed over it, so that a kill never leaves half "
               "of one";
        ASSERT_NE(outcome, RenameWatch::TimedOut)
            << "SIGTERM put no save of the garden in place within " << replyDeadlineSeconds()
            << " s";
        const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - sent)
                                                .count());
        EXPECT_EQ(game.waitForExit(), 128 + SIGTERM) << "SIGTERM did not end the game";
        const LeftBehind left = checkFolder(folder);
        EXPECT_EQ(gardenChecksum(garden), played["plant"]["checksum"].string())
            << "SIGTERM did not save the garden as it was played";
        ASSERT_FALSE(::testing::Test::HasFailure())
            << "stopped at the first failure, in SIGTERM's run " << run << " without a kill";
        std::printf("SIGTERM to the save in place: about %ld ms; the garden holds %d stems\n", took,
                    left.stems);
        window = window < 0 ? took : std::min(window, took);
    }

    // SIGKILL at random instants of the saves leaves the last save or the new one.
    std::mt19937 random{std::random_device()()};
    int keptPrevious = 0;
    int keptNew = 0;
    int cutWrites = 0;
    for (int round = 1; round <= kKills; ++round) {
        const std::string before = gardenChecksum(garden);
        const Json played = continueAndPlay(game, garden);
        ASSERT_FALSE(::testing::Test::HasFailure())
            << "stopped at the first failure, before kill " << round;
        const long delay = std::uniform_int_distribution<long>(0, window)(random);
        kill(game.pid(), SIGTERM);
        // The random instant itself: nothing to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const int status = game.stop(SIGKILL);
        EXPECT_TRUE(status == 128 + SIGKILL || status == 128 + SIGTERM)
            << "the game ended with status " << status << " after SIGTERM and SIGKILL";
        const LeftBehind left = checkFolder(folder);
        const std::string now = gardenChecksum(garden);
        const char* side = "";
        if (now == before) {
            ++keptPrevious;
            side = "the previous save";
            window = window * 3 / 2 + 1;
        } else if (now == played["plant"]["checksum"].string()) {
            ++keptNew;
            side = "the new save";
            window = window * 2 / 3;
        } else {
            ADD_FAILURE() << "kill " << round << " left a garden that is neither the save "
                          << "before it nor the one under way";
        }
        ASSERT_FALSE(::testing::Test::HasFailure())
            << "stopped at the first failure, at kill " << round;
        std::printf("kill %d at %ld ms: %s, %d stems, %d temporary file(s) left\n", round, delay,
                    side, left.stems, left.temporaries);
        // Left by a save cut short; the game removes such files once they are
        // an hour old, the test at once, to spare the disk.
        if (left.temporaries > 0) {
            ++cutWrites;
            for (const std::string& name : filesIn(folder)) {
                if (name != kGarden) {
                    fs::remove(folder + "/" + name);
                }
            }
        }
    }
    std::printf(
        "%d kills: the previous save kept %d times, the new one %d times; %d kills cut "
        "a write short\n",
        kKills, keptPrevious, keptNew, cutWrites);
    // Kills spread over the whole save land on both sides of its rename.
    EXPECT_TRUE(keptPrevious > 0 && keptNew > 0)
        << "every kill fell on the same side of the save: the kills missed the saves";
}
