// Every stem of a plant in one flat array, in pre-order: each root, then its
// children in order, depth first.
//
// It exists for speed alone. A grown plant's stems lie all over the heap in the
// order they budded, so a walk from stem to stem waits on memory at nearly
// every step. Running down this array and fetching the stems a few entries
// ahead is what bench/plant_bench measures against the tree walk: at 110,000
// stems the update takes 0.7 and the nearest-tip search 0.15 to 0.25 of the
// tree walk's time (docs/PERFORMANCE.md). Every walk that covers the whole
// plant in every frame (update, search, stalks) goes through it; the stems and
// their rules know nothing of it.
//
// It follows the shoots that its own update buds and the cuts made through it;
// any other change to the trees' shape (stemTreeVersion) has it rebuilt
// by a tree walk before its next use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plant/Stem.h"

class StemList {
  public:
    struct Entry {
        Stem* stem;
        int32_t level;  // stems above it: 0 for a root
    };

    // roots belong to the caller and must outlive the list.
    explicit StemList(const std::vector<Stem*>& roots) : roots(roots) {}

    // Rebuilds the list if the trees changed shape since it was made.
    void sync();

    // Advances every stem in pre-order, exactly as Stem::update on each root
    // in turn would: the shoots a stem buds are advanced in the same frame,
    // after everything that was below it before.
    void update(float dt);

    // Improves search with every stem's tip; on equal distances the stem met
    // first in pre-order stays.
    void searchNearest(NearestSearch& search, float x, float y);

    // Stem::cutChildren on a stem of the plant, with the list cut to match.
    std::vector<Stem*> cut(Stem* stem);

    // Shoots that the last update budded.
    uint64_t shootsOfLastUpdate() const { return shootsAdded; }

    // The list as it stands; call sync first.
    const std::vector<Entry>& entries() const { return list; }

    // Asks for the stem of entry i ahead of its use; entries past the end are
    // ignored. A walk down the list calls it kLookAhead entries early.
    void prefetch(std::size_t i) const;
    static constexpr std::size_t kLookAhead = 16;

  private:
    struct Budded {
        Stem* stem;  // grew shoots during this update
        int32_t level;
        std::size_t next;  // its first shoot not yet advanced
    };

    bool current() const;
    void advanceEntry(Stem* stem, int32_t level, float dt);

    const std::vector<Stem*>& roots;
    std::vector<Entry> list;
    std::vector<Entry> nextList;      // made by update, then swapped in
    std::vector<Budded> budded;       // update's stems with new shoots, innermost last
    uint64_t version = ~uint64_t{0};  // stemTreeVersion when the list was right
    std::vector<Stem*> listedRoots;   // roots then
    uint64_t shootsAdded = 0;         // by the update under way
};
