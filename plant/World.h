// The world's rectangle in the plant's plane, in world units: stems bud only
// inside it, the pointer acts at its nearest point, and the camera zooms out
// and scrolls no further than it. Its images are render/WorldImages.h's.
#pragma once

class World {
  public:
    static World& instance();

    // Clockwise from the top, as the bounds are stored.
    void setBounds(double top, double right, double bottom, double left);

    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;
};
