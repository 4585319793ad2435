// The real audio layer, heard through SDL's disk driver, which writes the mixed
// output to a file as it plays: 16-bit stereo at 44100 Hz, in about real time.
// The tracks are made at build time (tests/CMakeLists.txt): a one-second
// loud tone rising from 300 to 1500 Hz, so its pitch tells where in the track
// it is, and a one-second quiet 2000 Hz tone. The output file is also the
// tests' clock: they wait for it to grow by so many frames, never for so many
// seconds, so a busy machine makes them slower but never shortens what they
// hear.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioOutput.h"

namespace {

const std::string kRising = VIZIDEV_TEST_TRACK_DIR "/rising_tone.mp3";
const std::string kQuiet = VIZIDEV_TEST_TRACK_DIR "/quiet_tone.mp3";
const int kRate = 44100;            // frames per second
const size_t kBlock = kRate / 200;  // 5 ms: the loudness of a stretch is its peak over blocks
// The mixer's buffer: a change takes effect from the next buffer mixed, so the
// output may run on unchanged for up to one buffer after a call returns.
const size_t kMixBuffer = 2048;  // frames

enum Level { Silent, Quiet, Loud };

struct Stretch {
    Level level;
    size_t begin;  // frames
    size_t end;

    double seconds() const { return static_cast<double>(end - begin) / kRate; }
};

Level levelOf(int peak) {
    if (peak < 64) {
        return Silent;
    }
    return peak < 6000 ? Quiet : Loud;
}

// The pitch of a stretch of a pure tone, from how often it crosses zero (Hz).
double pitch(const std::vector<int16_t>& left, size_t begin, size_t end) {
    int crossings = 0;
    for (size_t i = begin + 1; i < end && i < left.size(); ++i) {
        if ((left[i - 1] < 0) != (left[i] < 0)) {
            ++crossings;
        }
    }
    return crossings / 2.0 / (static_cast<double>(end - begin) / kRate);
}

class AudioOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        // The output opens once per process and keeps writing to its first
        // file; CTest runs each test in a process of its own.
        static bool opened = false;
        if (opened) {
            GTEST_SKIP() << "needs a process of its own, as CTest runs it";
        }
        opened = true;
        outputPath = testing::TempDir() + "vizidev_audio_" + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", outputPath.c_str(), 1);
        ASSERT_TRUE(openAudioOutput(kRate));
        ASSERT_TRUE(outputGrows(0.1));  // the output starts silent before anything plays
    }

    void TearDown() override { std::remove(outputPath.c_str()); }

    size_t framesWritten() const {
        std::ifstream file(outputPath, std::ios::binary | std::ios::ate);
        return file ? static_cast<size_t>(file.tellg()) / 4 : 0;
    }

    // Waits until the output has grown by this much (s) from now; false if it
    // stalls for a minute.
    [[nodiscard]] bool outputGrows(double seconds) const {
        const size_t wanted = framesWritten() + static_cast<size_t>(seconds * kRate);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (framesWritten() < wanted) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the audio output stopped growing";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::vector<int16_t> leftChannel() const {
        std::ifstream file(outputPath, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
        std::vector<int16_t> left(bytes.size() / 4);
        for (size_t i = 0; i < left.size(); ++i) {
            const unsigned lo = static_cast<unsigned char>(bytes[4 * i]);
            const unsigned hi = static_cast<unsigned char>(bytes[4 * i + 1]);
            left[i] = static_cast<int16_t>(lo | (hi << 8));
        }
        return left;
    }

    // The output as stretches of one loudness each, first to last.
    static std::vector<Stretch> stretchesOf(const std::vector<int16_t>& left) {
        std::vector<Stretch> stretches;
        for (size_t begin = 0; begin + kBlock <= left.size(); begin += kBlock) {
            int peak = 0;
            for (size_t i = begin; i < begin + kBlock; ++i) {
                peak = std::max(peak, std::abs(static_cast<int>(left[i])));
            }
            const Level level = levelOf(peak);
            if (stretches.empty() || stretches.back().level != level) {
                stretches.push_back({level, begin, begin});
            }
            stretches.back().end = begin + kBlock;
        }
        return stretches;
    }

    static std::vector<Level> levels(const std::vector<Stretch>& stretches) {
        std::vector<Level> result;
        for (const Stretch& stretch : stretches) {
            result.push_back(stretch.level);
        }
        return result;
    }

    std::string outputPath;
};

const size_t k50ms = kRate / 20;

TEST_F(AudioOnDisk, LoopingStreamSoundsWithoutAGapPastItsEnd) {
    const uint32_t stream = createAudioStream(kRising.c_str(), true);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(playAudioChannel(stream));
    ASSERT_TRUE(outputGrows(2.6));  // more than two turns of the one-second track

    const std::vector<int16_t> left = leftChannel();
    const std::vector<Stretch> stretches = stretchesOf(left);
    ASSERT_EQ(levels(stretches), std::vector<Level>({Silent, Loud}));
    EXPECT_GT(stretches[1].seconds(), 2.3);
    // The pitch falls back each turn: the track started over, it did not stick.
    EXPECT_GT(pitch(left, stretches[1].begin + kRate - k50ms, stretches[1].begin + kRate), 1200);
    EXPECT_LT(pitch(left, stretches[1].begin + kRate, stretches[1].begin + kRate + k50ms), 600);
}

