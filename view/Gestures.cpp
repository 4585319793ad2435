#include "view/Gestures.h"

#include <cmath>

namespace {

// Pointer Events' buttons mask per button (left, middle, right).
constexpr int kMasks[3] = {1, 4, 2};

GestureAction at(GestureAction::Kind kind, int button, double x, double y) {
    GestureAction a;
    a.kind = kind;
    a.button = button;
    a.x = static_cast<int>(std::floor(x));
    a.y = static_cast<int>(std::floor(y));
    return a;
}

GestureAction plain(GestureAction::Kind kind) {
    GestureAction a;
    a.kind = kind;
    return a;
}

GestureAction cuttingShown(bool on) {
    GestureAction a = plain(GestureAction::CuttingShown);
    a.on = on;
    return a;
}

bool isButton(int button) {
    return button >= 0 && button <= 2;
}

}  // namespace

bool Gestures::event(const PointerEvent& e, std::vector<GestureAction>& out) {
    if (e.kind != PointerEvent::Touch) {
        return mouse(e, out);
    }
    switch (e.type) {
        case PointerEvent::Down:
            return fingerDown(e, out);
        case PointerEvent::Move:
            return fingerMove(e, out);
        case PointerEvent::Up:
        case PointerEvent::Cancel:
            return fingerUp(e, out);
    }
    return false;
}

void Gestures::frame(double now, std::vector<GestureAction>& out) {
    if (holdArmed && now - downAt.time >= kHoldTime) {
        holdArmed = false;
        holdFinger(out);
    }
    if (pinchPending) {
        pinchFrame(now, out);
    }
}

// --- mouse and pen: as GLUT reports a mouse ---------------------------------

bool Gestures::mouse(const PointerEvent& e, std::vector<GestureAction>& out) {
    if (e.type != PointerEvent::Move) {
        if (!isButton(e.button)) {
            return false;
        }
        const bool down = e.type == PointerEvent::Down;
        out.push_back(at(down ? GestureAction::Press : GestureAction::Release, e.button, e.x, e.y));
        return true;
    }
    // A second button pressed or released during a drag comes as a move.
    if (isButton(e.button)) {
        const bool down = (e.buttons & kMasks[e.button]) != 0;
        if (down && !e.overCanvas) {
            return false;
        }
        out.push_back(at(down ? GestureAction::Press : GestureAction::Release, e.button, e.x, e.y));
        return false;
    }
    if (e.buttons != 0) {
        out.push_back(at(GestureAction::Motion, 0, e.x, e.y));
        return true;
    }
    if (e.overCanvas) {
        out.push_back(at(GestureAction::PassiveMotion, 0, e.x, e.y));
        return true;
    }
    return false;
}

// --- a finger: the gestures -------------------------------------------------

// The press is not kept from the browser: Firefox then sends no pointer
// events for a second finger, and a pinch would be lost.
bool Gestures::fingerDown(const PointerEvent& e, std::vector<GestureAction>& out) {
    Finger& finger = fingers[e.id];
    finger = Finger{e.x, e.y, e.time, false};
    if (fingers.size() == 1 && mode == None) {
        mode = Waiting;
        primary = e.id;
        downAt = finger;
        still = true;
        rightHeld = false;
        // Where the finger is, as a pointer at rest: the ring, and the edge
        // scrolling while it stays in a band.
        out.push_back(at(GestureAction::PassiveMotion, 0, e.x, e.y));
        holdArmed = true;
    } else if (fingers.size() == 2 && mode != Pinching) {
        startPinch(out);
    }
    return true;
}

bool Gestures::fingerMove(const PointerEvent& e, std::vector<GestureAction>& out) {
    const auto found = fingers.find(e.id);
    if (found == fingers.end()) {
        return false;
    }
    Finger& finger = found->second;
    finger = Finger{e.x, e.y, e.time, true};
    if (mode == Pinching) {
        // Acted on once a frame, when every finger has moved: one finger's
        // move alone would read as a pinch.
        pinchPending = true;
        return true;
    }
    if (e.id != primary) {
        return true;
    }
    if (still) {
        const double dx = finger.x - downAt.x;
        const double dy = finger.y - downAt.y;
        const double radius = kStillRadius * e.scale;
        // Small tremors of a finger held still are not a drag.
        if (dx * dx + dy * dy <= radius * radius) {
            return true;
        }
        holdArmed = false;
        firstPress(e.time, finger.x, finger.y, out);
        still = false;
    }
    if (mode == Pressing || mode == Cutting) {
        out.push_back(at(GestureAction::Motion, 0, finger.x, finger.y));
    }
    return true;
}

