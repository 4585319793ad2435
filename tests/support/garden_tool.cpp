// Garden files for the script tests, read and written by the game's own code:
// whether a garden left behind loads, and big gardens to start from.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Random.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/Sprites.h"

namespace {

const char* const kUsage =
    "usage: vizidev_garden_tool COMMAND ...\n"
    "  check FILE...            reads each garden as the game does: prints \"FILE stems=N\",\n"
    "                           or what is wrong; fails if any does not load\n"
    "  grow FILE STEMS SEED     writes a garden of at least STEMS stems, grown by the\n"
    "                           game's budding from a seed, then done growing: every\n"
    "                           stem grown to its full length, none asked to bud again\n";

std::size_t countStems(const std::vector<Stem*>& roots) {
    std::size_t count = 0;
    std::vector<const Stem*> pending(roots.begin(), roots.end());
    while (!pending.empty()) {
        const Stem* stem = pending.back();
        pending.pop_back();
        ++count;
        pending.insert(pending.end(), stem->children.begin(), stem->children.end());
    }
    return count;
}

int check(int count, char** files) {
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        std::ifstream in(files[i], std::ios::binary);
        if (!in) {
            std::printf("%s: cannot be opened\n", files[i]);
            ++failed;
            continue;
        }
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        std::vector<Stem*> roots;
        std::string problem;
        if (!decodeGarden(bytes.data(), bytes.size(), roots, problem)) {
            std::printf("%s: %s\n", files[i], problem.c_str());
            ++failed;
            continue;
        }
        std::printf("%s stems=%zu\n", files[i], countStems(roots));
        for (Stem* root : roots) {
            delete root;
        }
    }
    return failed == 0 ? 0 : 1;
}

// As a left drag grows a plant: bud requests on stems picked at random
// between bursts of frames, then every stem settled.
int grow(const char* file, std::size_t target, unsigned seed) {
    World::instance().setBounds(32, 16, 0, -16);
    seedRandom(seed);
    Plant plant;
    Stem* root = new Stem();
    root->attach(nullptr, 0);
    root->y = 3.75f;
    plant.addRoot(root);
    std::vector<Stem*> stems{root};
    while (stems.size() < target) {
        for (std::size_t i = 0; i < stems.size() / 20 + 1; ++i) {
            stems[static_cast<std::size_t>(std::rand()) % stems.size()]->bud();
        }
        for (int frame = 0; frame < 10; ++frame) {
            plant.update(1.0f / 60);
        }
        stems.clear();
        std::vector<Stem*> pending{root};
        while (!pending.empty()) {
            Stem* stem = pending.back();
            pending.pop_back();
            stems.push_back(stem);
            pending.insert(pending.end(), stem->children.begin(), stem->children.end());
        }
    }
    // Done growing: from here on only the sway moves it. A stem still
    // growing grows to its full length first; it buds nothing while it does.
    for (Stem* stem : stems) {
        while (stem->state == Growing) {
            stem->advance(1.0f / 60);
        }
        stem->state = Grown;
        stem->stateTime = 0;
        stem->extraShoots = 0;
    }
    const std::vector<uint8_t> bytes = encodeGarden(plant.roots);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", file);
        return 1;
    }
    std::printf("%s stems=%zu\n", file, stems.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // No GL context here: the stems' sprites count as made.
    gStalkList = gStalkTexture = gJointList = gJointTexture = 0;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "check" && argc > 2) {
        return check(argc - 2, argv + 2);
    }
    if (command == "grow" && argc == 5) {
        return grow(argv[2], std::strtoul(argv[3], nullptr, 10),
                    static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10)));
    }
    std::fputs(kUsage, stderr);
    return 2;
}
