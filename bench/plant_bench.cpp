// Time per stem of the frame's plant update and of the nearest-tip search on
// a plant of about 100,000 stems grown the way a player grows one, and on a
// small one whose stems all stay in the caches; each next to the same walk
// made stem to stem through the tree, which is what the plant's flat list of
// stems (plant/StemList.h) saves.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/Sprites.h"
#include "support/BenchPlant.h"

namespace {

constexpr float kFrame = 1.0f / 60;  // s

struct BigPlant {
    Plant plant;
    std::size_t stems = 0;

    explicit BigPlant(std::size_t target) {
        World::instance().setBounds(32, 16, 0, -16);
        // There is no GL context here: the stems' sprites count as made.
        gStalkList = gStalkTexture = gJointList = gJointTexture = 0;
        stems = growPlant(plant, target, 12345);
    }
};

BigPlant& bigPlant(std::size_t target) {
    static BigPlant small(2000);
    static BigPlant big(100000);
    return target <= 2000 ? small : big;
}

void perStem(benchmark::State& state, std::size_t stems) {
    state.counters["stems"] = static_cast<double>(stems);
    // Seconds per stem, printed with an SI prefix ("12n" is 12 ns).
    state.counters["per_stem"] = benchmark::Counter(
        static_cast<double>(stems),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlantUpdate(benchmark::State& state) {
    BigPlant& big = bigPlant(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        big.plant.update(kFrame);
    }
    perStem(state, big.stems);
}
BENCHMARK(BM_PlantUpdate)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Stem::update on each root: the same steps, stem to stem through the tree.
void BM_TreeWalkUpdate(benchmark::State& state) {
    BigPlant& big = bigPlant(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (Stem* root : big.plant.roots) {
            root->update(kFrame);
        }
    }
    perStem(state, big.stems);
}
BENCHMARK(BM_TreeWalkUpdate)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Pointer positions spread over the world, as a moving pointer gives them.
std::vector<float> searchPoints() {
    std::vector<float> points;
    for (int i = 0; i < 64; ++i) {
        points.push_back(-16.0f + 32.0f * static_cast<float>((i * 37) % 64) / 64);
        points.push_back(32.0f * static_cast<float>((i * 11) % 64) / 64);
    }
    return points;
}

void BM_PlantFindNearest(benchmark::State& state) {
    BigPlant& big = bigPlant(static_cast<std::size_t>(state.range(0)));
    big.plant.update(kFrame);
    const std::vector<float> points = searchPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(big.plant.findNearest(points[i], points[i + 1]));
        i = (i + 2) % points.size();
    }
    perStem(state, big.stems);
}
BENCHMARK(BM_PlantFindNearest)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Stem::searchNearest on each root.
void BM_TreeWalkFindNearest(benchmark::State& state) {
    BigPlant& big = bigPlant(static_cast<std::size_t>(state.range(0)));
    big.plant.update(kFrame);
    const std::vector<float> points = searchPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        NearestSearch search{big.plant.roots.front(), 1.0e9f};
        for (Stem* root : big.plant.roots) {
            root->searchNearest(search, points[i], points[i + 1]);
        }
        benchmark::DoNotOptimize(search.best);
        i = (i + 2) % points.size();
    }
    perStem(state, big.stems);
}
BENCHMARK(BM_TreeWalkFindNearest)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A frame with one pointer movement: the search after an update finds the
// tips of the stems without children still to be worked out.
void BM_PlantUpdateThenFindNearest(benchmark::State& state) {
    BigPlant& big = bigPlant(static_cast<std::size_t>(state.range(0)));
    const std::vector<float> points = searchPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        big.plant.update(kFrame);
        benchmark::DoNotOptimize(big.plant.findNearest(points[i], points[i + 1]));
        i = (i + 2) % points.size();
    }
    perStem(state, big.stems);
}
BENCHMARK(BM_PlantUpdateThenFindNearest)->Arg(2000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
