// A playing frame on plants of 1,000 to 100,000 stems grown by the game's own
// budding, in a real window with the whole world in view, each next to a
// reference measured in the same run:
// - Frame: camera, backdrop, plant and glFinish, against the same quads drawn
//   from one prepared vertex array each for joints and stalks, with the same
//   textures and state: what the drawing costs beyond the GL's own work.
// - FrameOneByOne: the same frame with the plant drawn as the game drew it
//   before its stems were batched, one display list call a sprite, each under
//   a matrix of its own: what the batches bought.
// - FrameClose: the 100,000-stem plant at the closest zoom, the view 2 units
//   across centred on (0, 10), against the same plant's whole-world frame.
// - TallFrame, TallFrameClose: a tall plant grown by a left drag
//   (tests/support/TallPlant.h), with hundreds of stalks wider than the
//   closest view stacked over its trunk, seen whole and at the closest zoom
//   over its trunk.
// - FrameCpu: the main thread's CPU time for the update, one nearest-stem
//   search and issuing the frame's drawing (up to, not including, the wait in
//   glFinish), against one pass of the same arithmetic over a flat array of
//   stem-sized records.
// - FrameFalling, FrameFallingStart: the frames after a cut at the root of
//   a 50,000-stem plant, the root alone standing and the cut stems falling
//   through the same batches, each frame a step of the fall (started again
//   when it ends), or all at the fall's first frame, with every stem in view;
//   against FrameBeforeCut, the same plant's frame before the cut. Every one
//   updates as a playing frame does.
// Needs an X display: scripts/bench.sh runs it under Xvfb.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "plant/Angles.h"
#include "plant/CutHistory.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/StemWalk.h"
#include "plant/World.h"
#include "render/FallingBranches.h"
#include "render/PlantDrawing.h"
#include "render/Sprites.h"
#include "render/WorldImages.h"
#include "support/BenchPlant.h"
#include "support/BenchWindow.h"
#include "tests/support/OneSpriteAtATime.h"
#include "tests/support/TallPlant.h"
#include "view/Camera.h"

