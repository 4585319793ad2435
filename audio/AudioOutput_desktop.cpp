// The audio layer on SDL2_mixer. Samples are Mix_Chunks, decoded whole. Streams
// are Mix_Music, decoded as they play; the mixer has a single music slot, so
// the stream that holds it is the one that sounds, and a stream that gives it
// up keeps its position to resume from.
//
// PLATFORM: a desktop with any sound driver SDL knows (ALSA, PulseAudio,
//   PipeWire, ...), or SDL's disk and silent drivers when asked for by name.
// LIMITATIONS: none.
// DEPENDENCIES: SDL2, SDL2_mixer (MP3 through its own decoder).
#include "audio/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Handles carry their kind in the top byte, so a sample handle is never taken
// for a stream; the rest is the table index plus one.
const uint32_t kKindMask = 0xff000000u;
const uint32_t kSampleKind = 0x01000000u;
const uint32_t kStreamKind = 0x02000000u;
const size_t kMaxPerKind = 0x00ffffffu;

struct AudioSample {
    Mix_Chunk* chunk;
    int maxPlaying;
    std::vector<int> channels;  // the mixer's channels that play it, the earliest first
};

struct AudioStream {
    Mix_Music* music;
    bool loop;
    double resumeAt;  // seconds into the file, where the next play starts
};

bool gOutputOpen = false;
// Handles live until the process ends, so the tables that hold them are
// never destroyed, not even by the static destructors at exit: the samples
// and streams stay reachable to the end, as the handles promise.
std::vector<AudioSample>& gSamples = *new std::vector<AudioSample>();
std::vector<AudioStream>& gStreams = *new std::vector<AudioStream>();
uint32_t gSounding = 0;  // the stream that holds the music slot, or 0
bool gMuted = false;
int gChannelsWanted = 0;  // every sample's most playings at once, added up

uint32_t makeHandle(uint32_t kind, size_t index) {
    return kind | static_cast<uint32_t>(index + 1);
}

// The entry of table that a handle of kind names, or null: the inverse of
// makeHandle.
template <typename Entry>
Entry* findHandle(std::vector<Entry>& table, uint32_t kind, uint32_t handle) {
    const uint32_t number = handle & ~kKindMask;
    if ((handle & kKindMask) != kind || number == 0 || number > table.size()) {
        return nullptr;
    }
    return &table[number - 1];
}

AudioSample* findSample(uint32_t handle) {
    return findHandle(gSamples, kSampleKind, handle);
}

AudioStream* findStream(uint32_t channel) {
    return findHandle(gStreams, kStreamKind, channel);
}

// Without a sound card ALSA alone prints a dozen lines while SDL tries it; the
// game runs on in silence then, and none of it helps a player. Points stderr
// at /dev/null and returns the descriptor to restore it from, or -1.
int muteStderr() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved < 0 || null < 0) {
        if (saved >= 0) {
            close(saved);
        }
        if (null >= 0) {
            close(null);
        }
        return -1;
    }
    dup2(null, STDERR_FILENO);
    close(null);
    return saved;
}

void restoreStderr(int saved) {
    if (saved < 0) {
        return;
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

// Opens the mixer on whichever driver SDL's audio hint names (SDL_AUDIODRIVER
// in the environment overrides the hint).
bool openOnCurrentDriver(int frequency) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, 2, 2048) == 0) {
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// SDL settles on the first driver that starts, even when it then has no
// device to open; so each one is tried through to an open device. The file
// and silent drivers are left out: they only serve when asked for by name.
bool openOnFirstWorkingDriver(int frequency) {
    const int saved = muteStderr();
    bool opened = false;
    const int count = SDL_GetNumAudioDrivers();
    for (int i = 0; i < count && !opened; ++i) {
        const char* driver = SDL_GetAudioDriver(i);
        if (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0) {
            continue;
        }
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        opened = openOnCurrentDriver(frequency);
    }
    restoreStderr(saved);
    return opened;
}

}  // namespace

