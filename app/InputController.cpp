#include "app/InputController.h"

#include <GL/glut.h>

#include "app/Game.h"
#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "app/Photo.h"
#include "app/PointerPlatform.h"
#include "app/Screen.h"
#include "audio/SoundSystem.h"
#include "plant/Plant.h"
#include "render/FallingBranches.h"
#include "render/WorldImages.h"
#include "view/Camera.h"

namespace {
constexpr unsigned char kCtrlZ = 26;  // as GLUT hands over z with Ctrl held
}  // namespace

InputController& InputController::instance() {
    static InputController controller;
    return controller;
}

bool InputController::pointer(const PointerEvent& event) {
    // The instructions speak of what was last pressed with: a finger or a mouse.
    if (event.type == PointerEvent::Down) {
        WorldImages::instance().touchWords = event.kind == PointerEvent::Touch;
    }
    actions.clear();
    const bool taken = gestures.event(event, actions);
    applyAll();
    return taken;
}

void InputController::frame(double now) {
    actions.clear();
    gestures.frame(now, actions);
    applyAll();
}

void InputController::applyAll() {
    for (const GestureAction& action : actions) {
        apply(action);
    }
}

void InputController::glutMouse(int button, int state, int x, int y) {
    PointerEvent event;
    event.type = state == GLUT_DOWN ? PointerEvent::Down : PointerEvent::Up;
    event.button = button;
    event.x = x;
    event.y = y;
    event.time = gElapsedMillis();
    pointer(event);
}

void InputController::glutMotion(int x, int y) {
    // GLUT drags only with a button held; one pressed elsewhere (so not
    // recorded here) makes the drag a plain movement, which acts the same.
    constexpr int kMasks[3] = {1, 4, 2};  // Pointer Events' left, middle, right
    PointerEvent event;
    for (int b = 0; b < 3; ++b) {
        if (buttons[b] == GLUT_DOWN) {
            event.buttons |= kMasks[b];
        }
    }
    event.x = x;
    event.y = y;
    event.time = gElapsedMillis();
    pointer(event);
}

void InputController::glutPassiveMotion(int x, int y) {
    PointerEvent event;
    event.x = x;
    event.y = y;
    event.time = gElapsedMillis();
    pointer(event);
}

void InputController::apply(const GestureAction& action) {
    switch (action.kind) {
        case GestureAction::Press:
            mouse(action.button, GLUT_DOWN, action.x, action.y);
            break;
        case GestureAction::Release:
            mouse(action.button, GLUT_UP, action.x, action.y);
            break;
        case GestureAction::Motion:
            motion(action.x, action.y);
            break;
        case GestureAction::PassiveMotion:
            passiveMotion(action.x, action.y);
            break;
        case GestureAction::ZoomIn:
            keyboard('s', 0, 0);  // as s does
            break;
        case GestureAction::ZoomOut:
            keyboard('w', 0, 0);
            break;
        case GestureAction::Pan:
            Camera::instance().pan(action.dx, action.dy);
            break;
        case GestureAction::PointerGone:
            pointerGone();
            break;
        case GestureAction::CuttingShown:
            showCutting(action.on);
            break;
    }
}

void InputController::mouse(int button, int state, int x, int y) {
    // GLUT reports wheel steps as buttons 3 and up; they have no state here
    // and do nothing, not even turn a page.
    if (button < GLUT_LEFT_BUTTON || button > GLUT_RIGHT_BUTTON) {
        return;
    }
    // Recorded before a page turn, so a button held from that press counts as
    // held for the following motion.
    buttons[button] = static_cast<int16_t>(state);
    if (button == GLUT_MIDDLE_BUTTON && state == GLUT_DOWN) {
        panFromX = x;
        panFromY = y;
    }
    // What one press of the cutting button cuts until its release is one
    // gesture for undo; a finger's hold then drag presses and releases it too.
    if (button == GLUT_RIGHT_BUTTON) {
        gPlant.endCut();
    }

    if (state == GLUT_DOWN) {
        if (gScreen == Title) {
            Garden::instance().beginNew();  // a click always starts a new plant
            gScreen = Instructions;
            return;
        }
        if (gScreen == Instructions) {
            gScreen = Playing;
            return;
        }
    }
    const bool leftDown = button == GLUT_LEFT_BUTTON && state == GLUT_DOWN;
    const bool rightDown = button == GLUT_RIGHT_BUTTON && state == GLUT_DOWN;
    const bool buttonDown = state != GLUT_UP;
    // At the position of the last motion event; a button event maps nothing.
    gPlant.press(worldX, worldY, leftDown, rightDown, buttonDown);
}

void InputController::keyboard(unsigned char key, int, int) {
    if (key == 'w') {
        Camera::instance().move(0, 0, -0.5);  // eye away from the scene: zoom out
    } else if (key == 's') {
        Camera::instance().move(0, 0, 0.5);
    } else if (key == 'm') {
        SoundSystem::instance().setMuted(!SoundSystem::instance().isMuted());
    } else if ((key == 'u' || key == kCtrlZ) && gScreen == Playing) {
        undo();
    } else if (key == 'p' && gScreen == Playing) {
        Photo::instance().request();
    } else if (key == 'c' && gScreen == Title) {
        // In the browser the gardens may not have been read yet, or another
        // tab may have saved since: c acts once they are read afresh.
        refreshGardenFolder(continueOnTitle);
    }
}

void InputController::continueOnTitle() {
    // Without a saved garden the title page stays; a click in the meantime
    // has started a new plant.
    if (gScreen == Title &&
        Garden::instance().continueLast(gPlant) != Garden::Continued::NothingSaved) {
        gScreen = Instructions;
    }
}

void InputController::ignoreKey(int, int, int) {}

void InputController::undo() {
    if (const uint64_t gesture = gPlant.undoCut()) {
        FallingBranches::instance().cancel(gesture);
    }
}

void InputController::cutAway(const CutHistory::Cut& cut) {
    SoundSystem::instance().playEffect(gElapsedMillis());
    FallingBranches::instance().add(cut.branches, cut.gesture);
}

void InputController::motion(int x, int y) {
    mapPointer(x, y);
    const bool leftDown = buttons[GLUT_LEFT_BUTTON] == GLUT_DOWN;
    const bool rightDown = buttons[GLUT_RIGHT_BUTTON] == GLUT_DOWN && !leftDown;
    if (const CutHistory::Cut* cut = gPlant.drag(worldX, worldY, leftDown, rightDown)) {
        cutAway(*cut);
    }
    // The middle button alone drags the scene along with the pointer.
    if (buttons[GLUT_MIDDLE_BUTTON] == GLUT_DOWN && !leftDown && !rightDown) {
        Camera::instance().pan(x - panFromX, y - panFromY);
        panFromX = x;
        panFromY = y;
    }
    // Unclamped: beyond the window the scroll runs faster. Cutting holds the view still.
    Camera::instance().edgeScroll(static_cast<float>(x), static_cast<float>(y), rightDown);
}

void InputController::passiveMotion(int x, int y) {
    mapPointer(x, y);
    gPlant.drag(worldX, worldY, false, false);
    Camera::instance().edgeScroll(static_cast<float>(x), static_cast<float>(y), false);
}

void InputController::pointerGone() {
    gPlant.hovered = nullptr;
    Camera::instance().edgeScroll(0, 0, true);
}

void InputController::mapPointer(double x, double y) {
    Camera::instance().worldAt(x, y, worldX, worldY);
}
