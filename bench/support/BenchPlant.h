// Plants for benchmarks, grown by the game's own budding from a fixed seed.
#pragma once

#include <cstddef>
#include <vector>

class Plant;
class Stem;

// Gives the empty plant one root where start-up puts it, then grows it as a
// left drag does: bursts of 10 frames with bud requests on stems picked at
// random in between, until it holds at least target stems. Then every stem
// settles in the grown state, as most stems of a big plant are, so that
// updates keep its size. The world's bounds must be set and the stem sprites
// made, or marked made. Returns the number of stems.
std::size_t growPlant(Plant& plant, std::size_t target, unsigned seed);

// Each root, then its children in order, depth first.
std::vector<Stem*> stemsInPreorder(const Plant& plant);