TEST_F(AudioOnDisk, PausedStreamFallsSilentAndResumesWhereItWas) {
    const uint32_t stream = createAudioStream(kRising.c_str(), true);
    ASSERT_TRUE(playAudioChannel(stream));
    ASSERT_TRUE(outputGrows(1.5));  // half way through the second turn
    EXPECT_TRUE(pauseAudioChannel(stream));
    const size_t pausedAt = framesWritten();
    ASSERT_TRUE(outputGrows(0.6));
    EXPECT_FALSE(pauseAudioChannel(stream));  // not playing
    EXPECT_TRUE(playAudioChannel(stream));
    ASSERT_TRUE(outputGrows(0.4));

    const std::vector<int16_t> left = leftChannel();
    const std::vector<Stretch> stretches = stretchesOf(left);
    ASSERT_EQ(levels(stretches), std::vector<Level>({Silent, Loud, Silent, Loud}));
    // Silent from the first buffer mixed after the pause: at most the buffer
    // that was mixed but not yet written when the call returned sounds on.
    EXPECT_GE(stretches[1].end + kBlock, pausedAt);
    EXPECT_LE(stretches[1].end, pausedAt + kMixBuffer + kBlock);
    EXPECT_GT(stretches[2].seconds(), 0.6 - static_cast<double>(kMixBuffer + 2 * kBlock) / kRate);

    const double before = pitch(left, stretches[1].end - k50ms, stretches[1].end);
    const double after = pitch(left, stretches[3].begin, stretches[3].begin + k50ms);
    ASSERT_GT(before, 500) << "paused too near the start of a turn to tell a resume from a restart";
    EXPECT_NEAR(after, before, 150);
}

TEST_F(AudioOnDisk, PlayingAnotherStreamPausesTheOneThatSoundsKeepingItsPlace) {
    const uint32_t rising = createAudioStream(kRising.c_str(), true);
    const uint32_t quiet = createAudioStream(kQuiet.c_str(), true);
    ASSERT_NE(rising, 0u);
    ASSERT_NE(quiet, 0u);
    ASSERT_NE(rising, quiet);

    ASSERT_TRUE(playAudioChannel(rising));
    ASSERT_TRUE(outputGrows(0.6));
    EXPECT_TRUE(pauseAudioChannel(rising));
    EXPECT_TRUE(playAudioChannel(quiet));
    ASSERT_TRUE(outputGrows(0.5));
    EXPECT_TRUE(pauseAudioChannel(quiet));
    EXPECT_TRUE(playAudioChannel(rising));
    ASSERT_TRUE(outputGrows(0.3));

    const std::vector<int16_t> left = leftChannel();
    const std::vector<Stretch> stretches = stretchesOf(left);
    ASSERT_EQ(levels(stretches), std::vector<Level>({Silent, Loud, Quiet, Loud}));
    EXPECT_NEAR(pitch(left, stretches[2].begin + k50ms, stretches[2].end - k50ms), 2000, 100);

    const double before = pitch(left, stretches[1].end - k50ms, stretches[1].end);
    const double after = pitch(left, stretches[3].begin, stretches[3].begin + k50ms);
    ASSERT_GT(before, 500)
        << "switched too near the start of a turn to tell a resume from a restart";
    EXPECT_NEAR(after, before, 150);
}

TEST_F(AudioOnDisk, OneShotStreamEndsThenPlaysAgainFromItsStart) {
    const uint32_t stream = createAudioStream(kRising.c_str(), false);
    ASSERT_TRUE(playAudioChannel(stream));
    ASSERT_TRUE(outputGrows(1.5));
    EXPECT_TRUE(playAudioChannel(stream));
    ASSERT_TRUE(outputGrows(0.3));

    const std::vector<int16_t> left = leftChannel();
    const std::vector<Stretch> stretches = stretchesOf(left);
    ASSERT_EQ(levels(stretches), std::vector<Level>({Silent, Loud, Silent, Loud}));
    EXPECT_NEAR(stretches[1].seconds(), 1.0, 0.02);
    EXPECT_LT(pitch(left, stretches[3].begin, stretches[3].begin + k50ms), 450);
}

