/*
 * Grows a plant by alternating random bud requests with short runs of updates, listing the stems
 * afresh after each burst so that new ones can be picked too.
 */
#include "support/BenchPlant.h"

#include <algorithm>
#include <cstdlib>

#include "plant/Plant.h"
#include "plant/Stem.h"
#include "tests/support/SeededPlant.h"

std::vector<Stem*> stemsInPreorder(const Plant& plant) {
    return preorder(plant.roots);
}

std::size_t growPlant(Plant& plant, std::size_t target, unsigned seed) {
    seedRandom(seed);
    plantFirstRoot(plant);

    std::vector<Stem*> stems = stemsInPreorder(plant);
    // From 1,000 stems towards 2,000 a round makes min(50, 250) + 1 = 51 requests; at 1,990 it
    // makes min(99, 2) + 1 = 3.
    while (stems.size() < target) {
        // Fewer requests near the target, which the plant then overshoots less.
        const std::size_t requests = std::min(stems.size() / 20, (target - stems.size()) / 4) + 1;
        for (std::size_t i = 0; i < requests; ++i) {
            stems[static_cast<std::size_t>(std::rand()) % stems.size()]->bud();
        }
        for (int frame = 0; frame < 10; ++frame) {
            plant.update(1.0f / 60);
        }
        stems = stemsInPreorder(plant);
    }
    for (Stem* stem : stems) {
        stem->state = Grown;
    }
    return stems.size();
}
