// The music runs from its end straight back into its start. A short piece
// made by the music's own recipe (scripts/make-res.sh music, at build time)
// plays as a looping stream through the game's audio layer into SDL's disk
// driver, and the output is read back across two loop points.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioOutput.h"

namespace {

const std::string kLoop = VIZIDEV_TEST_TRACK_DIR "/music_loop.mp3";
const int kRate = 44100;                   // frames per second
const size_t kLoopFrames = 2 * 3 * kRate;  // two bars of three seconds
const size_t kLongestQuiet = kRate / 50;   // 20 ms
const int kSilence = 8;                    // sample values this small count as silence

struct Frame {
    int16_t left, right;
};

std::vector<Frame> readFrames(const std::string& path, size_t count) {
    std::vector<Frame> frames(count);
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(count * 4));
    frames.resize(static_cast<size_t>(file.gcount()) / 4);
    return frames;
}

size_t framesIn(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<size_t>(file.tellg()) / 4 : 0;
}

bool silent(const Frame& f) {
    return std::abs(f.left) <= kSilence && std::abs(f.right) <= kSilence;
}

TEST(MusicLoop, RunsFromItsEndIntoItsStartWithNoGap) {
    const std::string output =
        testing::TempDir() + "vizidev_loop_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);  // ms a buffer: several times faster than real time
    ASSERT_TRUE(openAudioOutput(kRate));
    const uint32_t stream = createAudioStream(kLoop.c_str(), true);
    ASSERT_NE(stream, 0u) << kLoop;
    ASSERT_TRUE(playAudioChannel(stream));

    // Enough output for the start, two loop points and a margin around each.
    const size_t wanted = 3 * kLoopFrames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (framesIn(output) < wanted + kRate && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<Frame> frames = readFrames(output, framesIn(output));
    std::remove(output.c_str());

    const auto start =
        std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return !silent(f); });
    ASSERT_NE(start, frames.end()) << "the music never sounded";
    const size_t first = static_cast<size_t>(start - frames.begin());
    ASSERT_GE(frames.size(), first + 2 * kLoopFrames + kRate / 2)
        << "the output stopped after " << frames.size() << " frames";

    // No stretch of silence anywhere from the first sound on, loop points
    // included.
    size_t quiet = 0, longest = 0, longestAt = 0;
    for (size_t i = first; i < frames.size(); ++i) {
        quiet = silent(frames[i]) ? quiet + 1 : 0;
        if (quiet > longest) {
            longest = quiet;
            longestAt = i + 1 - quiet;
        }
    }
    EXPECT_LE(longest, kLongestQuiet) << longest << " silent frames from frame " << longestAt
                                      << " (the music starts at frame " << first << ")";

    // Each turn is the piece's length exactly: what follows a loop point is
    // what followed the first start, with no padding between the turns.
    for (size_t turn = 1; turn <= 2; ++turn) {
        int worst = 0;
        for (size_t i = 0; i < static_cast<size_t>(kRate / 4); ++i) {
            const Frame& a = frames[first + i];
            const Frame& b = frames[first + turn * kLoopFrames + i];
            worst = std::max({worst, std::abs(a.left - b.left), std::abs(a.right - b.right)});
        }
        EXPECT_LE(worst, 2) << "turn " << turn << " does not start where the first did";
    }
}

}  // namespace
