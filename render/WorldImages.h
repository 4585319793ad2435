// The world's three full images: the backdrop, stretched over the world's
// bounds (plant/World.h), and the title and instructions pages, which fill
// the window whatever the camera does. Where a window of another shape than
// a square sees past an image, the image's edges go on to the window's.
#pragma once

class WorldImages {
  public:
    static WorldImages& instance();

    void loadImages();
    void drawBackground();
    void drawTitle();
    void drawInstructions();

    int backgroundTexture = 0;
    unsigned int backgroundList = 0;
    int titleTexture = 0;
    int instructionsTexture = 0;
    unsigned int titleList = 0;
    unsigned int instructionsList = 0;
};
