// The pointer's gestures: a mouse's, a pen's or fingers' raw events turned
// into what a mouse does, as GLUT reports it, and into the few things only
// fingers do (zoom, pan, the pointer gone). Both the desktop and the browser
// send their events through it, so one set of rules holds for both.
//
// A mouse or a pen passes through: presses on the canvas, drags anywhere
// while a button is held, plain movement over the canvas. A finger:
//   - down, moving, up: the left button pressed where it landed, held while
//     moving, and released (a tap);
//   - held still for half a second, then moving: the right button held,
//     which cuts (the page is told, to show it); held and lifted without
//     moving: the right button's click;
//   - two fingers: pinching zooms a step each time their distance changes by
//     a sixth, and moving them together pans the view; nothing buds or cuts
//     until every finger is lifted;
//   - once a finger lifts, the pointer is gone, so nothing scrolls on and no
//     ring is left where the finger was.
// A finger's press waits until it moves or lifts, so that neither a hold nor
// the first finger of a pinch presses anything; meanwhile it is a pointer at
// rest. Whether it was held is told by the events' own times, so that a busy
// page tells taps, drags and holds apart as a quiet one does.
#pragma once

#include <map>
#include <vector>

// Made with braces in the order of its fields (app/main_web.cpp, the tests).
struct PointerEvent {
    enum Kind { Mouse, Pen, Touch };
    enum Type { Down, Move, Up, Cancel };

    int id = 0;
    Kind kind = Mouse;
    Type type = Move;
    // The button that changed, as Pointer Events number it (0 left, 1 middle,
    // 2 right), or -1 for none; and the buttons held (1 left, 2 right, 4 middle).
    int button = -1;
    int buttons = 0;
    double x = 0;  // canvas pixels, unrounded (origin top-left, y down)
    double y = 0;
    double scale = 1;        // canvas pixels per CSS pixel
    double time = 0;         // ms, when the event happened
    bool overCanvas = true;  // over the canvas itself, not over something in front of it
};

// What the events amount to, for the game to act on.
struct GestureAction {
    enum Kind {
        Press,          // button at x, y (0 left, 1 middle, 2 right, as GLUT's)
        Release,        // button at x, y
        Motion,         // to x, y with a button held
        PassiveMotion,  // to x, y with none held
        ZoomIn,         // one step closer to the scene
        ZoomOut,        // one step away from it
        Pan,            // the view moved with the pointer by dx, dy canvas pixels
        PointerGone,    // the last finger lifted
        CuttingShown,   // on: a finger held still will cut; off: no longer
    };

    Kind kind = PointerGone;
    int button = 0;
    int x = 0;  // canvas pixels, rounded down
    int y = 0;
    double dx = 0;
    double dy = 0;
    bool on = false;

    bool operator==(const GestureAction& o) const {
        return kind == o.kind && button == o.button && x == o.x && y == o.y && dx == o.dx &&
               dy == o.dy && on == o.on;
    }
};

class Gestures {
  public:
    static constexpr double kHoldTime = 500;    // ms a finger stays still to cut
    static constexpr double kStillRadius = 10;  // CSS pixels a still finger may tremble
    static constexpr double kPinchStep = 7.0 / 6;
    // ms a finger that moved in a pinch waits for its partner's move
    static constexpr double kPartnerWait = 100;

    // Appends what the event amounts to. Returns whether the browser's own
    // handling of the event is to be kept from it (and, for a press, the
    // pointer captured by the canvas).
    bool event(const PointerEvent& e, std::vector<GestureAction>& out);
    // Once a frame, at now (ms, the events' clock): a hold that has lasted,
    // and a pinch's moves since the last frame.
    void frame(double now, std::vector<GestureAction>& out);

  private:
    struct Finger {
        double x = 0;  // canvas pixels
        double y = 0;
        double time = 0;     // of its last move
        bool fresh = false;  // moved since the pinch last acted
    };
    // none: no finger; waiting: one finger down, not yet pressed; pressing:
    // the left button held; cutting: held still long enough to cut, and the
    // right button held once it moves; pinching: two fingers; lifting: a
    // gesture ended, waiting for the last finger to lift.
    enum Mode { None, Waiting, Pressing, Cutting, Pinching, Lifting };

    bool mouse(const PointerEvent& e, std::vector<GestureAction>& out);
    bool fingerDown(const PointerEvent& e, std::vector<GestureAction>& out);
    bool fingerMove(const PointerEvent& e, std::vector<GestureAction>& out);
    bool fingerUp(const PointerEvent& e, std::vector<GestureAction>& out);
    void firstPress(double time, double x, double y, std::vector<GestureAction>& out);
    void holdFinger(std::vector<GestureAction>& out);
    void release(double x, double y, std::vector<GestureAction>& out);
    void startPinch(std::vector<GestureAction>& out);
    void pinchFrame(double now, std::vector<GestureAction>& out);
    void movePinch(std::vector<GestureAction>& out);
    // The two fingers of a pinch: the lowest ids, as the page lists them.
    Finger* pinchFinger(int which);

    std::map<int, Finger> fingers;  // by pointer id
    Mode mode = None;
    int primary = -1;    // the finger that acts as the mouse
    Finger downAt;       // where and when it landed
    bool still = false;  // it has not left the still radius since landing
    bool rightHeld = false;
    bool holdArmed = false;  // the hold is yet to be looked at
    double pinchFrom = 0;    // the fingers' distance at the last zoom step
    double panFromX = 0;     // their midpoint at the last pan
    double panFromY = 0;
    bool pinchPending = false;  // moves for the next frame to act on
};
