// The pointer's gestures: timed sequences of a mouse's, a pen's and fingers'
// events, and after each event or frame what must come out of it.
#include "view/Gestures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// googletest finds this by argument-dependent lookup when an EXPECT_EQ on actions fails, so it
// must stay in GestureAction's own namespace and not move into the unnamed one below.
void PrintTo(const GestureAction& a, std::ostream* os) {
    // Indexed by the kind's value, so the names must keep the order of GestureAction::Kind; a kind
    // added there without a name here would read past the end.
    static const char* const kNames[] = {"Press",         "Release",     "Motion",
                                         "PassiveMotion", "ZoomIn",      "ZoomOut",
                                         "Pan",           "PointerGone", "CuttingShown"};
    *os << kNames[a.kind] << "{button " << a.button << " at " << a.x << ", " << a.y << " by "
        << a.dx << ", " << a.dy << (a.on ? " on" : "") << "}";
}

namespace {

using Actions = std::vector<GestureAction>;
using Type = PointerEvent::Type;
constexpr Type kDown = PointerEvent::Down;
constexpr Type kMove = PointerEvent::Move;
constexpr Type kUp = PointerEvent::Up;

// --- what comes out ---------------------------------------------------------

GestureAction act(GestureAction::Kind kind, int button = 0, int x = 0, int y = 0) {
    // Fields not set here keep GestureAction's defaults; pan() and cutting() fill theirs in
    // afterwards.
    GestureAction a;
    a.kind = kind;
    a.button = button;
    a.x = x;
    a.y = y;
    return a;
}
GestureAction press(int button, int x, int y) {
    return act(GestureAction::Press, button, x, y);
}
GestureAction release(int button, int x, int y) {
    return act(GestureAction::Release, button, x, y);
}
// The button stays 0 whichever button is held, so a cutting drag with button 2 expects the same
// motion as a plain drag.
GestureAction motion(int x, int y) {
    return act(GestureAction::Motion, 0, x, y);
}
GestureAction passive(int x, int y) {
    return act(GestureAction::PassiveMotion, 0, x, y);
}
const GestureAction kIn = act(GestureAction::ZoomIn);
const GestureAction kOut = act(GestureAction::ZoomOut);
const GestureAction kGone = act(GestureAction::PointerGone);
// The deltas are doubles because a pan is expected unrounded, unlike the whole pixels of presses
// and motions.
GestureAction pan(double dx, double dy) {
    GestureAction a = act(GestureAction::Pan);
    a.dx = dx;
    a.dy = dy;
    return a;
}
GestureAction cutting(bool on) {
    GestureAction a = act(GestureAction::CuttingShown);
    a.on = on;
    return a;
}

// --- what goes in -----------------------------------------------------------

PointerEvent finger(Type type, int id, double x, double y, double time, double scale = 1) {
    // Follows the browser's convention: a move changes no button, hence -1, and after a lift no
    // button is held, hence 0. The scale is the number of canvas pixels to a CSS pixel.
    return {
        id,  PointerEvent::Touch, type, type == kMove ? -1 : 0, type == kUp ? 0 : 1, x, y, scale,
        time};
}

// Here buttons is the browser's bit mask of what is held after the event: 1 left, 2 right, 4
// middle. It is numbered differently from button, where 1 is the middle and 2 the right.
PointerEvent mouse(Type type, int button, int buttons, double x, double y, bool overCanvas = true,
                   PointerEvent::Kind kind = PointerEvent::Mouse) {
    // The time is 0 for each of these events, so what a mouse or pen case expects cannot depend on
    // how long a button was held.
    return {1, kind, type, button, buttons, x, y, 1, 0, overCanvas};
}

// One input and what it must produce. isFrame decides which half counts: a frame uses now, an
// event uses event and taken.
struct Step {
    bool isFrame;
    PointerEvent event;
    double now;
    Actions actions;
    bool taken;  // the event kept from the browser
};

// The 0 for now is a filler, as an event carries its own time.
Step on(const PointerEvent& e, Actions actions, bool taken = true) {
    return {false, e, 0, std::move(actions), taken};
}
// With no actions given, the frame must produce nothing; play() does not check taken for a frame.
Step frame(double now, Actions actions = {}) {
    return {true, PointerEvent(), now, std::move(actions), false};
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// Each case starts with a new Gestures, so no finger or held button carries over, while the steps
// within a case build on each other. A failed expectation does not stop the case, so the first
// failing step is the one to read; later ones may only follow from it.
void play(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gestures gestures;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "step " << i);
            const Step& s = c.steps[i];
            // Empty at each step, so an action that comes one step early or late fails at that
            // step.
            Actions out;
            if (s.isFrame) {
                gestures.frame(s.now, out);
            } else {
                EXPECT_EQ(gestures.event(s.event, out), s.taken);
            }
            // Compares the whole list: order counts, and an extra action fails as much as a
            // missing one.
            EXPECT_EQ(out, s.actions);
        }
    }
}

