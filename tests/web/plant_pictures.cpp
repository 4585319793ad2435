// The pictures the same-picture test compares (tests/web/same_picture_test.mjs):
// one frame of a grown plant at the starting zoom, fully zoomed out, and at
// the closest zoom over its trunk, drawn in every way this target has
// (PictureWays_*.cpp), each read back from the GL and written raw (RGBA, 800
// by 800, bottom row first) to OUT_DIR/VIEW-WAY.rgba. The plant is the garden
// file GARDEN; with "grow" the program first grows the tall plant of
// tests/support/TallPlant.h and saves it there, so that the other target can
// load the same stems. Starts as the game starts, from the folder that holds
// res/. Prints "done" at the end, or one line saying what failed.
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
#include "tests/support/TallPlant.h"
#include "tests/web/PictureWays.h"
#include "view/Camera.h"

namespace {

constexpr int kSize = 800;  // px, the window's width and height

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
    }

    // Both targets draw the stems as the file holds them.
    std::vector<uint8_t> bytes;
    std::vector<Stem*> roots;
    std::string problem;
    if (!readFile(gardenPath, bytes)) {
        return failWith("cannot read " + gardenPath);
    }
    if (!decodeGarden(bytes.data(), bytes.size(), roots, problem)) {
        return failWith(gardenPath + ": " + problem);
    }
    Plant plant;
    PlantDrawing::instance().init();
    plant.replaceRoots(std::move(roots));
    plant.update(0);
    const std::vector<Stem*> stems = tall_plant::stems(plant);
    plant.hovered = stems[stems.size() / 2];
    const TrunkPoint trunk = findTrunk(plant);
    std::printf("%zu stems, the trunk at (%.1f, %.1f)\n", stems.size(), trunk.x, trunk.y);

    Camera& camera = Camera::instance();
    camera.reshape(kSize, kSize);
    const View views[] = {{"start", -10, false}, {"whole", -16, false}, {"close", -1, true}};
    std::vector<uint8_t> pixels(static_cast<std::size_t>(kSize) * kSize * 4);
    for (const View& view : views) {
        camera.offsetZ = view.offsetZ;
        camera.offsetX = view.overTrunk ? -trunk.x : 0;
        camera.offsetY = view.overTrunk ? -trunk.y : -5;
        camera.scroll(0);  // held inside the world, as the game's first frame holds it
        for (const PictureWay& way : pictureWays()) {
            way.use();
            drawFrame(plant);
            glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            const std::string path = outDir + "/" + view.name + "-" + way.name + ".rgba";
            if (!writeFile(path, pixels)) {
                return failWith("cannot write " + path);
            }
        }
    }
    pictureWays().front().use();
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
