// The world's full images: the backdrop, stretched over the world's bounds
// (plant/World.h), and the title and instructions pages, which fill the
// window whatever the camera does. The instructions come in a mouse's words
// and a finger's. Where a window of another shape than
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
    // The instructions in a finger's words (tap, drag, touch and hold), shown
    // while set; loaded the first time they are shown, as only a touch
    // screen needs them.
    bool touchWords = false;
    int touchInstructionsTexture = 0;
    unsigned int touchInstructionsList = 0;
};
