// The application object: start-up, the frame clock and one frame.
#pragma once

#include <cstdint>

#include "app/GameClock.h"

class Game {
  public:
    static Game& instance();

    Game();

    void init();
    // The GL state the game draws in, set once at start-up.
    static void initGlState();
    void display();
    // The screen shown, drawn into the back buffer as the last frame left
    // it, with nothing advanced: the frame's own drawing, and a test's
    // picture of it.
    static void drawScreen();
    // The playing screen under the camera: the backdrop, the plant (with its
    // selector ring when showRing), the branches falling from the last cuts
    // and the popup list. A photo draws it too.
    static void drawPlayingScene(bool showRing);
    void idle();
    void update();
    // The game ends (its window closed, or a signal): the garden is saved.
    void end();
    // A garden file given at start-up goes on as a copy, as if c had been
    // pressed on the title page: the instructions page comes next. A file
    // that is not a garden is named on the console with what is wrong, and
    // the new plant stays. False then.
    bool continueFile(const char* path);

    int32_t lastTick;      // ms, GLUT's elapsed time at the start of the last frame
    double frameTime = 0;  // s, length of the last frame
    bool running = false;
    uint64_t frames = 0;  // run since start-up
};
