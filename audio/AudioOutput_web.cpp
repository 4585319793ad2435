// The audio layer in a web browser, on the Web Audio API. The functions of
// AudioOutput.h pass straight to audio/AudioOutput_web.js, which holds the
// browser's side.
//
// PLATFORM: a web browser with the Web Audio API, through Emscripten.
// LIMITATIONS: browsers hold sound back until the player first clicks or
//   presses a key on the page, so the output opens then: a stream played
//   before that starts from its beginning at that moment. Sound files are
//   decoded whole while the page loads (Emscripten's preload plugins), not
//   while they play; a file that is missing or cannot be decoded gives
//   handle 0, as on the desktop. The frequency is a request: a browser that
//   cannot open the output at that rate resamples to its own. A sample played
//   before the first click, or while the page is hidden, is not heard at all,
//   rather than all at once when the sound starts.
// DEPENDENCIES: the Web Audio API (AudioContext, OfflineAudioContext for
//   decoding), Emscripten's file system with its preloaded files.
#include "audio/AudioOutput.h"

extern "C" {
int webAudioOpen(int frequency);
uint32_t webAudioLoadSample(const char* path, int maxPlaying);
int webAudioPlaySample(uint32_t sample);
uint32_t webAudioCreateStream(const char* path, int loop);
int webAudioPause(uint32_t channel);
int webAudioPlay(uint32_t channel);
void webAudioSetMuted(int muted);
int webAudioMuted();
}

bool openAudioOutput(int frequency) {
    return webAudioOpen(frequency) != 0;
}

uint32_t loadAudioSample(const char* path, int maxPlaying) {
    return path == nullptr ? 0 : webAudioLoadSample(path, maxPlaying < 1 ? 1 : maxPlaying);
}

bool playAudioSample(uint32_t sample) {
    return webAudioPlaySample(sample) != 0;
}

uint32_t createAudioStream(const char* path, bool loop) {
    return path == nullptr ? 0 : webAudioCreateStream(path, loop ? 1 : 0);
}

bool pauseAudioChannel(uint32_t channel) {
    return webAudioPause(channel) != 0;
}

bool playAudioChannel(uint32_t channel) {
    return webAudioPlay(channel) != 0;
}

void setAudioMuted(bool muted) {
    webAudioSetMuted(muted ? 1 : 0);
}

bool audioMuted() {
    return webAudioMuted() != 0;
}