namespace {

constexpr unsigned kSeed = 20240;
constexpr float kFrame = 1.0f / 60;  // s

struct GrownPlant {
    Plant plant;
    std::size_t stems = 0;
};

GrownPlant& grownPlant(std::size_t target) {
    static std::map<std::size_t, std::unique_ptr<GrownPlant>> plants;
    std::unique_ptr<GrownPlant>& grown = plants[target];
    if (!grown) {
        openBenchScene();
        grown = std::make_unique<GrownPlant>();
        grown->stems = growPlant(grown->plant, target, kSeed);
        // The ring shows, as it does while the pointer moves without buttons.
        const std::vector<Stem*> stems = stemsInPreorder(grown->plant);
        grown->plant.hovered = stems[stems.size() / 2];
    }
    return *grown;
}

// The plant grown by a left drag, and the point over its trunk.
struct TallGrownPlant {
    Plant plant;
    std::size_t stems = 0;
    TrunkPoint trunk{};
};

TallGrownPlant& tallPlant() {
    static std::unique_ptr<TallGrownPlant> grown;
    if (!grown) {
        openBenchScene();
        grown = std::make_unique<TallGrownPlant>();
        grown->stems = growTallPlant(grown->plant);
        grown->trunk = findTrunk(grown->plant);
        const std::vector<Stem*> stems = stemsInPreorder(grown->plant);
        grown->plant.hovered = stems[stems.size() / 2];
    }
    return *grown;
}

// The view centred on a world point, from a distance (1 is the closest
// zoom, 16 the whole world), kept inside the world as the game keeps it.
void setView(double x, double y, double distance) {
    Camera& camera = Camera::instance();
    camera.offsetX = -x;
    camera.offsetY = -y;
    camera.offsetZ = -distance;
    camera.scroll(0);
}

void wholeWorld() {
    setView(0, 16, 16);
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void countStems(benchmark::State& state, std::size_t stems) {
    state.counters["stems"] = static_cast<double>(stems);
    // Seconds per stem, printed with an SI prefix ("40n" is 40 ns).
    state.counters["per_stem"] = benchmark::Counter(
        static_cast<double>(stems),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void beginFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera::instance().apply();
    WorldImages::instance().drawBackground();
}

// One frame first, untimed: the first draws compile shaders and fill caches.
void warmUp(Plant& plant) {
    beginFrame();
    PlantDrawing::instance().draw(plant);
    glFinish();
}

void timeFrames(benchmark::State& state, Plant& plant) {
    warmUp(plant);
    for (auto _ : state) {
        beginFrame();
        PlantDrawing::instance().draw(plant);
        glFinish();
    }
}

void BM_Frame(benchmark::State& state) {
    GrownPlant& grown = grownPlant(static_cast<std::size_t>(state.range(0)));
    wholeWorld();
    timeFrames(state, grown.plant);
    countStems(state, grown.stems);
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void BM_FrameClose(benchmark::State& state) {
    GrownPlant& grown = grownPlant(static_cast<std::size_t>(state.range(0)));
    setView(0, 10, 1);
    timeFrames(state, grown.plant);
    countStems(state, grown.stems);
}

void BM_TallFrame(benchmark::State& state) {
    TallGrownPlant& tall = tallPlant();
    wholeWorld();
    timeFrames(state, tall.plant);
    countStems(state, tall.stems);
}

void BM_TallFrameClose(benchmark::State& state) {
    TallGrownPlant& tall = tallPlant();
    setView(tall.trunk.x, tall.trunk.y, 1);
    timeFrames(state, tall.plant);
    countStems(state, tall.stems);
    state.counters["trunk_x"] = tall.trunk.x;
    state.counters["trunk_y"] = tall.trunk.y;
    // Stalks wider than the view over its centre, and in the whole plant.
    state.counters["wide_over_trunk"] = tall.trunk.stalks;
    state.counters["wide_stalks"] = tall.trunk.widerStalks;
}

void BM_FrameOneByOne(benchmark::State& state) {
    GrownPlant& grown = grownPlant(static_cast<std::size_t>(state.range(0)));
    wholeWorld();
    warmUp(grown.plant);
    for (auto _ : state) {
        beginFrame();
        drawOneSpriteAtATime(grown.plant);
        glFinish();
    }
    countStems(state, grown.stems);
}

// Corners x, y, s, t of the unit quads of Sprites.h, placed as the passes
// place them.
void putQuad(std::vector<float>& out, const float (&corners)[4][2]) {
    const float texture[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        out.insert(out.end(), {corners[i][0], corners[i][1], texture[i][0], texture[i][1]});
    }
}

struct ReferenceQuads {
    std::vector<float> joints;
    std::vector<float> stalks;
};

ReferenceQuads referenceQuads(Plant& plant) {
    ReferenceQuads quads;
    for (Stem* root : plant.roots) {
        walkPreorder(*root, [&quads](Stem& stem) {
            if (!(stem.width > stem.length)) {
                return false;
            }
            const float h = stem.width * 0.25f;
            putQuad(quads.joints, {{stem.x - h, stem.y - h},
                                   {stem.x + h, stem.y - h},
                                   {stem.x + h, stem.y + h},
                                   {stem.x - h, stem.y + h}});
            return true;
        });
    }
    for (const Stem* stem : stemsInPreorder(plant)) {
        const double radians = degToRad(stem->angle + stem->sway);
        const float c = static_cast<float>(std::cos(radians));
        const float s = static_cast<float>(std::sin(radians));
        const float ax = s * stem->width * 0.5f;
        const float ay = -c * stem->width * 0.5f;
        const float bx = c * stem->length;
        const float by = s * stem->length;
        putQuad(quads.stalks, {{stem->x - ax, stem->y - ay},
                               {stem->x + ax, stem->y + ay},
                               {stem->x + ax + bx, stem->y + ay + by},
                               {stem->x - ax + bx, stem->y - ay + by}});
    }
    return quads;
}

void drawArray(const std::vector<float>& corners, int texture) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glNormal3f(0, 0, 1);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), corners.data());
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), corners.data() + 2);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(corners.size() / 4));
}

void BM_FrameReference(benchmark::State& state) {
    GrownPlant& grown = grownPlant(static_cast<std::size_t>(state.range(0)));
    const ReferenceQuads quads = referenceQuads(grown.plant);
    wholeWorld();
    warmUp(grown.plant);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (auto _ : state) {
        beginFrame();
        beginSprites(1, 1, 1, 1);
        drawArray(quads.joints, gJointTexture);
        endSprites();
        beginSprites(0, 0, 0, 1);
        drawArray(quads.stalks, gStalkTexture);
        endSprites();
        drawSelectorRing(grown.plant);
        glFinish();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    countStems(state, grown.stems);
}

// Pointer positions spread over the world, as a moving pointer gives them.
struct SearchPoints {
    float next(std::size_t i) const {
        return static_cast<float>((i * 37) % 64) / 64;  // [0, 1)
    }
    float x(std::size_t i) const { return -16 + 32 * next(i); }
    float y(std::size_t i) const { return 32 * next(i * 11 + 5); }
};

// Nanoseconds per stem of one part of the frame, averaged over iterations.
void addPart(benchmark::State& state, const char* name, double seconds, std::size_t stems) {
    state.counters[name] += seconds * 1e9 / static_cast<double>(stems);
}

void averageParts(benchmark::State& state, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        state.counters[name] =
            benchmark::Counter(state.counters[name], benchmark::Counter::kAvgIterations);
    }
}