// Fingers 1 and 2 down 100 canvas pixels apart, midpoint (150, 100): a pinch.
std::vector<Step> twoFingers(std::vector<Step> then) {
    // The second landing already takes the pointer away, so the steps in then expect no press.
    // These two steps come first in the trace, which makes the first of then step 2.
    std::vector<Step> steps = {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}),
                               on(finger(kDown, 2, 200, 100, 10), {kGone})};
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
}

// The still radius is a straight distance from the landing point: (107, 107) is about 9.9 pixels
// from (100, 100) and stays a tap, (108, 107) is about 10.6 and starts a drag. Landing gives only
// a passive motion; the press waits until the finger leaves the radius or lifts, and then carries
// the landing point. Once begun, a drag stays one even when the finger returns to where it
// started. At scale 2 the radius is 20 canvas pixels, so 18 is still and 21 is not.
TEST(GesturesTest, OneFingerTapsDragsAndTremblesWithinTheStillRadius) {
    play({
        {"a tap is the left button's click where it landed, rounded down; then the pointer is gone",
         {on(finger(kDown, 1, 100.7, 50.2, 0), {passive(100, 50)}),
          on(finger(kUp, 1, 103.2, 51.9, 120), {press(0, 100, 50), release(0, 103, 51), kGone}),
          frame(600)}},
        {"a tremor within 10 pixels is no drag",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}),
          on(finger(kMove, 1, 107, 107, 50), {}),
          on(finger(kUp, 1, 107, 107, 100), {press(0, 100, 100), release(0, 107, 107), kGone})}},
        {"beyond the still radius the left button is pressed where the finger landed, and held",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}),
          on(finger(kMove, 1, 108, 107, 50), {press(0, 100, 100), motion(108, 107)}),
          on(finger(kMove, 1, 150, 90, 60), {motion(150, 90)}),
          on(finger(kMove, 1, 100, 100, 70), {motion(100, 100)}),
          on(finger(kUp, 1, 100, 100, 80), {release(0, 100, 100), kGone}), frame(600)}},
        {"the still radius is in CSS pixels, two canvas pixels each here",
         {on(finger(kDown, 1, 100, 100, 0, 2), {passive(100, 100)}),
          on(finger(kMove, 1, 118, 100, 20, 2), {}),
          on(finger(kMove, 1, 121, 100, 30, 2), {press(0, 100, 100), motion(121, 100)})}},
        {"a finger never pressed on the canvas is not taken",
         {on(finger(kMove, 9, 10, 10, 0), {}, false), on(finger(kUp, 9, 10, 10, 5), {}, false)}},
    });
}

// The hold is judged by the time in the event, so a slow frame cannot turn a drag into a cut: in
// the late frame case the cutting shown at 520 is taken back because the move is stamped 480. A
// frame only shows the cutting early; if none did, the move or lift shows it just before the
// press. The right button goes down where the finger is now, at 150, while a left drag goes down
// where it landed, at 100.
TEST(GesturesTest, AFingerHeldHalfASecondCutsByTheEventsOwnTimes) {
    play({
        {"a move 500 ms after landing presses the right button where it moved, with no frame "
         "between",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}),
          on(finger(kMove, 1, 150, 100, 500),
             {cutting(true), press(2, 150, 100), motion(150, 100)}),
          on(finger(kMove, 1, 160, 100, 510), {motion(160, 100)}),
          on(finger(kUp, 1, 160, 100, 600), {release(2, 160, 100), cutting(false), kGone})}},
        {"a move at 499 ms is a drag",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}),
          on(finger(kMove, 1, 150, 100, 499), {press(0, 100, 100), motion(150, 100)}), frame(600)}},
        {"a frame shows the cutting once the hold has lasted, and only once",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}), frame(499),
          frame(500, {cutting(true)}), frame(900),
          on(finger(kMove, 1, 150, 100, 950), {press(2, 150, 100), motion(150, 100)})}},
        {"held and lifted is the right button's click",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}), frame(600, {cutting(true)}),
          on(finger(kUp, 1, 104, 100, 700),
             {press(2, 104, 100), release(2, 104, 100), cutting(false), kGone})}},
        {"held and lifted before any frame looked",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}),
          on(finger(kUp, 1, 100, 100, 700),
             {cutting(true), press(2, 100, 100), release(2, 100, 100), cutting(false), kGone})}},
        {"a late frame showed the cutting, but the move came before the hold by its own time",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}), frame(520, {cutting(true)}),
          on(finger(kMove, 1, 150, 100, 480),
             {cutting(false), press(0, 100, 100), motion(150, 100)})}},
        {"a lift during the hold is a tap, and the hold never shows",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}),
          on(finger(kUp, 1, 100, 100, 300), {press(0, 100, 100), release(0, 100, 100), kGone}),
          frame(600)}},
    });
}

