/*
 * Passes sound requests through one shared object to the audio layer, which keeps the mute state,
 * while the object keeps stream handles and the last effect's time. load comes first: it opens the
 * output that loading needs and fills the path playTrack reads.
 */
#include "audio/SoundSystem.h"

#include <cstdio>

#include "audio/AudioOutput.h"

namespace {
const char* const kEffectPath = "./res/audio/batsqueak01.mp3";
const char* const kMusicPath = "./res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3";
}  // namespace

SoundSystem& SoundSystem::instance() {
    static SoundSystem system;
    return system;
}

void SoundSystem::load() {
    std::printf("\nLoading sounds...");
    std::fflush(stdout);  // opening the output may take a moment
    openAudioOutput(44100);
    effectSample = loadAudioSample(kEffectPath, kEffectAtOnce);
    std::snprintf(trackPaths[0], kPathSize, "%s", kMusicPath);
    std::printf("done.");
    std::fflush(stdout);
}

int SoundSystem::playTrack(int track, bool loop) {
    if (track < 0 || track >= kTrackCount) {
        return 0;
    }
    const uint32_t previous = streams.empty() ? 0 : streams.back();
    const uint32_t stream = createAudioStream(trackPaths[track], loop);
    // A failed stream is stored as 0 too, and the previous one is still paused.
    streams.push_back(stream);
    pauseAudioChannel(previous);
    return playAudioChannel(stream) ? 1 : 0;
}

bool SoundSystem::playEffect(int32_t now) {
    // Unsigned difference, so the gap stays right when the clock wraps.
    const uint32_t since = static_cast<uint32_t>(now) - static_cast<uint32_t>(effectAt);
    // With the last effect at 1000, 1079 is too soon and 1080 is not; effectPlayed lets the first
    // through at any clock value.
    const bool tooSoon = effectPlayed && since < kEffectGap;
    // Playing is tested last, so a muted or early call starts nothing.
    if (isMuted() || tooSoon || !playAudioSample(effectSample)) {
        return false;
    }
    effectPlayed = true;
    effectAt = now;
    ++effectsPlayed;
    return true;
}

void SoundSystem::setMuted(bool muted) {
    setAudioMuted(muted);
}

bool SoundSystem::isMuted() const {
    return audioMuted();
}
