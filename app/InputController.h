// What an input means: page turns, a new or continued garden, a photo, and on
// the plant and the camera budding, cutting, marking stems, edge scrolling,
// panning and zoom. The pointer's events come through the gestures
// (view/Gestures.h), the desktop's as GLUT reports its mouse, the browser's
// as the page's Pointer Events; what they amount to is applied here. The
// keys come as GLUT reports them on both targets, and play the whole game
// without a pointer: the arrows move the ring from stem to stem.
#pragma once

#include <cstdint>
#include <vector>

#include "plant/CutHistory.h"

class Stem;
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

    // A key pressed and released, as GLUT reports it: a character, or a
    // special key's code (GLUT_KEY_UP...). A held key repeats its press at
    // the system's rate, without a release between. A repeat does again
    // what the press did where that makes sense held (zoom, the ring's
    // moves, buds, cuts, undo), and nothing after a page turn, m, p or c.
    void keyboard(unsigned char key, int x, int y);
    void keyboardUp(unsigned char key, int x, int y);
    void special(int key, int x, int y);
    void specialUp(int key, int x, int y);
    // A control that does what a key does: its press, then its release.
    void pressKey(unsigned char key);
    // Whether the game uses key (special: a special key's code), on any
    // screen: the browser's page keeps its own handling from these keys
    // alone, and leaves every other to the browser.
    static bool takesKey(int key, bool special);
    // c on the title page, once the gardens are read: the last garden goes
    // on; without one, the player is told so.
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

    // How many times keys have moved the ring, budded, cut or undone: what
    // is said of the plant is said again at once after each.
    uint32_t keyboardActs = 0;
    // Key presses and their repeats, every one GLUT handed over.
    uint32_t keyPresses = 0;
    // Steps of the mouse's wheel GLUT handed over (buttons 3 and up,
    // pressed), which do nothing else: a test sees that they arrived.
    uint32_t wheelSteps = 0;
    // The keys put the ring where it is, and have it until the pointer moves.
    bool ringFromKeys = false;
    // A finger held still will cut, as the page is told (showCutting).
    bool cuttingShown = false;

    // u and Ctrl+Z on the playing screen: the last cutting gesture is put
    // back whole, and its branches stop falling. Nothing to undo, nothing
    // happens.
    void undo();

  private:
    struct HeldKey {
        int key = -1;  // none held
        bool special = false;
        bool repeats = false;  // what its press did is done again while it is held
    };

    void applyAll();
    void keyDown(int key, bool special);
    void keyUp(int key, bool special);
    // Does what key means on the screen shown; returns whether holding it
    // down does it again.
    bool act(int key, bool special);
    // A press of a button, Enter or Space on the title and instructions pages.
    void turnPage();
    // The keyboard's ring: an arrow moves it to the stem that way
    // (Plant::stemToward), and the view follows it. With no stem ringed, the
    // stem nearest the middle of the view takes the ring.
    void moveRing(float dirX, float dirY);
    void ringStem(Stem* stem);
    Stem* stemNearestTheMiddle();
    // A cut was made: it snips, and what it took falls away.
    void cutAway(const CutHistory::Cut& cut);

    Gestures gestures;
    std::vector<GestureAction> actions;  // what the last event or frame amounts to
    HeldKey held;                        // the key last pressed, until its release
};
