// Decoding time of TgaImage::read next to stb_image on the same 2048 by 2048
// files: 24 and 32 bits, uncompressed and run-length, stored top row first and
// bottom row first; written to a scratch folder at start.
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

constexpr int kSize = 2048;  // px, both ways

struct Kind {
    const char* name;
    int bits;  // 24 or 32
    bool runLength;
    bool topDown;  // descriptor bit 5
};

const Kind kKinds[] = {
    {"raw24_bottom_up", 24, false, false}, {"raw24_top_down", 24, false, true},
    {"rle24_bottom_up", 24, true, false},  {"rle24_top_down", 24, true, true},
    {"raw32_bottom_up", 32, false, false}, {"raw32_top_down", 32, false, true},
    {"rle32_bottom_up", 32, true, false},  {"rle32_top_down", 32, true, true},
};

// Flat 16-pixel blocks with patches of noise, so that the run-length file
// holds both run and raw packets, as painted textures do; alpha has flat
// areas and soft edges.
std::vector<uint8_t> picture(int bytesPerPixel) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(kSize) * kSize * static_cast<size_t>(bytesPerPixel));
    uint32_t noise = 12345;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t b;
            uint8_t g;
            uint8_t r;
            if ((x / 64 + y / 64) % 3 == 0) {
                noise = noise * 1664525u + 1013904223u;
                b = static_cast<uint8_t>(noise >> 8);
                g = static_cast<uint8_t>(noise >> 16);
                r = static_cast<uint8_t>(noise >> 24);
            } else {
                b = static_cast<uint8_t>((x >> 4) * 37);
                g = static_cast<uint8_t>((y >> 4) * 11);
                r = static_cast<uint8_t>((x >> 4) ^ (y >> 4));
            }
            pixels.insert(pixels.end(), {b, g, r});
            if (bytesPerPixel == 4) {
                pixels.push_back(static_cast<uint8_t>(x % 256 < 128 ? 255 : (x * 3) & 0xFF));
            }
        }
    }
    return pixels;
}

std::vector<uint8_t> header(const Kind& kind) {
    return {0,
            0,
            static_cast<uint8_t>(kind.runLength ? 10 : 2),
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
            static_cast<uint8_t>(kind.bits),
            static_cast<uint8_t>(kind.topDown ? 0x20 : 0)};
}

// Greedy: two or more equal pixels make a run packet, anything else raw ones.
std::vector<uint8_t> runLength(const std::vector<uint8_t>& pixels, size_t size) {
    auto same = [&pixels, size](size_t a, size_t b) {
        return std::equal(&pixels[size * a], &pixels[size * a] + size, &pixels[size * b]);
    };
    std::vector<uint8_t> out;
    const size_t count = pixels.size() / size;
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), &pixels[size * i], &pixels[size * i] + size);
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < count && raw < 128 &&
               !(i + raw + 1 < count && same(i + raw, i + raw + 1))) {
            ++raw;
        }
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), &pixels[size * i], &pixels[size * (i + raw)]);
        i += raw;
    }
    return out;
}

class BenchFiles {
  public:
    BenchFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tga-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        folder = pattern;
        for (const Kind& kind : kKinds) {
            const size_t size = static_cast<size_t>(kind.bits / 8);
            const std::vector<uint8_t> pixels = picture(static_cast<int>(size));
            const std::vector<uint8_t> body = kind.runLength ? runLength(pixels, size) : pixels;
            const std::vector<uint8_t> head = header(kind);
            FILE* file = fopen(path(kind).c_str(), "wb");
            if (file == nullptr) {
                continue;
            }
            fwrite(head.data(), 1, head.size(), file);
            fwrite(body.data(), 1, body.size(), file);
            fclose(file);
        }
    }
    ~BenchFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const Kind& kind) const {
        return (folder / (std::string(kind.name) + ".tga")).string();
    }

  private:
    std::filesystem::path folder;
};

const BenchFiles& files() {
    static const BenchFiles instance;
    return instance;
}

void setCounters(benchmark::State& state, const std::string& path) {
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
    stbi_uc* reference = stbi_load(path.c_str(), &width, &height, &channels, 4);
    const bool agree =
        image.read(path.c_str(), false) && reference != nullptr && width == image.imageWidth &&
        height == image.imageHeight &&
        std::equal(reference, reference + static_cast<size_t>(width) * height * 4, image.pixels);
    stbi_image_free(reference);
    return agree;
}

void tgaImageRead(benchmark::State& state, const Kind* kind) {
    const std::string path = files().path(*kind);
    if (!decodersAgree(path)) {
        state.SkipWithError("TgaImage and stb_image decode differently");
        return;
    }
    for (auto _ : state) {
        TgaImage image;
        if (!image.read(path.c_str(), false)) {
            state.SkipWithError("TgaImage::read failed");
            break;
        }
        benchmark::DoNotOptimize(image.pixels);
    }
    setCounters(state, path);
}

void stbiLoad(benchmark::State& state, const Kind* kind) {
    const std::string path = files().path(*kind);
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
        stbi_image_free(pixels);
    }
    setCounters(state, path);
}

bool registerAll() {
    for (const Kind& kind : kKinds) {
        benchmark::RegisterBenchmark((std::string("TgaImageRead/") + kind.name).c_str(),
                                     tgaImageRead, &kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("StbiLoad/") + kind.name).c_str(), stbiLoad,
                                     &kind)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}

const bool registered = registerAll();

}  // namespace