// The first finger's press, once it moves or lifts: the right button where
// it was held, else the left. Held or not is told by the events' own times: a
// busy page may look at the hold late, or after a move that came before it.
void Gestures::firstPress(double time, double x, double y, std::vector<GestureAction>& out) {
    if (time - downAt.time >= kHoldTime) {
        holdFinger(out);
        rightHeld = true;
        out.push_back(at(GestureAction::Press, 2, x, y));
    } else {
        if (mode == Cutting) {
            out.push_back(cuttingShown(false));
        }
        // The left button, pressed where the finger landed.
        mode = Pressing;
        out.push_back(at(GestureAction::Press, 0, downAt.x, downAt.y));
    }
}

bool Gestures::fingerUp(const PointerEvent& e, std::vector<GestureAction>& out) {
    if (fingers.find(e.id) == fingers.end()) {
        return false;
    }
    if (pinchPending) {
        movePinch(out);
    }
    fingers.erase(e.id);
    const Mode was = mode;
    if (e.id == primary) {
        // A finger that never moved is a tap (the left button's click), or,
        // held, the right button's click, which turns a page as any button
        // does and changes nothing on the plant.
        if (still && (was == Waiting || was == Cutting)) {
            firstPress(e.time, e.x, e.y, out);
        }
        release(e.x, e.y, out);
        mode = Lifting;
    } else if (was == Pinching) {
        mode = Lifting;
    }
    if (fingers.empty()) {
        holdArmed = false;
        primary = -1;
        mode = None;
    }
    return true;
}

// Held still: the finger cuts once it moves, as the right button held does;
// it presses that button then, so a hold alone changes nothing.
void Gestures::holdFinger(std::vector<GestureAction>& out) {
    if (!still || mode != Waiting) {
        return;
    }
    mode = Cutting;
    out.push_back(cuttingShown(true));
}

// Lets go of whichever button the finger held; the pointer is gone.
void Gestures::release(double x, double y, std::vector<GestureAction>& out) {
    if (mode == Pressing) {
        out.push_back(at(GestureAction::Release, 0, x, y));
    } else if (mode == Cutting) {
        if (rightHeld) {
            out.push_back(at(GestureAction::Release, 2, x, y));
        }
        rightHeld = false;
        out.push_back(cuttingShown(false));
    }
    holdArmed = false;
    out.push_back(plain(GestureAction::PointerGone));
}

Gestures::Finger* Gestures::pinchFinger(int which) {
    auto it = fingers.begin();
    for (int i = 0; i < which && it != fingers.end(); ++i) {
        ++it;
    }
    return it == fingers.end() ? nullptr : &it->second;
}

void Gestures::startPinch(std::vector<GestureAction>& out) {
    const auto found = fingers.find(primary);
    const Finger& first = found != fingers.end() ? found->second : downAt;
    release(first.x, first.y, out);
    mode = Pinching;
    // The first finger's press is over: left alone again, it does not press.
    still = false;
    Finger* a = pinchFinger(0);
    Finger* b = pinchFinger(1);
    a->fresh = false;
    b->fresh = false;
    pinchFrom = std::hypot(b->x - a->x, b->y - a->y);
    panFromX = (a->x + b->x) / 2;
    panFromY = (a->y + b->y) / 2;
}

// A frame's worth of moves. A busy page may see one finger's move a frame
// before the other's, which alone would read as a pinch: a finger that moved
// waits for its partner unless the partner stands still.
void Gestures::pinchFrame(double now, std::vector<GestureAction>& out) {
    pinchPending = false;
    Finger* a = pinchFinger(0);
    Finger* b = pinchFinger(1);
    if (mode == Pinching && b != nullptr && a->fresh != b->fresh) {
        const Finger* other = a->fresh ? b : a;
        if (now - other->time < kPartnerWait) {
            pinchPending = true;
            return;
        }
    }
    movePinch(out);
}

void Gestures::movePinch(std::vector<GestureAction>& out) {
    pinchPending = false;
    Finger* a = pinchFinger(0);
    Finger* b = pinchFinger(1);
    if (mode != Pinching || b == nullptr) {
        return;
    }
    a->fresh = false;
    b->fresh = false;
    const double distance = std::hypot(b->x - a->x, b->y - a->y);
    // Apart: closer to the scene; together: away from it.
    while (pinchFrom > 0 && distance >= pinchFrom * kPinchStep) {
        pinchFrom *= kPinchStep;
        out.push_back(plain(GestureAction::ZoomIn));
    }
    while (distance > 0 && distance <= pinchFrom / kPinchStep) {
        pinchFrom /= kPinchStep;
        out.push_back(plain(GestureAction::ZoomOut));
    }
    const double middleX = (a->x + b->x) / 2;
    const double middleY = (a->y + b->y) / 2;
    // Unrounded, so that slow moves add up.
    GestureAction pan = plain(GestureAction::Pan);
    pan.dx = middleX - panFromX;
    pan.dy = middleY - panFromY;
    panFromX = middleX;
    panFromY = middleY;
    out.push_back(pan);
}
