// A real window for benchmarks that draw: 800 by 800 with the game's GL state.
// Needs an X display (scripts/bench.sh starts Xvfb for it).
#pragma once

// Opens the window on the first call, then does nothing.
void openBenchWindow();

// The window, with the world, the camera showing all of it, and sprites like
// the game's (soft-edged stalk, round joint, ring, an opaque backdrop) written
// to a scratch folder's res/images, which becomes the working directory; the
// backdrop, the ring and the stem sprites are loaded from there. Once.
void openBenchScene();