// A step is a factor of 7/6 in the fingers' distance. From 100 to 200 passes four (about 185) but
// not a fifth (about 216); down to 60 passes three (about 63). Each step moves the reference by
// that factor exactly: after 118 it is about 116.7, so 137 passes the next step at about 136.1,
// which counting from 118 would put at about 137.7. In the last case the wait runs from the still
// partner's own last event, its landing at 10, so frame 109 waits and frame 110 acts.
TEST(GesturesTest, TwoFingersZoomByStepsOfASixthAndPanOncePerFrame) {
    play({
        {"apart by a sixth: one step in; the frame also pans by the midpoint's move",
         twoFingers({on(finger(kMove, 1, 90, 100, 20), {}), on(finger(kMove, 2, 210, 100, 21), {}),
                     frame(30, {kIn, pan(0, 0)})})},
        {"several steps in one move",
         twoFingers({on(finger(kMove, 1, 50, 100, 20), {}), on(finger(kMove, 2, 250, 100, 21), {}),
                     frame(30, {kIn, kIn, kIn, kIn, pan(0, 0)})})},
        {"together: steps out",
         twoFingers({on(finger(kMove, 1, 120, 100, 20), {}), on(finger(kMove, 2, 180, 100, 21), {}),
                     frame(30, {kOut, kOut, kOut, pan(0, 0)})})},
        {"short of a step nothing zooms; steps count from the last step, not the last frame",
         twoFingers({on(finger(kMove, 1, 95, 100, 20), {}), on(finger(kMove, 2, 205, 100, 21), {}),
                     frame(30, {pan(0, 0)}), on(finger(kMove, 1, 91, 100, 40), {}),
                     on(finger(kMove, 2, 209, 100, 41), {}), frame(50, {kIn, pan(0, 0)}),
                     on(finger(kMove, 1, 81.5, 100, 60), {}),
                     on(finger(kMove, 2, 218.5, 100, 61), {}), frame(70, {kIn, pan(0, 0)})})},
        {"moved together they pan by their midpoint's move, unrounded",
         twoFingers({on(finger(kMove, 1, 110.5, 95, 20), {}),
                     on(finger(kMove, 2, 210.5, 94.5, 21), {}), frame(30, {pan(10.5, -5.25)})})},
        {"a finger's move waits frames for its partner's",
         twoFingers({on(finger(kMove, 1, 130, 100, 20), {}), frame(30), frame(60),
                     on(finger(kMove, 2, 230, 100, 70), {}), frame(80, {pan(30, 0)})})},
        {"a partner standing still is waited for 100 ms from its last move",
         twoFingers({on(finger(kMove, 1, 130, 100, 20), {}), frame(30), frame(109),
                     frame(110, {kOut, kOut, pan(15, 0)}), frame(200)})},
    });
}