void BM_FrameCpu(benchmark::State& state) {
    GrownPlant& grown = grownPlant(static_cast<std::size_t>(state.range(0)));
    const SearchPoints points;
    std::size_t i = 0;
    wholeWorld();
    warmUp(grown.plant);
    for (auto _ : state) {
        const double start = threadSeconds();
        grown.plant.update(kFrame);
        const double updated = threadSeconds();
        benchmark::DoNotOptimize(grown.plant.findNearest(points.x(i), points.y(i)));
        const double searched = threadSeconds();
        beginFrame();
        PlantDrawing::instance().draw(grown.plant);
        const double issued = threadSeconds();
        glFinish();
        state.SetIterationTime(issued - start);
        addPart(state, "update_ns", updated - start, grown.stems);
        addPart(state, "search_ns", searched - updated, grown.stems);
        addPart(state, "draw_ns", issued - searched, grown.stems);
        ++i;
    }
    averageParts(state, {"update_ns", "search_ns", "draw_ns"});
    countStems(state, grown.stems);
}

// What the frame's CPU work reads and writes of a stem, in a record of a
// stem's size, the records in pre-order in one array.
struct Record {
    float x, y, angle, sway, length, width, age;
    float tipX, tipY;  // from the base, at 0.8 of the length
    int32_t depth, height;
    int32_t parent;  // index, -1 for the root
    char rest[sizeof(Stem) > 48 ? sizeof(Stem) - 48 : 1];
};
static_assert(sizeof(Record) == sizeof(Stem) || sizeof(Stem) <= 48, "a record is a stem's size");

std::vector<Record> records(const Plant& plant) {
    const std::vector<Stem*> stems = stemsInPreorder(plant);
    std::map<const Stem*, int32_t> index;
    std::vector<Record> out;
    for (const Stem* stem : stems) {
        index[stem] = static_cast<int32_t>(out.size());
        Record r{};
        r.x = stem->x;
        r.y = stem->y;
        r.angle = stem->angle;
        r.sway = stem->sway;
        r.length = stem->length;
        r.width = stem->width;
        r.age = stem->age;
        r.depth = stem->depth;
        r.height = stem->height;
        r.parent = stem->parent == nullptr ? -1 : index[stem->parent];
        out.push_back(r);
    }
    return out;
}

// One frame's arithmetic over the records: the update (sway, width, base at
// the parent's tip, tip), the search, and the stalks' corners a chunk at a
// time. Apart, so that a profiler can count it alone.
[[gnu::noinline]] void flatArrayFrame(std::vector<Record>& stems, std::vector<float>& chunk,
                                      float px, float py) {
    for (Record& r : stems) {
        r.age += kFrame;
        const double rate = std::min(r.depth * 0.25, 4.0);
        r.sway = static_cast<float>(std::sin(r.age * rate) * 10.0);
        r.width = static_cast<float>((r.height + 1) * 0.05);
        if (r.parent >= 0) {
            const Record& p = stems[static_cast<std::size_t>(r.parent)];
            r.x = p.x + p.tipX;
            r.y = p.y + p.tipY;
        }
        const double radians = degToRad(r.angle + r.sway);
        r.tipX = static_cast<float>(std::cos(radians) * (r.length * 0.8));
        r.tipY = static_cast<float>(std::sin(radians) * (r.length * 0.8));
    }
    float best = 1.0e9f;
    std::size_t bestIndex = 0;
    for (std::size_t k = 0; k < stems.size(); ++k) {
        const float dx = px - (stems[k].x + stems[k].tipX);
        const float dy = py - (stems[k].y + stems[k].tipY);
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            bestIndex = k;
        }
    }
    benchmark::DoNotOptimize(bestIndex);
    std::size_t quads = 0;
    for (const Record& r : stems) {
        const double along = r.length * 0.8;
        const float c = static_cast<float>(r.tipX / along);
        const float s = static_cast<float>(r.tipY / along);
        const float ax = s * r.width * 0.5f;
        const float ay = -c * r.width * 0.5f;
        const float bx = c * r.length;
        const float by = s * r.length;
        const float corners[16] = {
            r.x - ax,      r.y - ay,      0, 1, r.x + ax,      r.y + ay,      1, 1,
            r.x + ax + bx, r.y + ay + by, 1, 0, r.x - ax + bx, r.y - ay + by, 0, 0};
        std::copy(corners, corners + 16, chunk.data() + quads * 16);
        if (++quads == 1024) {
            benchmark::ClobberMemory();
            quads = 0;
        }
    }
    benchmark::ClobberMemory();
}

