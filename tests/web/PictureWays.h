// The ways a target draws the plant's sprite batches, for plant_pictures:
// once per target, PictureWays_desktop.cpp and PictureWays_web.cpp.
#pragma once

#include <vector>

struct PictureWay {
    const char* name;  // in the pictures' file names
    void (*use)();     // draws the batches this way from now on
};

// The target's own way first.
const std::vector<PictureWay>& pictureWays();
