// The plant: its root stems, the stem the pointer marks with the selector ring,
// and the pointer's actions on the stem whose tip is nearest. It is drawn by
// render/PlantDrawing.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plant/CutHistory.h"
#include "plant/StemList.h"

class Stem;

class Plant {
  public:
    Plant() = default;
    ~Plant();
    Plant(const Plant&) = delete;
    Plant& operator=(const Plant&) = delete;

    void addRoot(Stem* root);
    // Puts other roots (a saved garden) in place of the plant's, which are
    // destroyed with every stem below them, and the cuts kept for undo with
    // them; nothing stays hovered.
    void replaceRoots(std::vector<Stem*> newRoots);
    // Advances every stem by dt: each root and everything below it, in pre-order.
    void update(float dt);
    Stem* findNearest(float x, float y);
    // A mouse-button event at a world point; only a left press acts.
    void press(float x, float y, bool leftDown, bool rightDown, bool buttonDown);
    // A pointer movement at a world point: bud (left held), cut (right held
    // without left) or mark the nearest stem. Returns the cut it made, kept
    // for undoCut, or null when it cut nothing; valid until the plant's next
    // cut or undo.
    const CutHistory::Cut* drag(float x, float y, bool leftDown, bool rightDown);
    // The cutting button is released: every cut since the last call is one
    // gesture, which undoCut takes back whole.
    void endCut();

    // The keyboard's actions, on the stem the ring marks.
    // Where an arrow takes the ring from the stem from: of the stems whose
    // tips lie within 45 degrees of the heading (dirX, dirY) as seen from
    // from's tip, the one whose tip is nearest; on distances equal within a
    // ten-thousandth of a unit the first in pre-order. Null when no tip lies that way. Up on screen
    // is up in the world, the view being neither turned nor stretched.
    Stem* stemToward(const Stem& from, float dirX, float dirY);
    // The stem buds again with one extra shoot, as under a left press.
    void budStem(Stem& stem);
    // Cuts away everything below stem, as one cutting gesture of its own,
    // which undoCut takes back. Returns the cut, as drag does, or null when
    // nothing grew from stem.
    const CutHistory::Cut* cutBelow(Stem& stem);
    // Puts back everything the last cutting gesture took, where it hung, as
    // it was. Counts as a change. Returns the gesture's number
    // (CutHistory::Cut), 0 when there was nothing to undo.
    uint64_t undoCut();
    bool canUndo() const { return cuts.canUndo(); }
    const CutHistory& cutHistory() const { return cuts; }
    // Every stem in pre-order, brought up to date (plant/StemList.h).
    const StemList& stemList();

    // For speed alone: once a big plant has budded a quarter of its stems
    // anew since the last time, puts every stem in new memory, one after the
    // other in pre-order, as a garden read from its file has them. A grown
    // plant's stems lie on the heap in the order they budded, and the walks
    // of every frame, which go in pre-order, wait on memory at nearly every
    // stem: in a browser's WebAssembly, where nothing fetches ahead, the
    // update of 113,000 stems with the caches cold took 15 ms a frame before
    // and 8 after (docs/PERFORMANCE.md). Nothing else changes: every stem
    // keeps every value, its children in order, the ring and the cuts kept
    // for undo. But a pointer to a stem that the plant does not keep itself
    // is left dangling, so the game calls it between frames, where it holds
    // none. Returns whether the stems moved.
    bool tidyMemory();
    // Plants smaller than this are never tidied: their stems stay in the
    // processor's caches from frame to frame.
    static constexpr std::size_t kTidyLeast = 4096;

    std::vector<Stem*> roots;  // owned, in the order they were added
    Stem* hovered = nullptr;   // marked by the selector ring; not owned
    // The player's buds, cuts and undos so far: the garden is saved soon
    // after one.
    unsigned long changes = 0;

  private:
    StemList stems{roots};            // every stem in pre-order, for the walks of every frame
    std::size_t shootsSinceTidy = 0;  // budded by updates since tidyMemory moved the stems
    CutHistory cuts;                  // what undoCut can put back
};

extern Plant gPlant;
