// The start that every grown plant of the tests and benchmarks shares: the
// random numbers seeded so that a run repeats, the one root where start-up
// puts it, and the stems walked in order. No test framework, so that the
// benchmarks include it too.
#pragma once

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
