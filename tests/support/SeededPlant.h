// The start that every grown plant of the tests and benchmarks shares: the
// random numbers seeded so that a run repeats, the one root where start-up
// puts it, and the stems walked in order. No test framework, so that the
// benchmarks include it too.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "plant/Plant.h"
#include "plant/Random.h"
#include "plant/Stem.h"

// The first draw does the one-time seeding from the clock; seeding again after
// it gives the same numbers on every run.
inline void seedRandom(unsigned seed) {
    randomInt(1);
    std::srand(seed);
}

// Gives the empty plant one root where start-up puts it.
inline Stem* plantFirstRoot(Plant& plant) {
    Stem* root = new Stem();
    root->attach(nullptr, 0);
    root->y = 3.75f;
    plant.addRoot(root);
    return root;
}

// Each root, then its children in order, depth first.
inline std::vector<Stem*> preorder(const std::vector<Stem*>& roots) {
    std::vector<Stem*> order;
    std::vector<Stem*> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
        Stem* stem = pending.back();
        pending.pop_back();
        order.push_back(stem);
        pending.insert(pending.end(), stem->children.rbegin(), stem->children.rend());
    }
    return order;
}

// Grows a plant to at least target stems by its own budding, with bud
// requests between every ten frames on one stem in every requestEvery (and
// one more), picked at random; the same plant after the same seeding.
inline void growByBudding(Plant& plant, std::size_t target, std::size_t requestEvery) {
    std::vector<Stem*> stems = preorder(plant.roots);
    while (stems.size() < target) {
        for (std::size_t i = 0; i < stems.size() / requestEvery + 1; ++i) {
            stems[static_cast<std::size_t>(std::rand()) % stems.size()]->bud();
        }
        for (int frame = 0; frame < 10; ++frame) {
            plant.update(1.0f / 60);
        }
        stems = preorder(plant.roots);
    }
}
