// Sound, as SDL's disk driver captures it (support/SoundCapture.h): the music
// from start-up, m muting and unmuting it, and a cut's snip heard at the cut
// and not before, and not at all while muted.
#include <gtest/gtest.h>

#include <ostream>

#include "app/played/Played.h"
#include "support/SoundCapture.h"

using namespace played;

namespace {

const char* const kMusic = "audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3";
// What the mixer may have queued before a key took effect: the capture is
// measured from this much after it.
constexpr double kQueued = 0.5;  // s

GameProcess::Options onDisk(const SoundCapture& capture, const std::string& folder = "") {
    GameProcess::Options options;
    options.folder = folder;
    options.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + capture.file()};
    return options;
}

// The game's own music, from the moment its output opens: loud enough, and
// starting no later than the track itself does.
TEST(Sound, MusicPlaysFromStartUp) {
    const SoundCapture capture(GameProcess::caseFolder() + "/sound.raw");
    GameProcess game;
    START_GAME_WITH(game, onDisk(capture));
    const std::string wav = GameProcess::caseFolder() + "/track.wav";
    ASSERT_TRUE(decodeMp3(GameProcess::sourceDir() + "/res/" + kMusic, wav))
        << "lame cannot decode the music file";
    const Sound track = measureWav(wav);
    ASSERT_GT(track.peak, 0) << "the music file is silent";

    ASSERT_TRUE(capture.waitFor(captureBytes(2))) << "the sound output did not run for 2 s";
    const Sound heard = capture.measure(0, capture.size());
    EXPECT_GE(heard.onset, 0) << "no music: " << heard;
    EXPECT_GE(heard.peak, 1000) << "the music is (nearly) silent: " << heard;
    EXPECT_GE(heard.peak * 4, track.peak)
        << "the music is far quieter than its file: " << heard << "; the file " << track;
    EXPECT_LE(heard.onset, track.onset + 1.5)
        << "the music starts late: " << heard << "; the file " << track;
}

TEST(Sound, MMutesTheMusicAndMAgainUnmutesIt) {
    const SoundCapture capture(GameProcess::caseFolder() + "/sound.raw");
    GameProcess game;
    START_GAME_WITH(game, onDisk(capture));
    game.step(1);
    ASSERT_TRUE(capture.waitFor(captureBytes(1))) << "the sound output did not run";
    ASSERT_GE(capture.measure(0, capture.size()).peak, 1000) << "no music before m";

    game.key('m');
    EXPECT_TRUE(game.state()["muted"].boolean()) << "m did not mute";
    long from = capture.size() + captureBytes(kQueued);
    ASSERT_TRUE(capture.waitFor(from + captureBytes(1))) << "the sound output stopped";
    const Sound muted = capture.measure(from, from + captureBytes(1));
    EXPECT_EQ(muted.peak, 0) << "sound while muted: " << muted;

    game.key('m');
    EXPECT_FALSE(game.state()["muted"].boolean()) << "m again did not unmute";
    from = capture.size() + captureBytes(kQueued);
    ASSERT_TRUE(capture.waitFor(from + captureBytes(2))) << "the sound output stopped";
    const Sound unmuted = capture.measure(from, from + captureBytes(2));
    EXPECT_GE(unmuted.peak, 1000) << "no music after m again: " << unmuted;
}

class Snip : public ::testing::TestWithParam<bool> {};

// Without the music, what the output holds is the snips alone: silence until
// the cut, the snip with the cut, unless m muted the game first.
TEST_P(Snip, ACutSnipsAtTheCutAndNotBeforeAndMSilencesIt) {
    const bool muted = GetParam();
    const std::string folder = resCopy("no-music");
    removeFromRes(folder, kMusic);
    const SoundCapture capture(GameProcess::caseFolder() + "/sound.raw");
    GameProcess game;
    START_GAME_WITH(game, onDisk(capture, folder));
    const Json before = playGarden(game, "young");
    if (muted) {
        game.key('m');
        ASSERT_TRUE(game.state()["muted"].boolean()) << "m did not mute";
    }
    ASSERT_TRUE(capture.waitFor(captureBytes(1))) << "the sound output did not run";
    const long cutAt = capture.size();
    const Sound quiet = capture.measure(0, cutAt);
    EXPECT_EQ(quiet.peak, 0) << "sound before the first cut: " << quiet;
    EXPECT_EQ(before["snips"].integer(), 0);

    const Pixel at = cutFromRootBase(game, before);
    game.release(kRight, at.x, at.y - 2);
    const Json cut = game.step(1);
    const long cutDoneAt = capture.size();
    ASSERT_EQ(cut["plant"]["stems"].integer(), 1) << "the right drag did not cut";
    EXPECT_EQ(cut["snips"].integer(), muted ? 0 : 1)
        << (muted ? "the cut snipped while muted" : "the cut did not snip");

    const long until = cutDoneAt + captureBytes(kQueued);
    ASSERT_TRUE(capture.waitFor(until)) << "the sound output stopped";
    const Sound withCut = capture.measure(cutAt, until);
    if (muted) {
        EXPECT_EQ(withCut.peak, 0) << "a snip heard while muted: " << withCut;
    } else {
        EXPECT_GE(withCut.peak, 2000) << "no snip heard with the cut: " << withCut;
        EXPECT_GE(withCut.onset, 0) << "no snip heard with the cut: " << withCut;
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, Snip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Muted" : "Heard");
                         });

}  // namespace
