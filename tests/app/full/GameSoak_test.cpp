// The game played at random for many minutes of its clock, as a restless
// player would: clicks, drags with each button, the zoom keys, the keys' own
// play (the ring moved, buds, cuts and undos), wheel steps and keys the game
// ignores, and the pointer in and out of the scrolling bands. It must not
// crash, its frames must keep coming and its picture follow the view, and its
// resident memory must stay in proportion to the plant. The clock is stepped,
// so the minutes played take what the machine needs for their frames.
//
// The same seed plays the same game again: VIZIDEV_SOAK_SEED=N. How long:
// VIZIDEV_SOAK_MINUTES of the game's clock. VIZIDEV_SOAK_BOUND_MEMORY=0
// reports memory without bounding it (AddressSanitizer holds freed blocks
// back for a while and adds bookkeeping of its own).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/played/Played.h"

using namespace played;

namespace {

// Memory the plant may take, per stem at its largest seen so far (the stem,
// its place in the plant's lists and its share of the vertex arrays drawn
// each frame come to well under this), and slack for everything else that may
// grow a little: the allocator's free lists, the driver's buffers, and a
// plant that grew and was cut again between two samples.
constexpr long kPerStemKb = 4;
constexpr long kSlackKb = 96 * 1024;
// The game's clock between two samples of memory and of the redrawing.
constexpr int kSampleEveryMs = 20000;

constexpr int kWheelUp = 3;  // GLUT's buttons for the wheel's steps
constexpr int kWheelDown = 4;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kKeyF1 = 1;

long environmentNumber(const char* name, long otherwise) {
    const char* given = std::getenv(name);
    return given != nullptr && *given ? std::strtol(given, nullptr, 10) : otherwise;
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmRSS:") == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// The random player: every act is input through the control and the frames
// after it, each step checked for the frames it asked for.
class RandomPlayer {
  public:
    RandomPlayer(GameProcess& game, unsigned seed) : game(game), random(seed) {}

    // Takes the clock's reading to count on from.
    void begin(const Json& state) {
        frames = state["clock"]["frames"].number();
        ms = state["clock"]["ms"].number();
        last = state;
    }

    // Frames of ms each; every frame asked for must have run, and the clock
    // moved on by them.
    const Json& step(int count, int each) {
        last = game.step(count, each);
        EXPECT_EQ(last["clock"]["frames"].number(), frames + count)
            << "the game did not run the " << count << " frames it was stepped: its frames "
            << "stopped coming";
        EXPECT_EQ(last["clock"]["ms"].number(), ms + static_cast<double>(count) * each)
            << "the game's clock did not move on by the " << count << " frames of " << each
            << " ms it was stepped";
        frames = last["clock"]["frames"].number();
        ms = last["clock"]["ms"].number();
        return last;
    }

    // One act at random, with the mix of a restless player, then a few frames.
    void act() {
        const int roll = pick(100);
        int x = pick(800);
        int y = pick(800);
        if (roll < 22) {
            game.move(x, y);
        } else if (roll < 36) {
            game.click(x, y, kLeft);
        } else if (roll < 50) {
            drag(kLeft);
        } else if (roll < 60) {
            drag(kRight);
        } else if (roll < 64) {
            drag(kMiddle);
        } else if (roll < 76) {
            game.key(pick(2) == 0 ? 'w' : 's');
        } else if (roll < 88) {
            // Into a band along one edge, where the view scrolls.
            switch (pick(4)) {
                case 0:
                    x = pick(60);
                    break;
                case 1:
                    x = 740 + pick(60);
                    break;
                case 2:
                    y = pick(60);
                    break;
                default:
                    y = 740 + pick(60);
                    break;
            }
            game.move(x, y);
        } else if (roll < 94) {
            const int wheel = pick(2) == 0 ? kWheelUp : kWheelDown;
            game.press(wheel, x, y);
            game.release(wheel, x, y);
        } else if (roll < 97) {
            // The keys' own play: the ring moved, a bud, a cut and its undo.
            const int play[] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyHome,
                                kEnter,   'b',       'x',    kDelete,  'u'};
            const int key = play[pick(10)];
            if (key >= kKeyLeft && key <= kKeyHome) {
                game.special(key);
            } else {
                game.key(key);
            }
        } else {
            const int ignored[] = {'a', 'W', 'S', kSpace, kKeyF1, kEscape};
            const int key = ignored[pick(6)];
            if (key == kKeyF1) {
                game.special(key);
            } else {
                game.key(key);
            }
        }
        ++acts;
        // A frame or none, so that some acts come within one frame; then,
        // every other act, a long frame: the clock runs on as on a machine
        // that stalled, and the minutes go by in few frames.
        frameRun(pick(2));
        if (pick(2) == 0) {
            step(1, 100 + pick(1400));
        }
    }

    const Json& state() const { return last; }
    int actsDone() const { return acts; }
    double clockMs() const { return ms; }

  private:
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }

    // Frames of a screen's refresh, or of a slower one.
    void frameRun(int count) {
        if (count > 0) {
            step(count, pick(3) == 0 ? 33 : 16);
        }
    }

