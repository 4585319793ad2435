// What an input means: page turns, a new or continued garden, a photo, and on
// the plant and the camera budding, cutting, marking stems, edge scrolling,
// panning and zoom. The pointer's events come through the gestures
// (view/Gestures.h), the desktop's as GLUT reports its mouse, the browser's
// as the page's Pointer Events; what they amount to is applied here.
#pragma once

#include <cstdint>
#include <vector>

#include "plant/CutHistory.h"
#include "view/Gestures.h"

class InputController {
  public:
    static InputController& instance();

    // A pointer's event, through the gestures. Returns whether the browser's
    // own handling of it is to be kept from it.
    bool pointer(const PointerEvent& event);
    // Once a frame, at now (ms, the clock the pointer's events are timed by).
    void frame(double now);
    // GLUT's mouse, as a mouse's pointer events timed by the game's clock.
    void glutMouse(int button, int state, int x, int y);
    void glutMotion(int x, int y);
    void glutPassiveMotion(int x, int y);

    void apply(const GestureAction& action);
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

    // u and Ctrl+Z on the playing screen: the last cutting gesture is put
    // back whole, and its branches stop falling. Nothing to undo, nothing
    // happens.
    void undo();

  private:
    void applyAll();
    // A cut was made: it snips, and what it took falls away.
    void cutAway(const CutHistory::Cut& cut);

    Gestures gestures;
    std::vector<GestureAction> actions;  // what the last event or frame amounts to
};
