/*
 * Keeps the game's clock behind a function pointer, so that its readers need not know which clock
 * runs.
 */
#include "app/GameClock.h"

#include <GL/glut.h>

namespace {

int readGlutClock() {
    return glutGet(GLUT_ELAPSED_TIME);
}

int32_t gSteppedNow = 0;  // ms

int readSteppedClock() {
    return gSteppedNow;
}

}  // namespace

int (*gElapsedMillis)() = readGlutClock;

void useSteppedClock() {
    // Read before the switch, so that time does not jump: at 5000 ms the stepped clock starts at
    // 5000.
    gSteppedNow = gElapsedMillis();
    gElapsedMillis = readSteppedClock;
}

void useWallClock() {
    gElapsedMillis = readGlutClock;
}

bool clockStepped() {
    // A unit test's own clock counts as not stepped.
    return gElapsedMillis == readSteppedClock;
}

void stepClock(int32_t ms) {
    if (ms > 0) {
        // Unsigned, as the frame counts it: past INT32_MAX the clock wraps.
        gSteppedNow =
            static_cast<int32_t>(static_cast<uint32_t>(gSteppedNow) + static_cast<uint32_t>(ms));
    }
}
