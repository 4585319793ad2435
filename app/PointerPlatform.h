// What the pointer needs of the platform it runs on: the clock its events are
// timed by, and a way to tell the page that a finger held still will cut.
#pragma once

// Now, in ms, on the clock the pointer's events carry.
double pointerClock();
// The page shows whether a finger cuts (the browser's page vibrates); the
// desktop has no page to tell.
void showCutting(bool shown);
