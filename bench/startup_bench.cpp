// Where start-up spends its time on the files in ./res, the game's own paths
// read from the working directory (scripts/bench.sh runs it from the
// project's root, so it times the shipped files): decoding the six images,
// turning them into textures (decoding, mipmaps and upload), opening the audio
// output and loading the two sound files; next to reading the same files into
// memory. Files that are missing are left out and named in the label.
// Needs an X display for the textures.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioOutput.h"
#include "audio/SoundSystem.h"
#include "render/TextureCache.h"
#include "render/TgaImage.h"
#include "support/BenchWindow.h"

namespace {

// In the order start-up loads them.
const char* const kImages[] = {
    "./res/images/background2.tga",        "./res/images/titlescreen.tga",
    "./res/images/instructions.tga",       "./res/images/selector.tga",
    "./res/images/vizidevStalk_green.tga", "./res/images/circle_black.tga",
};
const char* const kEffect = "./res/audio/batsqueak01.mp3";
const char* const kMusic = "./res/audio/msc_Didudevuvozivedez_VodE_Aquarium.mp3";

std::vector<std::string> present(const std::vector<const char*>& paths) {
    std::vector<std::string> found;
    for (const char* path : paths) {
        if (std::filesystem::is_regular_file(path)) {
            found.push_back(path);
        }
    }
    return found;
}

std::vector<const char*> allFiles() {
    std::vector<const char*> paths(std::begin(kImages), std::end(kImages));
    paths.push_back(kEffect);
    paths.push_back(kMusic);
    return paths;
}

// The label every row carries: which files it covers.
void describe(benchmark::State& state, const std::vector<const char*>& paths) {
    const std::vector<std::string> found = present(paths);
    std::string label =
        std::to_string(found.size()) + " of " + std::to_string(paths.size()) + " files";
    std::uintmax_t bytes = 0;
    for (const std::string& path : found) {
        bytes += std::filesystem::file_size(path);
    }
    for (const char* path : paths) {
        if (!std::filesystem::is_regular_file(path)) {
            label += std::string(", missing ") + path;
        }
    }
    state.SetLabel(label);
    state.counters["files"] = static_cast<double>(found.size());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// loadTexture prints a line per load; a row that loads hundreds of times
// would bury the results.
class QuietStdout {
  public:
    QuietStdout() : saved(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~QuietStdout() {
        std::fflush(stdout);
        if (saved >= 0) {
            dup2(saved, STDOUT_FILENO);
            close(saved);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

  private:
    int saved;
};

void BM_StartupReadFiles(benchmark::State& state) {
    const std::vector<std::string> paths = present(allFiles());
    std::vector<char> buffer;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            FILE* file = std::fopen(path.c_str(), "rb");
            if (file == nullptr) {
                continue;
            }
            buffer.resize(std::filesystem::file_size(path));
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
            std::fclose(file);
        }
    }
    describe(state, allFiles());
}

void BM_StartupDecodeImages(benchmark::State& state) {
    const std::vector<std::string> paths = present({std::begin(kImages), std::end(kImages)});
    for (auto _ : state) {
        for (const std::string& path : paths) {
            TgaImage image;
            benchmark::DoNotOptimize(image.read(path.c_str(), false));
        }
    }
    describe(state, {std::begin(kImages), std::end(kImages)});
}

// Decoding, mipmaps and upload, as start-up makes them; each round starts
// with an empty cache and deletes its textures after.
void BM_StartupTextures(benchmark::State& state) {
    openBenchWindow();
    const std::vector<std::string> paths = present({std::begin(kImages), std::end(kImages)});
    {
        QuietStdout quiet;
        for (auto _ : state) {
            for (const std::string& path : paths) {
                GLuint texture = static_cast<GLuint>(loadTexture(path.c_str(), false, false));
                glDeleteTextures(1, &texture);
            }
            gTextureCache.entries.clear();
            glFinish();
        }
    }
    describe(state, {std::begin(kImages), std::end(kImages)});
}

// The first opening of the output, which is the only one start-up makes.
void BM_StartupOpenAudio(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(openAudioOutput(44100));
    }
}

// The effect sample, decoded whole, and the music stream, opened. The audio
// layer frees neither, so a few rounds only.
void BM_StartupLoadSounds(benchmark::State& state) {
    openAudioOutput(44100);
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadAudioSample(kEffect, SoundSystem::kEffectAtOnce));
        benchmark::DoNotOptimize(createAudioStream(kMusic, true));
    }
    describe(state, {kEffect, kMusic});
}

}  // namespace

BENCHMARK(BM_StartupReadFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupDecodeImages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupOpenAudio)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupLoadSounds)->Iterations(5)->Unit(benchmark::kMillisecond);
