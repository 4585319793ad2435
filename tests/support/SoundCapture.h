// What SDL's disk audio driver writes for the game (SDL_AUDIODRIVER=disk,
// SDL_DISKAUDIOFILE): raw 16-bit stereo at 44100 Hz, written as fast as the
// sound would play. The file grows in real time, whatever the game's stepped
// clock does, so a case waits for it to hold what it needs, with a deadline.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

// A stretch of sound: its length, when it first rises above a whisper (the
// first 10 ms with an RMS over 200 of 32767, about -44 dBFS; -1 if never)
// and its largest sample.
struct Sound {
    double seconds = 0;
    double onset = -1;
    int peak = 0;
};

std::ostream& operator<<(std::ostream& out, const Sound& sound);

class SoundCapture {
  public:
    static constexpr long kBytesPerSecond = 44100 * 4;

    explicit SoundCapture(std::string path) : path(std::move(path)) {}

    const std::string& file() const { return path; }
    // Bytes written so far, 0 before the file exists.
    long size() const;
    // Waits until the file holds at least bytes; false if it did not within
    // the deadline (VIZIDEV_TEST_DEADLINE, support/GameProcess.h).
    bool waitFor(long bytes) const;
    // The bytes [from, to), whole frames of them.
    Sound measure(long from, long to) const;

  private:
    std::string path;
};

// Seconds as bytes of the capture, whole frames.
long captureBytes(double seconds);

// A WAV file of 16-bit samples, measured the same way.
Sound measureWav(const std::string& path);
// Decodes an MP3 to a WAV file with lame; false if it could not.
bool decodeMp3(const std::string& mp3, const std::string& wav);
