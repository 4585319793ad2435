// The clock the game advances by, in ms. In play it is GLUT's elapsed time.
// A test or a benchmark steps it instead: the game then stands still between
// steps, whatever the machine does meanwhile, so a slow build only takes
// longer and never sees another game (app/TestControl.h runs the steps).
#pragma once

#include <cstdint>

// The clock the game reads; GLUT's elapsed time unless stepped, or swapped
// by a unit test for a clock of its own.
extern int (*gElapsedMillis)();

// From now on the clock stands where it is now and moves only by stepClock.
void useSteppedClock();
// Back to GLUT's elapsed time.
void useWallClock();
bool clockStepped();
// Moves the stepped clock on by ms (>= 0).
void stepClock(int32_t ms);
