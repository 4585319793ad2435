// Memory per stem of a plant of about 100,000 stems grown by the game's own
// budding, its list of stems included: the growth of the heap in use and of
// the resident set from before the plant was grown to after it was updated
// and searched, next to sizeof(Stem). One measurement, made first thing in the
// process.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/Sprites.h"
#include "support/BenchPlant.h"

namespace {

// Bytes resident, with the heap's free memory given back first.
double residentBytes() {
    malloc_trim(0);
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Blocks in use, the large ones the allocator maps on their own included.
double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void BM_MemoryPerStem(benchmark::State& state) {
    World::instance().setBounds(32, 16, 0, -16);
    // There is no GL context here: the stems' sprites count as made.
    gStalkList = gStalkTexture = gJointList = gJointTexture = 0;
    for (auto _ : state) {
        const double heapBefore = heapBytes();
        const double residentBefore = residentBytes();
        Plant* plant = new Plant();
        const std::size_t stems = growPlant(*plant, static_cast<std::size_t>(state.range(0)), 777);
        plant->update(1.0f / 60);
        benchmark::DoNotOptimize(plant->findNearest(0, 16));
        const double heap = heapBytes() - heapBefore;
        const double resident = residentBytes() - residentBefore;
        state.counters["stems"] = static_cast<double>(stems);
        state.counters["heap_per_stem"] = heap / static_cast<double>(stems);
        state.counters["resident_per_stem"] = resident / static_cast<double>(stems);
        state.counters["sizeof_stem"] = static_cast<double>(sizeof(Stem));
        delete plant;
    }
}

}  // namespace

BENCHMARK(BM_MemoryPerStem)->Arg(100000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
