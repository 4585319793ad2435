/*
 * Reduces 16-bit low-byte-first samples to a length, an onset and a peak, whether they come from a
 * raw capture that is still growing or from a WAV file. Both sources end in measureSamples, which
 * needs only a byte range, a channel count and a rate. A capture is read afresh from disk on each
 * call, so waitFor has to succeed before measure can count on a range being there.
 */
#include "support/SoundCapture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "support/GameProcess.h"

namespace {

// The cast restores the sign: bytes FF FF give 65535, then -1. The caller keeps at + 1 inside the
// vector.
int16_t sampleAt(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t readLe(const std::vector<uint8_t>& bytes, std::size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// A trailing partial frame is dropped, and an end at or before start gives no frames. channels and
// rate must be positive, as both are divisors.
Sound measureSamples(const std::vector<uint8_t>& bytes, std::size_t start, std::size_t end,
                     int channels, int rate) {
    Sound sound;
    const std::size_t frameBytes = static_cast<std::size_t>(channels) * 2;
    const std::size_t frames = end > start ? (end - start) / frameBytes : 0;
    // Ten milliseconds of frames, 441 at 44100 Hz.
    const std::size_t window = static_cast<std::size_t>(rate) / 100;
    double windowSquares = 0;
    std::size_t inWindow = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const int v = sampleAt(bytes, start + f * frameBytes + static_cast<std::size_t>(c) * 2);
            sound.peak = std::max(sound.peak, std::abs(v));
            windowSquares += static_cast<double>(v) * v;
        }
        // Only full windows can set the onset, which is the window's start: at f = 881 it is (882
        // - 441) / 44100 = 0.01 s. A shorter tail still counts towards peak and length.
        if (++inWindow == window) {
            if (sound.onset < 0 && std::sqrt(windowSquares / (window * channels)) > 200) {
                sound.onset = static_cast<double>(f + 1 - window) / rate;
            }
            windowSquares = 0;
            inWindow = 0;
        }
    }
    sound.seconds = static_cast<double>(frames) / rate;
    return sound;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Sound& sound) {
    return out << sound.seconds << " s, sound from " << sound.onset << " s, peak " << sound.peak;
}

long captureBytes(double seconds) {
    // Rounding to frames before multiplying keeps the result a multiple of 4.
    return std::lround(seconds * 44100) * 4;
}

long SoundCapture::size() const {
    struct stat info;
    // A failed stat counts as 0 bytes, so waitFor keeps polling until the file appears.
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

bool SoundCapture::waitFor(long bytes) const {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::seconds(replyDeadlineSeconds());
    while (size() < bytes) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // The driver writes a buffer every few tens of milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Sound SoundCapture::measure(long from, long to) const {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    // Rounds down to a frame boundary, 1766 to 1764, or left and right would be mixed up.
    const std::size_t start = static_cast<std::size_t>(std::max(0L, from)) / 4 * 4;
    const std::size_t end = std::min(bytes.size(), static_cast<std::size_t>(std::max(0L, to)));
    return measureSamples(bytes, start, end, 2, 44100);
}

Sound measureWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Sound();
    }
    int channels = 0;
    int rate = 0;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = readLe(bytes, at + 4, 4);
        // 24 is the 8-byte chunk header plus the 16 bytes of basic format fields.
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
            channels = static_cast<int>(readLe(bytes, at + 10, 2));
            rate = static_cast<int>(readLe(bytes, at + 12, 4));
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // Decoders that stream their output leave the size unset.
            const std::size_t end = size == 0 || size == 0xffffffffu
                                        ? bytes.size()
                                        : std::min(bytes.size(), at + 8 + size);
            // Also reached when data comes before any fmt chunk.
            if (channels <= 0 || rate <= 0) {
                return Sound();
            }
            return measureSamples(bytes, at + 8, end, channels, rate);
        }
        // Chunks are padded to even length: one of 5 bytes advances by 14.
        at += 8 + size + (size & 1);
    }
    return Sound();
}

bool decodeMp3(const std::string& mp3, const std::string& wav) {
    const pid_t child = fork();
    if (child == 0) {
        execl(VIZIDEV_LAME, VIZIDEV_LAME, "--decode", "--quiet", mp3.c_str(), wav.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit keeps the child from flushing the stdio buffers
        // copied from its parent.
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}
