// The game's audio layer: one output, samples loaded whole and streams decoded
// while they play. Every handle is a 32-bit value; 0 means failure, and 0 may
// be passed anywhere: the call then does nothing and returns false.
#pragma once

#include <cstdint>

// Opens the default output at the given rate (Hz), trying each of the
// system's sound drivers in turn, or only the one SDL_AUDIODRIVER names.
// False when no driver has a device: every later call then fails harmlessly.
bool openAudioOutput(int frequency);

// Loads a sound sample from a file, whole, to sound at most maxPlaying times
// at once (at least once); 0 when the output is not open or the file cannot
// be read or decoded.
uint32_t loadAudioSample(const char* path, int maxPlaying);

// Plays a sample from its start, over whatever else sounds. A sample that
// already sounds its most times at once gives up the playing that began
// first, which this one replaces. False for a handle that is not a loaded
// sample's, or when nothing can sound yet (a browser before the first click).
bool playAudioSample(uint32_t sample);

// Opens a file as a stream that plays once, or with loop set repeats without
// end; it does not start. 0 when the output is not open or the file is bad.
uint32_t createAudioStream(const char* path, bool loop);

// Silences a playing stream; it keeps its place. False when it was not
// playing.
bool pauseAudioChannel(uint32_t channel);

// Plays a stream from where it stands: from its start when new or when a
// one-shot stream has ended, from its place when paused; a playing stream
// goes on undisturbed. One stream sounds at a time, so playing another one
// first pauses the one that sounds.
bool playAudioChannel(uint32_t channel);

// Silences everything the output plays, or lets it sound again; streams go
// on meanwhile. Kept while the output is closed and applied when it opens.
void setAudioMuted(bool muted);
// Whether the output is muted: in a browser as the player last left it, on
// the desktop not until setAudioMuted.
bool audioMuted();
