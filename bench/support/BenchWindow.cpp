/*
 * Builds the surroundings of the drawing benchmarks in two layers, each behind a static flag so
 * that repeated calls return at once: the window with its GL state, then the scene, which opens
 * the window itself. The scene generates its images as TGA files in a new temporary folder and
 * makes that the working directory before loading, since the image paths are relative. Failing to
 * get a GL context or the folder ends the process.
 */
#include "support/BenchWindow.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "plant/Plant.h"
#include "plant/World.h"
#include "render/PlantDrawing.h"
#include "render/Sprites.h"
#include "render/WorldImages.h"
#include "tests/support/GlTestContext.h"
#include "view/Camera.h"

namespace {

enum class Shape { Stalk, Disc, Ring, Backdrop };

// 32-bit, top row first. Alpha as the game's art has it: stalks fade out at
// their sides, discs and rings have hard transparent corners, the backdrop is
// opaque. The disc is black, as the game's joint is; the other sprites are
// drawn black through their alpha whatever their colours.
void writeImage(const std::string& path, int width, int height, Shape shape) {
    // The 18-byte TGA header: type 2 is uncompressed true colour, and width and height are stored
    // low byte first, so 512 becomes 0, 2.
    std::vector<unsigned char> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = static_cast<unsigned char>(width & 0xFF);
    bytes[13] = static_cast<unsigned char>(width >> 8);
    bytes[14] = static_cast<unsigned char>(height & 0xFF);
    bytes[15] = static_cast<unsigned char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x20;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distances from the centre are doubled to stay whole numbers: at width 64, x = 0
            // gives -63 and x = 63 gives 63. Comparing r2 with width * width therefore tests a
            // circle of radius width / 2.
            const int dx = 2 * x + 1 - width;
            const int dy = 2 * y + 1 - height;
            const int r2 = dx * dx + dy * dy;
            int alpha = 255;
            switch (shape) {
                case Shape::Stalk: {
                    // Alpha climbs from each side and is full a quarter of the way in: at width
                    // 32, column 1 gets 31, column 7 gets 223 and columns 8 to 23 get 255.
                    const int fromSide = x < width / 2 ? x : width - 1 - x;
                    alpha = fromSide * 4 * 255 / width;
                    alpha = alpha > 255 ? 255 : alpha;
                    break;
                }
                case Shape::Disc:
                    alpha = r2 < width * width ? 255 : 0;
                    break;
                case Shape::Ring:
                    // Half the squared radius puts the hole's edge at about 0.71 of the outer
                    // radius.
                    alpha = r2 < width * width && r2 > width * width / 2 ? 255 : 0;
                    break;
                case Shape::Backdrop:
                    break;
            }
            const bool black = shape == Shape::Disc;
            // TGA stores a pixel as blue, green, red, alpha.
            bytes.insert(bytes.end(), {static_cast<unsigned char>(black ? 0 : 40 + x % 50),
                                       static_cast<unsigned char>(black ? 0 : 100 + y % 80),
                                       static_cast<unsigned char>(black ? 0 : 60),
                                       static_cast<unsigned char>(alpha)});
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

}  // namespace

void openBenchWindow() {
    static bool open = false;
    if (open) {
        return;
    }
    open = true;
    if (!ensureGlContext()) {
        std::fprintf(stderr, "vizidev_bench: no X display (scripts/bench.sh starts Xvfb)\n");
        std::exit(1);
    }
    Game::initGlState();
}

void openBenchScene() {
    static bool open = false;
    if (open) {
        return;
    }
    open = true;
    // Textures can only be made with a GL context, so the window comes before any loading.
    openBenchWindow();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vizidev-bench-XXXXXX").string();
    // mkdtemp writes the real name over the Xs in place, so pattern holds the folder's path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "res/images");
    writeImage((folder / "res/images/vizidevStalk_green.tga").string(), 32, 128, Shape::Stalk);
    writeImage((folder / "res/images/circle_black.tga").string(), 64, 64, Shape::Disc);
    writeImage((folder / "res/images/selector.tga").string(), 64, 64, Shape::Ring);
    writeImage((folder / "res/images/background2.tga").string(), 512, 512, Shape::Backdrop);
    std::filesystem::current_path(folder);

    std::printf("Bench images in %s:", folder.c_str());
    WorldImages::instance().loadImages();
    World::instance().setBounds(32, 16, 0, -16);
    Camera::instance().reshape(800, 800);
    Camera::instance().move(0, 0, -6);  // the whole world in view
    Camera::instance().scroll(0);
    PlantDrawing::instance().init();
    buildStemSprites();
    std::printf("\n");
}
