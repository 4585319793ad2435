// The plant: its root stems, the stem the pointer marks with the selector ring,
// and the pointer's actions on the stem whose tip is nearest. It is drawn by
// render/PlantDrawing.h.
#pragma once

#include <vector>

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
    // destroyed with every stem below them; nothing stays hovered.
    void replaceRoots(std::vector<Stem*> newRoots);
    // Advances every stem by dt: each root and everything below it, in pre-order.
    void update(float dt);
    Stem* findNearest(float x, float y);
    // A mouse-button event at a world point; only a left press acts.
    void press(float x, float y, bool leftDown, bool rightDown, bool buttonDown);
    // A pointer movement at a world point: bud (left held), cut (right held
    // without left) or mark the nearest stem.
    void drag(float x, float y, bool leftDown, bool rightDown);
    // Every stem in pre-order, brought up to date (plant/StemList.h).
    const StemList& stemList();

    std::vector<Stem*> roots;  // owned, in the order they were added
    Stem* hovered = nullptr;   // marked by the selector ring; not owned
    // The player's buds and cuts so far: the garden is saved soon after one.
    unsigned long changes = 0;

  private:
    StemList stems{roots};  // every stem in pre-order, for the walks of every frame
};

extern Plant gPlant;
