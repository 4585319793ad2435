// A tall plant grown by a left drag, as a player grows one: a pile of thick
// stalks over its trunk, each wider than the closest view. One copy for the
// same-picture test and the frame benchmark.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "SeededPlant.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/StemWalk.h"

namespace tall_plant {

// Each root, then its children in order, depth first.
inline std::vector<Stem*> stems(const Plant& plant) {
    std::vector<Stem*> order;
    for (Stem* root : plant.roots) {
        walkPreorder(*root, [&order](Stem& stem) {
            order.push_back(&stem);
            return true;
        });
    }
    return order;
}

// The stalk's quad, standing on its base along its swayed heading, holds the
// point.
inline bool stalkCovers(const Stem& stem, double x, double y) {
    const double heading = (stem.angle + stem.sway) * 3.14159265358979323846 / 180;
    const double dx = x - stem.x;
    const double dy = y - stem.y;
    const double along = dx * std::cos(heading) + dy * std::sin(heading);
    const double across = dy * std::cos(heading) - dx * std::sin(heading);
    return along >= 0 && along <= stem.length && std::fabs(across) <= stem.width * 0.5;
}

}  // namespace tall_plant

// Gives the empty plant one root where start-up puts it and drags over it with
// the left button, one pointer position a frame at 60 frames a second, as
// Plant::drag and Plant::update do in the game: first 400 frames wandering
// around the root's tip, which piles up stems there, then eight strokes from
// there 10 units up and back, each leaning another way, which pull chains of
// 40 to 100 stems out of the pile. The plant then grows by itself until it
// holds at least minimum stems, and every stem settles in the grown state.
// The world's bounds must be set and the stem sprites made, or marked made.
// Returns the number of stems: about 75,000 with the defaults.
inline std::size_t growTallPlant(Plant& plant, unsigned seed = 7, std::size_t minimum = 50000) {
    seedRandom(seed);
    plantFirstRoot(plant);

    constexpr int kWander = 400;  // frames
    constexpr int kStrokes = 8;
    constexpr int kStroke = 120;  // frames, up and back
    for (int frame = 0; frame < kWander + kStrokes * kStroke; ++frame) {
        double x;
        double y;
        if (frame < kWander) {
            x = 0.6 * std::sin(frame * 0.05);
            y = 4.6 + 0.6 * std::sin(frame * 0.031);
        } else {
            const int stroke = (frame - kWander) / kStroke;
            const double u = static_cast<double>((frame - kWander) % kStroke) / kStroke;
            const double up = u < 0.5 ? 2 * u : 2 - 2 * u;  // 0 to 1 and back
            x = 2 * std::sin(stroke * 2.4) * up;
            y = 4.6 + 10 * up;
        }
        plant.drag(static_cast<float>(x), static_cast<float>(y), true, false);
        plant.update(1.0f / 60);
    }
    std::vector<Stem*> all = tall_plant::stems(plant);
    for (int burst = 0; all.size() < minimum && burst < 1000; ++burst) {
        for (int frame = 0; frame < 30; ++frame) {
            plant.update(1.0f / 60);
        }
        all = tall_plant::stems(plant);
    }
    for (Stem* stem : all) {
        stem->state = Grown;
    }
    return all.size();
}

struct TrunkPoint {
    double x, y;      // world units
    int stalks;       // stalks wider than minimumWidth over it
    int widerStalks;  // stems of the plant wider than minimumWidth
};

// The point, on a grid of 0.1 units, that the most stalks wider than
// minimumWidth cover: where a view minimumWidth across sees the most of them.
inline TrunkPoint findTrunk(const Plant& plant, double minimumWidth = 2) {
    std::vector<const Stem*> wide;
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (const Stem* stem : tall_plant::stems(plant)) {
        if (stem->width > minimumWidth) {
            wide.push_back(stem);
            const double reach = stem->width * 0.5 + stem->length;
            left = std::fmin(left, stem->x - reach);
            right = std::fmax(right, stem->x + reach);
            bottom = std::fmin(bottom, stem->y - reach);
            top = std::fmax(top, stem->y + reach);
        }
    }
    TrunkPoint best{0, 0, 0, static_cast<int>(wide.size())};
    for (int j = static_cast<int>(std::floor(bottom * 10)); j <= top * 10; ++j) {
        for (int i = static_cast<int>(std::floor(left * 10)); i <= right * 10; ++i) {
            const double x = i * 0.1;
            const double y = j * 0.1;
            int count = 0;
            for (const Stem* stem : wide) {
                count += tall_plant::stalkCovers(*stem, x, y);
            }
            if (count > best.stalks) {
                best.x = x;
                best.y = y;
                best.stalks = count;
            }
        }
    }
    return best;
}
