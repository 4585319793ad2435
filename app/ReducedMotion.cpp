#include "app/ReducedMotion.h"

#include "plant/Stem.h"
#include "render/FallingBranches.h"
#include "view/Camera.h"

namespace {
bool gReducedMotion = false;
}  // namespace

void setReducedMotion(bool on) {
    gReducedMotion = on;
    Camera::instance().stillEdges = on;
    setSwayStilled(on);
    FallingBranches::instance().reducedMotion = on;
    // A scroll under way stops; the next pointer event starts none.
    if (on) {
        Camera::instance().scrollVelocityX = 0;
        Camera::instance().scrollVelocityY = 0;
    }
}

bool reducedMotion() {
    return gReducedMotion;
}