// A lift acts on pending moves at once, without waiting for the partner: with finger 1 at 50 and
// finger 2 still at 200, the distance of 150 gives two steps and the midpoint moves by -25. The
// pointer is reported gone when the second finger lands and again when the first one lifts; the
// second finger's lift reports nothing of its own. The finger left over cannot press, however far
// it moves. Only after both have lifted does a new finger, whatever its id, start afresh with a
// passive motion.
TEST(GesturesTest, ASecondFingerEndsTheFirstsPressAndNothingPressesUntilAllLift) {
    play({
        {"during a drag: the left button released where the first finger is, then a pinch",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}),
          on(finger(kMove, 1, 150, 100, 50), {press(0, 100, 100), motion(150, 100)}),
          on(finger(kDown, 2, 250, 100, 60), {release(0, 150, 100), kGone}),
          on(finger(kMove, 2, 290, 100, 70), {}), on(finger(kMove, 1, 110, 100, 71), {}),
          frame(80, {kIn, kIn, kIn, pan(0, 0)}), on(finger(kUp, 1, 110, 100, 90), {kGone}),
          on(finger(kUp, 2, 290, 100, 95), {})}},
        {"during a cut: the right button released and the cutting no longer shown",
         {on(finger(kDown, 1, 100, 100, 0), {passive(100, 100)}), frame(600, {cutting(true)}),
          on(finger(kMove, 1, 150, 100, 700), {press(2, 150, 100), motion(150, 100)}),
          on(finger(kDown, 2, 250, 100, 710), {release(2, 150, 100), cutting(false), kGone})}},
        {"during a hold: no button, no cutting, and the hold never shows",
         twoFingers({frame(600), on(finger(kUp, 2, 200, 100, 700), {}), frame(800)})},
        {"the second finger lifted first: moves not yet acted on first, and the first finger, "
         "though it never left its still radius before, moves without pressing",
         twoFingers({on(finger(kMove, 1, 50, 100, 20), {}), on(finger(kMove, 2, 250, 100, 21), {}),
                     on(finger(kUp, 2, 250, 100, 25), {kIn, kIn, kIn, kIn, pan(0, 0)}),
                     on(finger(kMove, 1, 60, 100, 30), {}), on(finger(kMove, 1, 160, 120, 40), {}),
                     on(finger(kUp, 1, 160, 120, 50), {kGone}), frame(700)})},
        {"the first finger lifted first: the pointer is gone, the other finger does nothing",
         twoFingers({on(finger(kMove, 1, 50, 100, 20), {}),
                     on(finger(kUp, 1, 50, 100, 25), {kIn, kIn, pan(-25, 0), kGone}),
                     on(finger(kMove, 2, 300, 100, 30), {}), on(finger(kUp, 2, 300, 100, 40), {}),
                     on(finger(kDown, 3, 10, 10, 50), {passive(10, 10)})})},
    });
}

// Positions are rounded down, not towards zero, so -5.5 becomes -6. A move that names a button is
// a change during a drag, and the mask tells which way: button 2 with mask 3 has its bit set and
// is a press, with mask 1 a release. Off the canvas such a press is dropped, yet the release that
// follows is still reported. Plain motion off the canvas passes only while a button is held. A pen
// has neither still radius nor hold: a move of 2 pixels is a motion at once, and a frame at 900
// shows no cutting.
TEST(GesturesTest, AMouseOrAPenPassesThroughAsGlutReportsAMouse) {
    const PointerEvent::Kind pen = PointerEvent::Pen;
    play({
        {"the left button: pressed, dragged beyond the canvas, released there",
         {on(mouse(kDown, 0, 1, 10.6, 20.2), {press(0, 10, 20)}),
          on(mouse(kMove, -1, 1, 30, 40), {motion(30, 40)}),
          on(mouse(kMove, -1, 1, -5.5, 900, false), {motion(-6, 900)}),
          on(mouse(kUp, 0, 0, -5.5, 900, false), {release(0, -6, 900)}), frame(1000)}},
        {"the middle and right buttons likewise, and a cancel as a release",
         {on(mouse(kDown, 1, 4, 5, 5), {press(1, 5, 5)}),
          on(mouse(kMove, -1, 4, 6, 7), {motion(6, 7)}),
          on(mouse(kUp, 1, 0, 6, 7), {release(1, 6, 7)}),
          on(mouse(kDown, 2, 2, 8, 9), {press(2, 8, 9)}),
          on(mouse(PointerEvent::Cancel, 2, 0, 8, 9), {release(2, 8, 9)})}},
        {"a second button during a drag comes as a move, and the browser keeps its own handling",
         {on(mouse(kDown, 0, 1, 10, 10), {press(0, 10, 10)}),
          on(mouse(kMove, 2, 3, 20, 20), {press(2, 20, 20)}, false),
          on(mouse(kMove, -1, 3, 30, 30), {motion(30, 30)}),
          on(mouse(kMove, 2, 1, 40, 40), {release(2, 40, 40)}, false),
          on(mouse(kMove, 1, 5, 50, 50, false), {}, false),
          on(mouse(kMove, 1, 1, 60, 60, false), {release(1, 60, 60)}, false)}},
        {"plain movement only over the canvas",
         {on(mouse(kMove, -1, 0, 5, 5), {passive(5, 5)}),
          on(mouse(kMove, -1, 0, 5, 5, false), {}, false)}},
        {"wheel steps and other buttons are dropped",
         {on(mouse(kDown, 3, 0, 5, 5), {}, false), on(mouse(kUp, 4, 0, 5, 5), {}, false),
          on(mouse(kDown, -1, 0, 5, 5), {}, false)}},
        {"a pen is a mouse, never a finger",
         {on(mouse(kDown, 0, 1, 100, 100, true, pen), {press(0, 100, 100)}),
          on(mouse(kMove, -1, 1, 102, 100, true, pen), {motion(102, 100)}), frame(900),
          on(mouse(kUp, 0, 0, 102, 100, true, pen), {release(0, 102, 100)})}},
    });
}

}  // namespace