TEST_F(AudioOnDisk, ZeroMissingFilesAndSampleHandlesChangeNothing) {
    EXPECT_EQ(createAudioStream("./no/such/track.mp3", true), 0u);
    EXPECT_EQ(loadAudioSample("./no/such/sample.mp3", 4), 0u);
    const uint32_t sample = loadAudioSample(kQuiet.c_str(), 4);
    EXPECT_NE(sample, 0u);
    const uint32_t stream = createAudioStream(kQuiet.c_str(), false);
    EXPECT_NE(stream, 0u);

    for (uint32_t handle : {0u, sample, 12345u}) {
        EXPECT_FALSE(pauseAudioChannel(handle)) << handle;
        EXPECT_FALSE(playAudioChannel(handle)) << handle;
    }
    for (uint32_t handle : {0u, stream, 12345u}) {
        EXPECT_FALSE(playAudioSample(handle)) << handle;
    }
    ASSERT_TRUE(outputGrows(0.2));
    EXPECT_EQ(levels(stretchesOf(leftChannel())), std::vector<Level>({Silent}));
}

// A WAV of one constant sample value, 16-bit stereo at the output's rate, so
// that the mixed output is the sum of the playings that sound at once.
std::string writeLevelWav(const std::string& name, int16_t level, double seconds) {
    const std::string path = testing::TempDir() + name + "_" + std::to_string(getpid()) + ".wav";
    const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
    const uint32_t dataBytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.put(static_cast<char>(value >> (8 * i)));
        }
    };
    out.write("RIFF", 4);
    put(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);  // PCM
    put(2, 2);  // channels
    put(kRate, 4);
    put(kRate * 4, 4);
    put(4, 2);
    put(16, 2);
    out.write("data", 4);
    put(dataBytes, 4);
    for (uint32_t i = 0; i < frames * 2; ++i) {
        put(static_cast<uint16_t>(level), 2);
    }
    return path;
}

int highest(const std::vector<int16_t>& left, size_t begin, size_t end) {
    int most = 0;
    for (size_t i = begin; i < end && i < left.size(); ++i) {
        most = std::max(most, static_cast<int>(left[i]));
    }
    return most;
}

// Played more often than it may sound at once, a sample sounds its most
// times together and no more: each playing over the limit takes the place of
// the one that began first.
TEST_F(AudioOnDisk, ASampleSoundsAtMostItsLimitAtOnce) {
    struct Case {
        int level;       // of the sample's every frame
        int maxPlaying;  // as loaded
        int plays;       // asked for at once
        int heard;       // the output's level: level times the playings that sound together
    };
    const Case cases[] = {{1000, 4, 6, 4000}, {1500, 1, 3, 1500}, {700, 4, 2, 1400}};
    std::vector<std::string> paths;
    std::vector<size_t> starts;
    for (const Case& c : cases) {
        paths.push_back(writeLevelWav("level", static_cast<int16_t>(c.level), 0.3));
        const uint32_t sample = loadAudioSample(paths.back().c_str(), c.maxPlaying);
        ASSERT_NE(sample, 0u);
        starts.push_back(framesWritten());
        for (int i = 0; i < c.plays; ++i) {
            EXPECT_TRUE(playAudioSample(sample));
        }
        ASSERT_TRUE(outputGrows(0.5));  // every playing is over
    }
    starts.push_back(framesWritten());
    const std::vector<int16_t> left = leftChannel();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(highest(left, starts[i], starts[i + 1]), cases[i].heard)
            << cases[i].plays << " playings of a sample that sounds " << cases[i].maxPlaying
            << " at once";
    }
    EXPECT_EQ(levels(stretchesOf(std::vector<int16_t>(left.end() - kRate / 10, left.end()))),
              std::vector<Level>({Silent}));
    for (const std::string& path : paths) {
        std::remove(path.c_str());
    }
}

// The mute silences samples as it does streams, also those loaded after it,
// whose channels the mixer made later.
TEST_F(AudioOnDisk, MutedSamplesAreSilentUntilUnmuted) {
    setAudioMuted(true);
    const std::string path = writeLevelWav("muted", 1200, 0.2);
    const uint32_t sample = loadAudioSample(path.c_str(), 12);
    ASSERT_NE(sample, 0u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(playAudioSample(sample));
    }
    ASSERT_TRUE(outputGrows(0.4));
    const size_t unmutedAt = framesWritten();
    setAudioMuted(false);
    EXPECT_TRUE(playAudioSample(sample));
    ASSERT_TRUE(outputGrows(0.4));

    const std::vector<int16_t> left = leftChannel();
    EXPECT_EQ(highest(left, 0, unmutedAt), 0);
    EXPECT_EQ(highest(left, unmutedAt, left.size()), 1200);
    std::remove(path.c_str());
}

TEST(AudioWithoutOutput, EveryCallFailsHarmlessly) {
    // No output was opened in this process.
    EXPECT_EQ(createAudioStream(kRising.c_str(), true), 0u);
    EXPECT_EQ(loadAudioSample(kQuiet.c_str(), 4), 0u);
    EXPECT_FALSE(pauseAudioChannel(0));
    EXPECT_FALSE(playAudioChannel(0));
    EXPECT_FALSE(playAudioSample(0));
}

}  // namespace
