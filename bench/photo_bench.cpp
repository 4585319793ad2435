// The photograph's cost, each next to a reference measured in the same run,
// on the game's plant of 10,000 stems, the whole world in view, in a real
// window:
// - PhotoFrame: the playing frame that takes the photograph (its four tiles
//   drawn and read back, then the frame itself), against OrdinaryFrame, the
//   same frame without it.
// - PhotoEncode: the PNG encoding of that 1600 by 1600 photo, which runs on
//   the album's thread (app/PhotoAlbum_desktop.cpp), not in the frame;
//   PhotoWrite adds the writing of the file, flushed to the disk.
// Needs an X display: scripts/bench.sh runs it under Xvfb.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/FileWriter.h"
#include "app/Game.h"
#include "app/Photo.h"
#include "app/PhotoPng.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/PlantDrawing.h"
#include "render/WorldImages.h"
#include "support/BenchPlant.h"
#include "support/BenchWindow.h"
#include "view/Camera.h"

namespace {

constexpr std::size_t kStems = 10000;
constexpr unsigned kSeed = 20240;

std::size_t grownPlant() {
    static std::size_t stems = 0;
    if (stems == 0) {
        openBenchScene();
        stems = growPlant(gPlant, kStems, kSeed);
        const std::vector<Stem*> all = stemsInPreorder(gPlant);
        gPlant.hovered = all[all.size() / 2];
        Camera& camera = Camera::instance();
        camera.offsetX = 0;
        camera.offsetY = -16;
        camera.offsetZ = -16;
    }
    return stems;
}

void drawFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera::instance().apply();
    WorldImages::instance().drawBackground();
    PlantDrawing::instance().draw(gPlant);
    glFinish();
}

void BM_OrdinaryFrame(benchmark::State& state) {
    state.counters["stems"] = static_cast<double>(grownPlant());
    drawFrame();
    for (auto _ : state) {
        drawFrame();
    }
}

void BM_PhotoFrame(benchmark::State& state) {
    state.counters["stems"] = static_cast<double>(grownPlant());
    drawFrame();
    for (auto _ : state) {
        PhotoImage photo = Photo::instance().take(Game::drawPlayingScene);
        benchmark::DoNotOptimize(photo.rgba.data());
        drawFrame();
    }
}

const PhotoImage& photo() {
    static PhotoImage image;
    if (image.rgba.empty()) {
        grownPlant();
        image = Photo::instance().take(Game::drawPlayingScene);
    }
    return image;
}

void BM_PhotoEncode(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = encodePhotoPng(photo()).size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PhotoWrite(benchmark::State& state) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "vizidev-photo-bench").string();
    std::string error;
    for (auto _ : state) {
        const std::vector<uint8_t> png = encodePhotoPng(photo());
        if (writeFileAtomically(folder, "photo.png", png, true, error) != FileWrite::Written) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_OrdinaryFrame)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoFrame)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoEncode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoWrite)->UseRealTime()->Unit(benchmark::kMillisecond);