    // A drag with one button: down, a short wander, up, with frames between
    // some of its moves.
    void drag(int button) {
        int x = pick(800);
        int y = pick(800);
        game.move(x, y);
        game.press(button, x, y);
        const int moves = 3 + pick(12);
        for (int i = 0; i < moves; ++i) {
            x = std::min(799, std::max(0, x + pick(81) - 40));
            y = std::min(799, std::max(0, y + pick(81) - 40));
            game.drag(x, y);
            if (pick(4) == 0) {
                frameRun(1);
            }
        }
        game.release(button, x, y);
    }

    GameProcess& game;
    std::mt19937 random;
    Json last;
    double frames = 0;
    double ms = 0;
    int acts = 0;
};

}  // namespace

TEST(GameSoak, RandomPlayRunsOnAndKeepsItsMemory) {
    const unsigned seed = static_cast<unsigned>(
        environmentNumber("VIZIDEV_SOAK_SEED", static_cast<long>(std::time(nullptr))));
    const long minutes = environmentNumber("VIZIDEV_SOAK_MINUTES", 10);
    const bool boundMemory = environmentNumber("VIZIDEV_SOAK_BOUND_MEMORY", 1) != 0;
    std::printf("seed %u: VIZIDEV_SOAK_SEED=%u plays the same game again\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VIZIDEV_SOAK_SEED=" + std::to_string(seed) +
                 " plays this game again)");

    GameProcess game;
    GameProcess::Options options;
    options.seed = seed;
    START_GAME_WITH(game, options);
    const Json playing = game.startPlaying();
    ASSERT_EQ(playing["screen"].string(), "playing") << "two clicks did not begin play";

    RandomPlayer player(game, seed);
    player.begin(playing);
    std::ofstream samples(GameProcess::caseFolder() + "/samples.log");
    const long startKb = residentKb(game.pid());
    const int startStems = playing["plant"]["stems"].integer();
    ASSERT_GT(startKb, 0) << "the game's resident memory cannot be read from /proc";
    int peakStems = startStems;
    long lastKb = startKb;

    // Stems from the game's state, and memory from /proc, within the bound.
    const auto sample = [&](const std::string& when) {
        const int stems = player.state()["plant"]["stems"].integer();
        lastKb = residentKb(game.pid());
        peakStems = std::max(peakStems, stems);
        samples << player.clockMs() << " ms " << when << ": " << stems << " stems, " << lastKb
                << " kB resident" << std::endl;
        const long allowed = startKb + peakStems * kPerStemKb + kSlackKb;
        if (boundMemory) {
            EXPECT_LE(lastKb, allowed)
                << lastKb << " kB resident " << when << " with at most " << peakStems
                << " stems: the game's memory grew beyond the plant's (allowed " << allowed
                << " kB: " << startKb << " at the start, " << kPerStemKb << " a stem, " << kSlackKb
                << " slack)";
        }
    };
    // The view must follow a zoom at once, the plant big or not: all the way
    // in, or, if that is where it already was, one step out. The closest zoom
    // is where a big plant once cost the most, hundreds of thick stalks
    // stacked over its trunk each covering most of the window; its frame
    // must come like any other.
    const auto keepsRedrawing = [&](const std::string& when) {
        const double before = player.state()["camera"]["halfExtent"].number();
        for (int i = 0; i < 32; ++i) {
            game.key('s');
        }
        double after = player.step(1, 16)["camera"]["halfExtent"].number();
        if (after == before) {
            game.key('w');
            after = player.step(1, 16)["camera"]["halfExtent"].number();
        }
        EXPECT_NE(after, before) << "the view did not follow the zoom keys " << when;
    };

    const double endMs = player.clockMs() + minutes * 60000.0;
    double nextSample = player.clockMs() + kSampleEveryMs;
    const auto started = std::chrono::steady_clock::now();
    while (player.clockMs() < endMs) {
        player.act();
        if (::testing::Test::HasFailure()) {
            // A game that died gives its own status; one still there, 137.
            FAIL() << "play stopped at the first failure, after act " << player.actsDone()
                   << " (the game's exit status: " << game.stop(SIGKILL)
                   << "; 137 when it was still running and was ended here)";
        }
        if (player.clockMs() >= nextSample) {
            const std::string when = "after " + std::to_string(player.actsDone()) + " acts";
            sample(when);
            keepsRedrawing(when);
            nextSample = player.clockMs() + kSampleEveryMs;
        }
    }
    sample("at the end");
    keepsRedrawing("at the end");

    // The picture follows the view: zooming out changes what is drawn.
    // From all the way in, or a step out from there, to all the way out:
    // close in, a big plant may cover the window, but never the whole world.
    const Picture before = game.shot("before-zoom");
    for (int i = 0; i < 32; ++i) {
        game.key('w');
    }
    player.step(1, 16);
    const Picture after = game.shot("after-zoom");
    ASSERT_FALSE(before.rgb.empty());
    EXPECT_NE(before.rgb, after.rgb) << "the picture stayed the same after zooming out";

    const int endStems = player.state()["plant"]["stems"].integer();
    EXPECT_EQ(game.stop(SIGTERM), 128 + SIGTERM) << "SIGTERM did not end the game";
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "played %.1f min of the game's clock in %.1f s, %d acts and %d frames (seed %u): stems "
        "%d -> %d (most %d), resident %ld -> %ld MB\n",
        minutes * 1.0, wall, player.actsDone(), player.state()["clock"]["frames"].integer(), seed,
        startStems, endStems, peakStems, startKb / 1024, lastKb / 1024);
}
