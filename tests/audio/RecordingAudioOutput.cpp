/*
 * Turns calls into lines of text in one shared list, so that a test can compare a whole sequence
 * at once. The list, the next handle and the muted flag are globals that nothing here resets
 * between tests.
 */
#include "RecordingAudioOutput.h"

#include "audio/AudioOutput.h"

std::vector<std::string> gAudioCalls;
uint32_t gNextStreamHandle = 101;

bool openAudioOutput(int frequency) {
    gAudioCalls.push_back("open " + std::to_string(frequency));
    return true;
}

uint32_t loadAudioSample(const char* path, int maxPlaying) {
    gAudioCalls.push_back(std::string("sample ") + path + " at most " + std::to_string(maxPlaying));
    // Not 0, which playAudioSample reports as a failure.
    return 7;
}

bool playAudioSample(uint32_t sample) {
    gAudioCalls.push_back("play sample " + std::to_string(sample));
    return sample != 0;
}

uint32_t createAudioStream(const char* path, bool loop) {
    gAudioCalls.push_back(std::string("stream ") + path + (loop ? " loop" : " once"));
    const uint32_t handle = gNextStreamHandle;
    // Zero stays zero, so each later stream fails too until a test sets the handle again.
    if (handle != 0) {
        ++gNextStreamHandle;
    }
    return handle;
}

bool pauseAudioChannel(uint32_t channel) {
    gAudioCalls.push_back("pause " + std::to_string(channel));
    // A call on handle 0 is still recorded, but returns false.
    return channel != 0;
}

bool playAudioChannel(uint32_t channel) {
    gAudioCalls.push_back("play " + std::to_string(channel));
    return channel != 0;
}

namespace {
bool gRecordedMuted = false;
}

void setAudioMuted(bool muted) {
    gAudioCalls.push_back(muted ? "mute" : "unmute");
    gRecordedMuted = muted;
}

// Leaves no line in gAudioCalls, so asking does not disturb an expected sequence.
bool audioMuted() {
    return gRecordedMuted;
}
