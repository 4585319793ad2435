// The player's cuts that can still be taken back: each cutting gesture's
// branches, kept whole with where they hung, oldest first. A gesture is every
// cut from one press of the cutting button to its release; undo puts back the
// newest gesture whole, its last cut first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

class Stem;

class CutHistory {
  public:
    // One cut: everything below parent, taken away at once.
    struct Cut {
        uint64_t gesture;             // numbered from 1 in the order they began
        Stem* parent;                 // where the branches hung; not owned
        std::size_t at;               // index among parent's children of the first branch
        std::vector<Stem*> branches;  // owned by the history, in the order they hung
        std::size_t bytes;            // the memory their stems hold, about
    };

    // Gestures kept, and the memory of their stems. The newest gesture is
    // kept whatever its size: the plant held those stems a moment ago.
    static constexpr std::size_t kMaxGestures = 20;
    static constexpr std::size_t kMaxBytes = std::size_t{32} << 20;

    CutHistory() = default;
    // Destroys every stem still kept.
    ~CutHistory();
    CutHistory(const CutHistory&) = delete;
    CutHistory& operator=(const CutHistory&) = delete;

    // Keeps branches that were just cut from below parent, the first of them
    // at index at, as part of the open gesture, or of a new one when none is
    // open; the oldest gestures go beyond the limits. The cut stays valid
    // until the history changes again.
    const Cut& add(Stem* parent, std::size_t at, std::vector<Stem*> branches);
    // The cutting button is released: the next cut begins a new gesture.
    void endGesture();
    // Hangs the newest gesture's branches back where they were, its last cut
    // first, so that a parent that a later cut of it took is back before its
    // own branches are. Returns the gesture's number, 0 when nothing is kept.
    uint64_t undo();
    bool canUndo() const { return !gestures.empty(); }
    // Destroys every stem kept: the plant they were cut from is gone.
    void forgetAll();

    // Where the kept cuts point into the plant: each cut's parent and each
    // branch's parent, appended to out (repeats included).
    void plantLinks(std::vector<const Stem*>& out) const;
    // The plant's stems moved to new memory: every such link to a stem in
    // moved now names the stem it maps to. A stem not in it (one that a later
    // cut of the same gesture took away) did not move.
    void relink(const std::unordered_map<const Stem*, Stem*>& moved);

    std::size_t gestureCount() const { return gestures.size(); }
    std::size_t bytes() const { return totalBytes; }

  private:
    struct Gesture {
        uint64_t number;
        std::vector<Cut> cuts;
        std::size_t bytes;
    };

    void dropOldest();

    std::deque<Gesture> gestures;  // oldest first
    bool open = false;             // the newest gesture still takes cuts
    uint64_t lastNumber = 0;
    std::size_t totalBytes = 0;
};
