#include "app/InputController.h"

#include <GL/glut.h>

#include "app/Game.h"
#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "app/Photo.h"
#include "app/PlayerNotice.h"
#include "app/PointerPlatform.h"
#include "app/Screen.h"
#include "audio/SoundSystem.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "render/FallingBranches.h"
#include "render/WorldImages.h"
#include "view/Camera.h"

namespace {
// Characters as GLUT hands them over.
constexpr int kCtrlZ = 26;  // z with Ctrl held
constexpr int kEnter = 13;
constexpr int kSpace = 32;
constexpr int kDelete = 127;  // the desktop's Delete
// Emscripten's GLUT hands Delete over as a special key, freeglut's
// GLUT_KEY_DELETE, which not every GLUT header names.
constexpr int kSpecialDelete = 111;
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
    if (button > GLUT_RIGHT_BUTTON && state == GLUT_DOWN) {
        ++wheelSteps;
    }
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
            pressKey('s');  // as s does
            break;
        case GestureAction::ZoomOut:
            pressKey('w');
            break;
        case GestureAction::Pan:
            Camera::instance().pan(action.dx, action.dy);
            break;
        case GestureAction::PointerGone:
            pointerGone();
            break;
        case GestureAction::CuttingShown:
            cuttingShown = action.on;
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

    if (state == GLUT_DOWN && gScreen != Playing) {
        turnPage();
        return;
    }
    const bool leftDown = button == GLUT_LEFT_BUTTON && state == GLUT_DOWN;
    const bool rightDown = button == GLUT_RIGHT_BUTTON && state == GLUT_DOWN;
    const bool buttonDown = state != GLUT_UP;
    // At the position of the last motion event; a button event maps nothing.
    gPlant.press(worldX, worldY, leftDown, rightDown, buttonDown);
}

void InputController::turnPage() {
    if (gScreen == Title) {
        Garden::instance().beginNew();  // a click always starts a new plant
        gScreen = Instructions;
    } else if (gScreen == Instructions) {
        gScreen = Playing;
    }
}

void InputController::keyboard(unsigned char key, int, int) {
    keyDown(key, false);
}

void InputController::keyboardUp(unsigned char key, int, int) {
    keyUp(key, false);
}

void InputController::special(int key, int, int) {
    keyDown(key, true);
}

void InputController::specialUp(int key, int, int) {
    keyUp(key, true);
}

void InputController::pressKey(unsigned char key) {
    keyboard(key, 0, 0);
    keyboardUp(key, 0, 0);
}

bool InputController::takesKey(int key, bool special) {
    if (special) {
        switch (key) {
            case GLUT_KEY_LEFT:
            case GLUT_KEY_UP:
            case GLUT_KEY_RIGHT:
            case GLUT_KEY_DOWN:
            case GLUT_KEY_HOME:
            case kSpecialDelete:
                return true;
            default:
                return false;
        }
    }
    switch (key) {
        case 'w':
        case 's':
        case 'm':
        case 'u':
        case 'p':
        case 'c':
        case 'b':
        case 'x':
        case kCtrlZ:
        case kEnter:
        case kSpace:
        case kDelete:
            return true;
        default:
            return false;
    }
}

void InputController::keyDown(int key, bool special) {
    ++keyPresses;
    // No release since its press: the key is held, and this is a repeat.
    if (key == held.key && special == held.special) {
        if (held.repeats) {
            act(key, special);
        }
        return;
    }
    held.key = key;
    held.special = special;
    held.repeats = act(key, special);
}

void InputController::keyUp(int key, bool special) {
    // Shift let go first releases the other case of a letter.
    const auto lower = [](int k) { return k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : k; };
    if (special == held.special && lower(key) == lower(held.key)) {
        held = HeldKey();
    }
}

