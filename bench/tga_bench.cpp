// Decoding time of TgaImage::read next to stb_image on the same 2048 by 2048
// files, written to a temp folder at start: 24 and 32 bits, uncompressed and
// run-length, rows stored top-down and bottom-up. Each kind runs as
// "TgaImage/<kind>" and "stb/<kind>", e.g. "TgaImage/32bit_raw_topdown" and
// "stb/32bit_raw_topdown"; their ratio is the figure.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/TgaImage.h"

namespace {

// The header stores each side as two bytes and the pictures repeat in 64-pixel patches, so a new
// size must stay below 65536; at 2048 a row holds 32 patches.
constexpr int kSize = 2048;  // px, both ways

struct Kind {
    int depth;  // bits per pixel in the file
    bool runLength;
    bool topDown;

    // Serves both as the file's name and as the tail of the benchmark's name, so two kinds must
    // not share one: the second file would overwrite the first.
    std::string name() const {
        return std::to_string(depth) + "bit_" + (runLength ? "rle" : "raw") + "_" +
               (topDown ? "topdown" : "bottomup");
    }
};

// Flat 16-pixel blocks with patches of noise, so that the run-length file
// holds both run and raw packets, as painted textures do. Top row first, in
// file byte order (B, G, R, A); alpha varies with the blocks.
std::vector<uint8_t> picture(int bytesPerPixel) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(kSize) * kSize * bytesPerPixel);
    uint32_t noise = 12345;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t p[4];
            // Patches of 64 by 64 pixels, noisy where their column and row add up to a multiple of
            // 3: along the top row x from 0 to 63 is noise, 64 to 191 flat, 192 to 255 noise
            // again.
            if ((x / 64 + y / 64) % 3 == 0) {
                noise = noise * 1664525u + 1013904223u;
                p[0] = static_cast<uint8_t>(noise >> 8);
                p[1] = static_cast<uint8_t>(noise >> 16);
                p[2] = static_cast<uint8_t>(noise >> 24);
            } else {
                // Blue changes at every 16th pixel, since neighbouring blocks differ by 37 modulo
                // 256, so no flat run is longer than 16 pixels.
                p[0] = static_cast<uint8_t>((x >> 4) * 37);
                p[1] = static_cast<uint8_t>((y >> 4) * 11);
                p[2] = static_cast<uint8_t>((x >> 4) ^ (y >> 4));
            }
            // Alpha steps every 32 pixels, on a block's edge, so it never splits a flat block's
            // run. At 3 bytes per pixel the insert below leaves it out.
            p[3] = static_cast<uint8_t>(((x >> 5) + (y >> 5)) * 29);
            out.insert(out.end(), p, p + bytesPerPixel);
        }
    }
    return out;
}

std::vector<uint8_t> rowsReversed(const std::vector<uint8_t>& pixels, int bytesPerPixel) {
    const size_t rowBytes = static_cast<size_t>(kSize) * bytesPerPixel;
    std::vector<uint8_t> out;
    out.reserve(pixels.size());
    // The index is signed so that the loop can end by passing below 0. Only the order of rows
    // changes; pixels within a row keep theirs.
    for (int y = kSize - 1; y >= 0; --y) {
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * y),
                   pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * (y + 1)));
    }
    return out;
}

std::vector<uint8_t> header(const Kind& kind) {
    const uint8_t type = kind.runLength ? 10 : 2;
    // Bit 0x20 says that the first row stored is the top one, and the low four bits count the
    // alpha bits: 0x28 for 32 bits top-down, 0 for 24 bits bottom-up.
    const uint8_t descriptor =
        static_cast<uint8_t>((kind.topDown ? 0x20 : 0) | (kind.depth == 32 ? 8 : 0));
    // The 18 bytes of a TGA header, with no ID text and no colour map, so pixels follow at once.
    // Width and height are little-endian: 2048 is stored as 0, 8.
    return {0,
            0,
            type,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            kSize & 0xFF,
            kSize >> 8,
            kSize & 0xFF,
            kSize >> 8,
            static_cast<uint8_t>(kind.depth),
            descriptor};
}

// Greedy: two or more equal pixels make a run packet, anything else raw ones.
std::vector<uint8_t> runLength(const std::vector<uint8_t>& pixels, int n) {
    auto same = [&](size_t a, size_t b) {
        return std::equal(&pixels[n * a], &pixels[n * a] + n, &pixels[n * b]);
    };
    std::vector<uint8_t> out;
    const size_t count = pixels.size() / n;
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        // A packet's count has seven bits and holds the length less one, hence the limit of 128.
        // Runs are sought across the whole picture, not row by row.
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        if (run >= 2) {
            // The high bit marks a run, followed by its pixel once: 16 equal pixels give 0x8F and,
            // at 24 bits, take 4 bytes in place of 48.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), &pixels[n * i], &pixels[n * i] + n);
            i += run;
            continue;
        }
        size_t raw = 1;
        // A raw packet stops before the next equal pair, which then starts a run. For pixels A B C
        // C it ends at two (header byte 1), and C C follows as 0x81. The file's last pixel has no
        // neighbour to compare with and joins the packet.
        while (i + raw < count && raw < 128 &&
               !(i + raw + 1 < count && same(i + raw, i + raw + 1))) {
            ++raw;
        }
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), &pixels[n * i], &pixels[n * (i + raw)]);
        i += raw;
    }
    return out;
}

