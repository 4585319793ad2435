// Turns GLUT's mouse, motion and keyboard events into the game's actions: page
// turns, budding, cutting and marking stems, edge scrolling and zoom.
#pragma once

#include <cstdint>

class InputController {
  public:
    static InputController& instance();

    void mouse(int button, int state, int x, int y);
    void keyboard(unsigned char key, int x, int y);
    void ignoreKey(int key, int x, int y);
    // c on the title page, once the gardens are read: the last garden goes on.
    static void continueOnTitle();
    void motion(int x, int y);
    void passiveMotion(int x, int y);
    // The pointer is gone (a finger lifted from a touch screen): the view
    // stops scrolling and no stem is marked until it comes back.
    void pointerGone();
    // Window pixels (origin top-left, y down) to the world point under them.
    void mapPointer(double x, double y);

    float worldX = 0;  // world units, mapped at the last motion event
    float worldY = 0;
    // GLUT_DOWN (0) or GLUT_UP (1) for the left, middle and right buttons.
    int16_t buttons[3] = {1, 1, 1};
    // Window pixels where a drag with the middle button was last seen: the
    // view pans by the distance moved from there.
    int panFromX = 0;
    int panFromY = 0;
};
