// The audio output, one effect sample (the snip of a cut) and the looping
// music.
#pragma once

#include <cstdint>
#include <vector>

class SoundSystem {
  public:
    static SoundSystem& instance();

    // Opens the output and loads the effect sample; prints its progress line
    // and "done." whatever the outcome.
    void load();

    // Pauses the newest stream and plays a new one of the given track; returns
    // whether it plays. A track outside the table changes nothing.
    int playTrack(int track, bool loop);

    // Plays the effect at now (ms, the game's clock), unless muted or one
    // began less than kEffectGap ago: a drag that cuts stem after stem snips
    // at a steady pace, not once a stem. Returns whether it played.
    bool playEffect(int32_t now);

    // Mutes or unmutes the music and the effect together (the m key).
    void setMuted(bool muted);
    bool isMuted() const;

    static constexpr int kTrackCount = 1;
    static constexpr int kPathSize = 260;       // characters, the terminating NUL included
    static constexpr int kEffectAtOnce = 4;     // playings of the effect that sound together
    static constexpr uint32_t kEffectGap = 80;  // ms from one effect to the next, at least

    std::vector<uint32_t> streams;  // every stream playTrack made, oldest first, 0 for a failed one
    uint32_t effectSample = 0;
    uint32_t effectsPlayed = 0;  // since start-up
    char trackPaths[kTrackCount][kPathSize] = {};

  private:
    bool effectPlayed = false;  // since start-up
    int32_t effectAt = 0;       // ms, when the last one began
};