// In the order of Kind's fields: {24, false, true} is 24bit_raw_topdown.
const Kind kKinds[] = {{24, false, true}, {24, false, false}, {24, true, true}, {24, true, false},
                       {32, false, true}, {32, false, false}, {32, true, true}, {32, true, false}};

class BenchFiles {
  public:
    BenchFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tga-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
        // pattern holds the real folder name only afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        folder = pattern;
        // Each depth's picture is made once and shared by its four kinds, so these files differ in
        // storage but not in the image they show.
        for (int depth : {24, 32}) {
            const std::vector<uint8_t> topDown = picture(depth / 8);
            const std::vector<uint8_t> bottomUp = rowsReversed(topDown, depth / 8);
            for (const Kind& kind : kKinds) {
                if (kind.depth != depth) {
                    continue;
                }
                const std::vector<uint8_t>& rows = kind.topDown ? topDown : bottomUp;
                std::vector<uint8_t> bytes = header(kind);
                // Packets are made from the rows in the order they are stored, so a bottom-up file
                // is compressed after its rows are reversed.
                const std::vector<uint8_t> body =
                    kind.runLength ? runLength(rows, depth / 8) : rows;
                bytes.insert(bytes.end(), body.begin(), body.end());
                const std::string path = (folder / (kind.name() + ".tga")).string();
                FILE* file = fopen(path.c_str(), "wb");
                if (file != nullptr) {
                    fwrite(bytes.data(), 1, bytes.size(), file);
                    fclose(file);
                }
            }
        }
    }
    ~BenchFiles() {
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing from
        // the destructor.
        std::filesystem::remove_all(folder, ignored);
    }

    std::string pathOf(const Kind& kind) const {
        return (folder / (kind.name() + ".tga")).string();
    }

    std::filesystem::path folder;
};

const BenchFiles& files() {
    // Written on the first call, which comes before a benchmark's timed loop, then shared by the
    // rest; the folder is removed when the program exits.
    static const BenchFiles instance;
    return instance;
}

void setCounters(benchmark::State& state, const std::string& path) {
    // Bytes are those of the file on disk, so run-length kinds show fewer per second for the same
    // picture; pixels per second compares across kinds, at 4194304 an iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
    state.counters["pixels/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSize * kSize, benchmark::Counter::kIsRate);
}

// Both decoders must give the same RGBA bytes, top row first, or the times
// compare nothing.
bool decodersAgree(const std::string& path) {
    TgaImage image;
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 4 channels makes stb fill in an opaque alpha for 24-bit files, so both depths
    // compare as RGBA.
    stbi_uc* reference = stbi_load(path.c_str(), &width, &height, &channels, 4);
    // The order matters: the image's fields are looked at only after read succeeded, and the
    // pixels only once both sizes match, which keeps the comparison within both buffers.
    const bool agree =
        image.read(path.c_str(), false) && reference != nullptr && width == image.imageWidth &&
        height == image.imageHeight &&
        std::equal(reference, reference + static_cast<size_t>(width) * height * 4, image.pixels);
    stbi_image_free(reference);
    return agree;
}

void tgaImageRead(benchmark::State& state, Kind kind) {
    const std::string path = files().pathOf(kind);
    // Checked ahead of the loop, so its two decodes stay out of the time measured.
    if (!decodersAgree(path)) {
        state.SkipWithError("TgaImage and stb_image decode differently");
        return;
    }
    for (auto _ : state) {
        // A new image for each pass, so its construction and destruction are timed, as stb's
        // allocation and release are in stbiLoad.
        TgaImage image;
        if (!image.read(path.c_str(), false)) {
            state.SkipWithError("TgaImage::read failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(image.pixels);
    }
    setCounters(state, path);
}

void stbiLoad(benchmark::State& state, Kind kind) {
    const std::string path = files().pathOf(kind);
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
        if (pixels == nullptr) {
            state.SkipWithError("stbi_load failed");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        // Freed inside the loop: releasing the buffer is part of the cost compared, and 2048 by
        // 2048 RGBA pixels take 16 MiB a pass.
        stbi_image_free(pixels);
    }
    setCounters(state, path);
}

// Each kind's two decoders one after the other, so that their ratio is
// measured as close together in time as the machine allows.
const bool kRegistered = [] {
    // Runs while the program's globals are initialised, before main; the bool exists only to give
    // the lambda a place to run.
    for (const Kind& kind : kKinds) {
        benchmark::RegisterBenchmark(("TgaImage/" + kind.name()).c_str(), tgaImageRead, kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("stb/" + kind.name()).c_str(), stbiLoad, kind)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