bool InputController::act(int key, bool special) {
    const bool playing = gScreen == Playing;
    if (special) {
        if (!playing) {
            return false;
        }
        switch (key) {
            case GLUT_KEY_LEFT:
                moveRing(-1, 0);
                return true;
            case GLUT_KEY_UP:
                moveRing(0, 1);
                return true;
            case GLUT_KEY_RIGHT:
                moveRing(1, 0);
                return true;
            case GLUT_KEY_DOWN:
                moveRing(0, -1);
                return true;
            case GLUT_KEY_HOME:
                if (!gPlant.roots.empty()) {
                    ringStem(gPlant.roots.front());
                }
                ++keyboardActs;
                return false;
            case kSpecialDelete:
                key = kDelete;  // as the desktop's Delete, below
                break;
            default:
                return false;
        }
    }
    if (key == 'w') {
        Camera::instance().move(0, 0, -0.5);  // eye away from the scene: zoom out
        return true;
    }
    if (key == 's') {
        Camera::instance().move(0, 0, 0.5);
        return true;
    }
    if (key == 'm') {
        SoundSystem::instance().setMuted(!SoundSystem::instance().isMuted());
        return false;
    }
    if ((key == kEnter || key == kSpace) && !playing) {
        turnPage();
        return false;
    }
    if (key == 'c' && gScreen == Title) {
        // In the browser the gardens may not have been read yet, or another
        // tab may have saved since: c acts once they are read afresh.
        refreshGardenFolder(continueOnTitle);
        return false;
    }
    if (!playing) {
        return false;
    }
    if (key == 'u' || key == kCtrlZ) {
        undo();
        ++keyboardActs;
        return true;
    }
    if (key == 'p') {
        Photo::instance().request();
        return false;
    }
    const bool bud = key == kEnter || key == 'b';
    const bool cut = key == kDelete || key == 'x';
    if (!bud && !cut) {
        return false;
    }
    ++keyboardActs;
    // With no ring shown, the first press shows where the next one acts.
    if (gPlant.hovered == nullptr) {
        ringStem(stemNearestTheMiddle());
        return true;
    }
    if (bud) {
        gPlant.budStem(*gPlant.hovered);
    } else if (const CutHistory::Cut* made = gPlant.cutBelow(*gPlant.hovered)) {
        cutAway(*made);
    }
    return true;
}

void InputController::moveRing(float dirX, float dirY) {
    ++keyboardActs;
    if (gPlant.hovered == nullptr) {
        ringStem(stemNearestTheMiddle());
    } else if (Stem* next = gPlant.stemToward(*gPlant.hovered, dirX, dirY)) {
        ringStem(next);
    }
}

void InputController::ringStem(Stem* stem) {
    gPlant.hovered = stem;
    ringFromKeys = stem != nullptr;
    if (stem != nullptr) {
        // The keys have the ring until the pointer moves again: a pointer
        // left in an edge band would scroll the ring out of view.
        Camera::instance().edgeScroll(0, 0, true);
        Camera::instance().keepInView(stem->x + stem->tipOffsetX(), stem->y + stem->tipOffsetY());
    }
}

Stem* InputController::stemNearestTheMiddle() {
    const Camera& camera = Camera::instance();
    return gPlant.findNearest(static_cast<float>(-camera.getOffsetX()),
                              static_cast<float>(-camera.getOffsetY()));
}

void InputController::continueOnTitle() {
    // Without a saved garden the title page stays; a click in the meantime
    // has started a new plant.
    if (gScreen != Title) {
        return;
    }
    switch (Garden::instance().continueLast(gPlant)) {
        case Garden::Continued::NothingSaved:
            tellPlayer(
                "There is no garden to continue yet: press Enter, or click, to start a new plant.");
            break;
        case Garden::Continued::Continued:
        case Garden::Continued::NewPlant:
            gScreen = Instructions;
            break;
    }
}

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
    ringFromKeys = false;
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
    ringFromKeys = false;
    gPlant.drag(worldX, worldY, false, false);
    Camera::instance().edgeScroll(static_cast<float>(x), static_cast<float>(y), false);
}

void InputController::pointerGone() {
    gPlant.hovered = nullptr;
    ringFromKeys = false;
    Camera::instance().edgeScroll(0, 0, true);
}

void InputController::mapPointer(double x, double y) {
    Camera::instance().worldAt(x, y, worldX, worldY);
}
