/*
 * Files cut branches under gestures in a queue, then either hangs them back or deletes them. Cuts
 * enter at the back through add, which also trims the front; undo takes the newest gesture off the
 * back, while dropOldest deletes from the front. A gesture's bytes join totalBytes as its cuts
 * arrive and leave it with the gesture. When the plant's stems move, plantLinks gathers the links
 * into it and relink rewrites them from a map of old to new addresses.
 */
#include "plant/CutHistory.h"

#include <utility>

#include "plant/Stem.h"
#include "plant/StemWalk.h"

namespace {

// What the heap keeps beside each block it hands out (glibc's malloc).
constexpr std::size_t kBlockOverhead = 16;  // bytes

// The memory a branch's stems hold: each stem and its list of children.
std::size_t bytesOf(Stem& branch) {
    std::size_t bytes = 0;
    walkPreorder(branch, [&bytes](Stem& stem) {
        bytes += sizeof(Stem) + kBlockOverhead;
        if (stem.children.capacity() > 0) {
            bytes += stem.children.capacity() * sizeof(Stem*) + kBlockOverhead;
        }
        return true;
    });
    return bytes;
}

}  // namespace

CutHistory::~CutHistory() {
    forgetAll();
}

const CutHistory::Cut& CutHistory::add(Stem* parent, std::size_t at, std::vector<Stem*> branches) {
    if (!open || gestures.empty()) {
        gestures.push_back({++lastNumber, {}, 0});
        open = true;
    }
    // Measured before the move below empties branches.
    std::size_t bytes = 0;
    for (Stem* branch : branches) {
        bytes += bytesOf(*branch);
    }
    Gesture& gesture = gestures.back();
    gesture.cuts.push_back({gesture.number, parent, at, std::move(branches), bytes});
    gesture.bytes += bytes;
    totalBytes += bytes;
    // With gestures of 10, 10 and 20 MiB the oldest goes, leaving 30 of the 32 allowed; a single
    // one of 40 stays.
    while (gestures.size() > kMaxGestures || (gestures.size() > 1 && totalBytes > kMaxBytes)) {
        dropOldest();
    }
    return gestures.back().cuts.back();
}

void CutHistory::endGesture() {
    open = false;
}

uint64_t CutHistory::undo() {
    if (gestures.empty()) {
        return 0;
    }
    Gesture& gesture = gestures.back();
    for (auto cut = gesture.cuts.rbegin(); cut != gesture.cuts.rend(); ++cut) {
        cut->parent->restoreChildren(cut->at, cut->branches);
    }
    const uint64_t number = gesture.number;
    totalBytes -= gesture.bytes;
    // Drops only the pointers: the stems hang in the plant again and must not be deleted here.
    gestures.pop_back();
    // Cuts after an undo start afresh, even with the button still held.
    open = false;
    return number;
}

void CutHistory::forgetAll() {
    while (!gestures.empty()) {
        dropOldest();
    }
    open = false;
}

void CutHistory::plantLinks(std::vector<const Stem*>& out) const {
    for (const Gesture& gesture : gestures) {
        for (const Cut& cut : gesture.cuts) {
            out.push_back(cut.parent);
            for (const Stem* branch : cut.branches) {
                out.push_back(branch->parent);
            }
        }
    }
}

void CutHistory::relink(const std::unordered_map<const Stem*, Stem*>& moved) {
    auto follow = [&moved](Stem*& link) {
        // The old address is only a key here and is not followed, so the memory behind it need not
        // exist any more.
        const auto found = moved.find(link);
        if (found != moved.end()) {
            link = found->second;
        }
    };
    for (Gesture& gesture : gestures) {
        for (Cut& cut : gesture.cuts) {
            follow(cut.parent);
            for (Stem* branch : cut.branches) {
                follow(branch->parent);
            }
        }
    }
}

void CutHistory::dropOldest() {
    Gesture& oldest = gestures.front();
    for (Cut& cut : oldest.cuts) {
        for (Stem* branch : cut.branches) {
            delete branch;
        }
    }
    // Takes off the sum that add recorded, as the stems are gone and cannot be measured again.
    totalBytes -= oldest.bytes;
    gestures.pop_front();
}