void BM_FrameCpuReference(benchmark::State& state) {
    GrownPlant& grown = grownPlant(static_cast<std::size_t>(state.range(0)));
    std::vector<Record> stems = records(grown.plant);
    std::vector<float> chunk(1024 * 16);
    const SearchPoints points;
    std::size_t i = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        flatArrayFrame(stems, chunk, points.x(i), points.y(i));
        state.SetIterationTime(threadSeconds() - start);
        ++i;
    }
    countStems(state, grown.stems);
}

// A playing frame's update and drawing, with whatever falls.
void playingFrame(Plant& plant, FallingBranches* falling, float fallStep) {
    plant.update(kFrame);
    if (falling != nullptr) {
        falling->update(fallStep);
    }
    beginFrame();
    PlantDrawing::instance().draw(plant);
    if (falling != nullptr) {
        falling->draw();
    }
    glFinish();
}

void BM_FrameBeforeCut(benchmark::State& state) {
    GrownPlant& grown = grownPlant(static_cast<std::size_t>(state.range(0)));
    wholeWorld();
    warmUp(grown.plant);
    for (auto _ : state) {
        playingFrame(grown.plant, nullptr, 0);
    }
    countStems(state, grown.stems);
}

// The plant cut at its root, the cut stems falling; fallStep 0 holds the
// fall at its first frame.
void timeFalling(benchmark::State& state, float fallStep) {
    openBenchScene();
    Plant plant;
    const std::size_t stems = growPlant(plant, static_cast<std::size_t>(state.range(0)), kSeed);
    const Stem& root = *plant.roots[0];
    const CutHistory::Cut* cut =
        plant.drag(root.x + root.tipOffsetX(), root.y + root.tipOffsetY(), false, true);
    if (cut == nullptr) {
        state.SkipWithError("the cut at the root took nothing");
        return;
    }
    FallingBranches falling;
    falling.add(cut->branches, cut->gesture);
    wholeWorld();
    warmUp(plant);
    for (auto _ : state) {
        if (falling.empty()) {
            state.PauseTiming();
            falling.add(cut->branches, cut->gesture);
            state.ResumeTiming();
        }
        playingFrame(plant, &falling, fallStep);
    }
    countStems(state, stems);
    state.counters["falling"] = static_cast<double>(falling.stalkCount());
}

void BM_FrameFalling(benchmark::State& state) {
    timeFalling(state, kFrame);
}

void BM_FrameFallingStart(benchmark::State& state) {
    timeFalling(state, 0);
}

}  // namespace

namespace {

// Timed on the wall clock, with the CPU time of every thread beside it: the
// GL's own threads do most of a frame's work.
void wholeFrames(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->UseRealTime()->MeasureProcessCPUTime();
    b->Unit(benchmark::kMillisecond);
}

// Timed by the main thread's CPU time; a short minimum, since every frame also
// waits for the GL to finish, which takes far longer than what is timed.
void mainThreadWork(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->MinTime(0.05);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

// One plant and one view: a frame that can take seconds runs at least once.
void closeFrames(benchmark::internal::Benchmark* b) {
    b->Arg(100000)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
}

void tallFrames(benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
}

// A cut of 50,000 stems, before and after.
void cutFrames(benchmark::internal::Benchmark* b) {
    b->Arg(50000)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Frame)->Apply(wholeFrames);
BENCHMARK(BM_FrameClose)->Apply(closeFrames);
BENCHMARK(BM_TallFrame)->Apply(tallFrames);
BENCHMARK(BM_TallFrameClose)->Apply(tallFrames);
BENCHMARK(BM_FrameReference)->Apply(wholeFrames);
BENCHMARK(BM_FrameOneByOne)->Apply(wholeFrames);
BENCHMARK(BM_FrameCpu)->Apply(mainThreadWork);
BENCHMARK(BM_FrameCpuReference)->Apply(mainThreadWork);
BENCHMARK(BM_FrameBeforeCut)->Apply(cutFrames);
BENCHMARK(BM_FrameFalling)->Apply(cutFrames);
BENCHMARK(BM_FrameFallingStart)->Apply(cutFrames);
