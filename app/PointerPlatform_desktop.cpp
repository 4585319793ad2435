// The desktop's mouse events are timed by the game's own clock.
#include "app/GameClock.h"
#include "app/PointerPlatform.h"

double pointerClock() {
    return gElapsedMillis();
}

void showCutting(bool) {}
