// The pictures the same-picture test compares (tests/web/same_picture_test.mjs):
// one frame of a grown plant at the starting zoom, fully zoomed out, and at
// the closest zoom over its trunk, and of a plant of 100,000 stems seen whole
// ("big-whole"), drawn in every way this target has (PictureWays_*.cpp), each
// read back from the GL and written raw (RGBA, 800 by 800, bottom row first)
// to OUT_DIR/VIEW-WAY.rgba. The plants are the garden files GARDEN and
// GARDEN.big (the big one is left out when there is no such file); with
// "grow" the program first grows the tall plant of tests/support/TallPlant.h
// and a plant of 100,000 stems by the game's own budding, and saves them
// there, so that the other target can load the same stems. Starts as the
// game starts, from the folder that holds res/. Prints "done" at the end, or
// one line saying what failed.
// Usage: plant_pictures GARDEN OUT_DIR [grow]
#include <GL/glut.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Game.h"
#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/PlantDrawing.h"
#include "render/WorldImages.h"
#include "support/BenchPlant.h"
#include "tests/support/TallPlant.h"
#include "tests/web/PictureWays.h"
#include "view/Camera.h"

namespace {

constexpr int kSize = 800;            // px, the window's width and height
constexpr unsigned kBigSeed = 20240;  // any seed: the file carries the stems to the other target

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return true;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int failWith(const std::string& message) {
    std::printf("plant_pictures: %s\n", message.c_str());
    std::fflush(stdout);
    return 1;
}

// The game's playing frame without its update: the camera, the backdrop,
// the plant with its ring.
void drawFrame(Plant& plant) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    Camera::instance().apply();
    WorldImages::instance().drawBackground();
    PlantDrawing::instance().draw(plant);
    glPopMatrix();
}

struct View {
    const char* name;
    double offsetZ;
    bool overTrunk;
};

// Puts the garden that bytes hold (read from path) in plant, with the ring
// on its middle stem in pre-order, and brings every stem to its place.
bool loadPlant(const std::vector<uint8_t>& bytes, const std::string& path, Plant& plant,
               std::string& problem) {
    std::vector<Stem*> roots;
    if (!decodeGarden(bytes.data(), bytes.size(), roots, problem)) {
        problem = path + ": " + problem;
        return false;
    }
    plant.replaceRoots(std::move(roots));
    plant.update(0);
    const std::vector<Stem*> stems = tall_plant::stems(plant);
    plant.hovered = stems[stems.size() / 2];
    return true;
}

// The frame of each way, written to OUT_DIR/NAME-WAY.rgba.
bool writePictures(Plant& plant, const std::string& outDir, const char* name,
                   std::vector<uint8_t>& pixels, std::string& problem) {
    for (const PictureWay& way : pictureWays()) {
        way.use();
        drawFrame(plant);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const std::string path = outDir + "/" + name + "-" + way.name + ".rgba";
        if (!writeFile(path, pixels)) {
            problem = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(kSize, kSize);
    glutCreateWindow("The Vizidev");
    if (argc < 3) {
        return failWith("usage: plant_pictures GARDEN OUT_DIR [grow]");
    }
    const std::string gardenPath = argv[1];
    const std::string outDir = argv[2];
    const std::string bigPath = gardenPath + ".big";
    Game::instance().init();
    std::printf("\n");

    if (argc > 3 && std::strcmp(argv[3], "grow") == 0) {
        Plant grown;
        PlantDrawing::instance().init();
        const std::size_t stems = growTallPlant(grown);
        if (!writeFile(gardenPath, encodeGarden(grown.roots))) {
            return failWith("cannot write " + gardenPath);
        }
        std::printf("grew %zu stems into %s\n", stems, gardenPath.c_str());
        Plant big;
        const std::size_t bigStems = growPlant(big, 100000, kBigSeed);
        if (!writeFile(bigPath, encodeGarden(big.roots))) {
            return failWith("cannot write " + bigPath);
        }
        std::printf("grew %zu stems into %s\n", bigStems, bigPath.c_str());
    }

    // Both targets draw the stems as the files hold them.
    std::string problem;
    std::vector<uint8_t> bytes;
    Plant plant;
    PlantDrawing::instance().init();
    if (!readFile(gardenPath, bytes)) {
        return failWith("cannot read " + gardenPath);
    }
    if (!loadPlant(bytes, gardenPath, plant, problem)) {
        return failWith(problem);
    }
    const TrunkPoint trunk = findTrunk(plant);
    std::printf("%zu stems, the trunk at (%.1f, %.1f)\n", tall_plant::stems(plant).size(), trunk.x,
                trunk.y);

    Camera& camera = Camera::instance();
    camera.reshape(kSize, kSize);
    const View views[] = {{"start", -10, false}, {"whole", -16, false}, {"close", -1, true}};
    std::vector<uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize * 4);
    for (const View& view : views) {
        camera.offsetZ = view.offsetZ;
        camera.offsetX = view.overTrunk ? -trunk.x : 0;
        camera.offsetY = view.overTrunk ? -trunk.y : -5;
        camera.scroll(0);  // held inside the world, as the game's first frame holds it
        if (!writePictures(plant, outDir, view.name, pixels, problem)) {
            return failWith(problem);
        }
    }

    // The big plant, seen whole.
    if (readFile(bigPath, bytes)) {
        if (!loadPlant(bytes, bigPath, plant, problem)) {
            return failWith(problem);
        }
        std::printf("%zu stems in the big plant\n", tall_plant::stems(plant).size());
        camera.offsetZ = -16;
        camera.offsetX = 0;
        camera.offsetY = -16;
        camera.scroll(0);
        if (!writePictures(plant, outDir, "big-whole", pixels, problem)) {
            return failWith(problem);
        }
    }
    pictureWays().front().use();
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