bool openAudioOutput(int frequency) {
    if (gOutputOpen) {
        return true;
    }
    // SDL's audio starts its event queue, which would catch SIGINT and SIGTERM
    // for a queue the game never reads: the game could no longer be stopped.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if (chosen != nullptr && chosen[0] != '\0') {
        gOutputOpen = openOnCurrentDriver(frequency);
    } else {
        gOutputOpen = openOnFirstWorkingDriver(frequency);
    }
    if (gOutputOpen) {
        setAudioMuted(gMuted);
    }
    return gOutputOpen;
}

uint32_t loadAudioSample(const char* path, int maxPlaying) {
    if (!gOutputOpen || path == nullptr || gSamples.size() == kMaxPerKind) {
        return 0;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path);
    if (chunk == nullptr) {
        return 0;
    }
    const int most = maxPlaying < 1 ? 1 : maxPlaying;
    gSamples.push_back({chunk, most, {}});
    // A channel for every playing any sample may have at once, so a sample
    // below its limit always finds one free. Channels added later start at
    // full volume: the mute is applied to them again.
    gChannelsWanted += most;
    if (Mix_AllocateChannels(-1) < gChannelsWanted) {
        Mix_AllocateChannels(gChannelsWanted);
        setAudioMuted(gMuted);
    }
    return makeHandle(kSampleKind, gSamples.size() - 1);
}

bool playAudioSample(uint32_t handle) {
    AudioSample* sample = findSample(handle);
    if (sample == nullptr) {
        return false;
    }
    std::vector<int>& channels = sample->channels;
    // Channels whose playing ended, or that went on to another sample.
    for (auto it = channels.begin(); it != channels.end();) {
        if (Mix_Playing(*it) && Mix_GetChunk(*it) == sample->chunk) {
            ++it;
        } else {
            it = channels.erase(it);
        }
    }
    int channel = -1;  // any free one
    if (static_cast<int>(channels.size()) >= sample->maxPlaying) {
        channel = channels.front();
        channels.erase(channels.begin());
        Mix_HaltChannel(channel);
    }
    channel = Mix_PlayChannel(channel, sample->chunk, 0);
    if (channel < 0) {
        return false;
    }
    channels.push_back(channel);
    return true;
}

uint32_t createAudioStream(const char* path, bool loop) {
    if (!gOutputOpen || path == nullptr || gStreams.size() == kMaxPerKind) {
        return 0;
    }
    Mix_Music* music = Mix_LoadMUS(path);
    if (music == nullptr) {
        return 0;
    }
    gStreams.push_back({music, loop, 0.0});
    return makeHandle(kStreamKind, gStreams.size() - 1);
}

bool pauseAudioChannel(uint32_t channel) {
    if (findStream(channel) == nullptr || channel != gSounding) {
        return false;
    }
    if (!Mix_PlayingMusic() || Mix_PausedMusic()) {
        return false;
    }
    Mix_PauseMusic();
    return true;
}

bool playAudioChannel(uint32_t channel) {
    AudioStream* stream = findStream(channel);
    if (stream == nullptr) {
        return false;
    }
    // A stream that still holds the slot goes on from where the mixer has it.
    if (channel == gSounding && Mix_PlayingMusic()) {
        if (Mix_PausedMusic()) {
            Mix_ResumeMusic();
        }
        return true;
    }
    if (channel == gSounding) {
        stream->resumeAt = 0.0;  // a one-shot stream that ran to its end
    } else if (AudioStream* previous = findStream(gSounding)) {
        // Only one stream sounds at a time: the one in the slot gives it up
        // and keeps its place.
        const double position = Mix_PlayingMusic() ? Mix_GetMusicPosition(previous->music) : 0.0;
        previous->resumeAt = position > 0.0 ? position : 0.0;
        Mix_HaltMusic();
    }
    gSounding = 0;
    const int loops = stream->loop ? -1 : 1;
    if (Mix_FadeInMusicPos(stream->music, loops, 0, stream->resumeAt) != 0) {
        return false;
    }
    gSounding = channel;
    return true;
}

void setAudioMuted(bool muted) {
    gMuted = muted;
    if (!gOutputOpen) {
        return;
    }
    // Volumes, not pauses: the music keeps its place in time while silent.
    const int volume = muted ? 0 : MIX_MAX_VOLUME;
    Mix_VolumeMusic(volume);
    Mix_Volume(-1, volume);
}

bool audioMuted() {
    return gMuted;
}
