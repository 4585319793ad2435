// Drawing the plant from its state: root by root its joints, then its
// stalks, then the selector ring around the stem the pointer marks.
#pragma once

class Plant;

class PlantDrawing {
  public:
    static PlantDrawing& instance();

    // Makes the selector ring's sprite; needs a GL context.
    void init();
    // The plant, and the selector ring unless hidden (a photograph has none).
    void draw(Plant& plant, bool showRing = true);

    int selectorList = -1;  // GL display list of the ring, -1 until init
};
