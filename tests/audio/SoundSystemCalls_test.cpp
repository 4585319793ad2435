// The calls SoundSystem makes into the audio layer, recorded by a stand-in
// linked in place of the real layer (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "RecordingAudioOutput.h"
#include "audio/SoundSystem.h"

namespace {

const std::string kMusic = "./res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3";

using Calls = std::vector<std::string>;

class SoundSystemCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        gAudioCalls.clear();
        gNextStreamHandle = 101;
    }

    // Runs load with stdout captured and returns what it printed.
    static std::string loadPrinting(SoundSystem& sound) {
        testing::internal::CaptureStdout();
        sound.load();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(SoundSystemCalls, StartUpOpensLoadsAndPlaysTheLoopingMusic) {
    SoundSystem sound;
    EXPECT_EQ(loadPrinting(sound), "\nLoading sounds...done.");
    EXPECT_EQ(sound.effectSample, 7u);
    EXPECT_EQ(std::string(sound.trackPaths[0]), kMusic);
    EXPECT_EQ(std::string(sound.trackPaths[0]).size() + 1, 52u);

    EXPECT_EQ(sound.playTrack(0, true), 1);
    const Calls expected = {
        "open 44100", "sample ./res/audio/batsqueak01.mp3 at most 4", "stream " + kMusic + " loop",
        "pause 0",  // no stream before this one
        "play 101",
    };
    EXPECT_EQ(gAudioCalls, expected);
    EXPECT_EQ(sound.streams, std::vector<uint32_t>({101}));
}

TEST_F(SoundSystemCalls, SecondTrackPausesTheFirstAndPlaysTheNew) {
    SoundSystem sound;
    loadPrinting(sound);
    sound.playTrack(0, true);
    gAudioCalls.clear();

    EXPECT_EQ(sound.playTrack(0, false), 1);
    const Calls expected = {"stream " + kMusic + " once", "pause 101", "play 102"};
    EXPECT_EQ(gAudioCalls, expected);
    EXPECT_EQ(sound.streams, std::vector<uint32_t>({101, 102}));
}

TEST_F(SoundSystemCalls, MissingMusicKeepsHandleZeroAndGoesOnQuietly) {
    gNextStreamHandle = 0;  // the file cannot be opened
    SoundSystem sound;
    EXPECT_EQ(loadPrinting(sound), "\nLoading sounds...done.");
    EXPECT_EQ(sound.playTrack(0, true), 0);
    EXPECT_EQ(sound.playTrack(0, true), 0);

    const Calls tail(gAudioCalls.end() - 6, gAudioCalls.end());
    const Calls expected = {
        "stream " + kMusic + " loop", "pause 0", "play 0",
        "stream " + kMusic + " loop", "pause 0", "play 0",
    };
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(sound.streams, std::vector<uint32_t>({0, 0}));
}

// A drag cutting stem after stem asks for the effect at every cut; it sounds
// at most once in each 80 ms, timed by the game's clock, which wraps.
TEST_F(SoundSystemCalls, TheEffectPlaysAtMostOnceIn80Milliseconds) {
    struct Case {
        const char* name;
        std::vector<int32_t> asked;   // ms
        std::vector<int32_t> played;  // ms
    };
    const int32_t wrap = std::numeric_limits<int32_t>::max() - 29;
    const Case cases[] = {
        {"a cut every 10 ms", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 150, 160, 170}, {0, 80, 160}},
        {"just under and just at the gap", {1000, 1079, 1080, 1159, 1160}, {1000, 1080, 1160}},
        {"cuts further apart than the gap", {0, 100, 200, 300}, {0, 100, 200, 300}},
        {"two cuts in one millisecond", {500, 500}, {500}},
        {"across the clock's wrap",
         {wrap, wrap + 29, std::numeric_limits<int32_t>::min() + 50},
         {wrap, std::numeric_limits<int32_t>::min() + 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSystem sound;
        loadPrinting(sound);
        gAudioCalls.clear();
        std::vector<int32_t> played;
        for (int32_t now : c.asked) {
            const std::size_t calls = gAudioCalls.size();
            const bool plays = sound.playEffect(now);
            if (plays) {
                played.push_back(now);
            }
            // Asked too soon, the output is not even called.
            EXPECT_EQ(gAudioCalls.size() - calls, plays ? 1u : 0u) << "at " << now;
        }
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(gAudioCalls, Calls(c.played.size(), "play sample 7"));
    }
}

// Muted, the effect is not played at all, and does not hold back the next
// one once unmuted; a missing sample plays nothing and holds back nothing.
TEST_F(SoundSystemCalls, MutedOrMissingTheEffectPlaysNothing) {
    SoundSystem sound;
    loadPrinting(sound);
    gAudioCalls.clear();
    sound.setMuted(true);
    EXPECT_FALSE(sound.playEffect(0));
    EXPECT_FALSE(sound.playEffect(100));
    sound.setMuted(false);
    EXPECT_TRUE(sound.playEffect(110));
    EXPECT_EQ(gAudioCalls, Calls({"mute", "unmute", "play sample 7"}));

    SoundSystem missing;  // never loaded: its sample is 0
    EXPECT_FALSE(missing.playEffect(0));
    EXPECT_FALSE(missing.playEffect(10));
    EXPECT_EQ(gAudioCalls.back(), "play sample 0");
}

TEST_F(SoundSystemCalls, TrackOutsideTheTableChangesNothing) {
    SoundSystem sound;
    loadPrinting(sound);
    sound.playTrack(0, true);
    gAudioCalls.clear();

    for (int track : {-1, 1, 1000}) {
        EXPECT_EQ(sound.playTrack(track, true), 0) << track;
    }
    EXPECT_EQ(gAudioCalls, Calls{});
    EXPECT_EQ(sound.streams, std::vector<uint32_t>({101}));
}

}  // namespace
