// Saving and loading a garden of about 100,000 stems grown by the game's own
// budding, through the game's own Garden, in a scratch folder under the
// system's temporary folder; each beside reading the same bytes from memory.
// - GardenSave: one whole save: the stems copied into bytes on the calling
//   thread (the main thread's pause, counter pause_ms), then the checksum,
//   the write, the flushes and the rename on the writer's thread, waited for.
// - GardenLoad: c on the title page: the file read, checked and built into
//   stems, which take the plant's place. All of it on the main thread, while
//   the title page shows.
// - GardenBytesFromMemory: the reference, a copy of the file's bytes in memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Garden.h"
#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/Sprites.h"
#include "support/BenchPlant.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kSeed = 4242;

struct GardenScene {
    Plant plant;
    std::size_t stems = 0;
    std::string folder;
    std::size_t fileBytes = 0;

    explicit GardenScene(std::size_t target) {
        World::instance().setBounds(32, 16, 0, -16);
        // There is no GL context here: the stems' sprites count as made.
        gStalkList = gStalkTexture = gJointList = gJointTexture = 0;
        stems = growPlant(plant, target, kSeed);
        std::string pattern = (fs::temp_directory_path() / "vizidev-garden-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : "";
        fileBytes = encodeGarden(plant.roots).size();
    }
    ~GardenScene() {
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
    }
};

GardenScene& scene() {
    static GardenScene garden(100000);
    return garden;
}

void report(benchmark::State& state, const GardenScene& garden) {
    state.counters["stems"] = static_cast<double>(garden.stems);
    state.counters["bytes_per_stem"] =
        static_cast<double>(garden.fileBytes) / static_cast<double>(garden.stems);
    state.counters["MB"] = static_cast<double>(garden.fileBytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * garden.fileBytes));
}

void BM_GardenSave(benchmark::State& state) {
    GardenScene& garden = scene();
    if (garden.folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    Garden keeper;
    keeper.open(garden.folder);
    keeper.beginNew();
    double paused = 0;  // s
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        keeper.save(garden.plant);
        paused += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        keeper.waitForSaves();
    }
    keeper.end(garden.plant);
    if (keeper.fileName().empty() ||
        fs::file_size(fs::path(garden.folder) / keeper.fileName()) != garden.fileBytes) {
        state.SkipWithError("the garden was not saved");
        return;
    }
    report(state, garden);
    state.counters["pause_ms"] = paused * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GardenSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GardenLoad(benchmark::State& state) {
    GardenScene& garden = scene();
    if (garden.folder.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    // The last garden in its own folder, the newest there.
    const std::string folder = garden.folder + "/load";
    fs::create_directories(folder);
    const std::vector<uint8_t> bytes = encodeGarden(garden.plant.roots);
    {
        FILE* file = std::fopen((folder + "/2026-01-01T00-00-00Z.garden").c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            state.SkipWithError("cannot write the garden");
            return;
        }
        std::fclose(file);
    }
    Garden keeper;
    Plant plant;
    std::size_t loaded = 0;
    for (auto _ : state) {
        keeper.open(folder);
        if (keeper.continueLast(plant) != Garden::Continued::Continued) {
            state.SkipWithError("the garden did not load");
            return;
        }
        state.PauseTiming();
        loaded = stemsInPreorder(plant).size();
        // Clearing the loaded plant is no part of a load.
        Stem* root = new Stem(0.5f);
        root->attach(nullptr, 0);
        plant.replaceRoots({root});
        state.ResumeTiming();
    }
    if (loaded != garden.stems) {
        state.SkipWithError("the loaded garden has another number of stems");
        return;
    }
    report(state, garden);
}
BENCHMARK(BM_GardenLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GardenBytesFromMemory(benchmark::State& state) {
    GardenScene& garden = scene();
    const std::vector<uint8_t> bytes = encodeGarden(garden.plant.roots);
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    report(state, garden);
}
BENCHMARK(BM_GardenBytesFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
