// The floor under a playing frame for bench/plant_fps: the same quads (the
// backdrop, the joints, the stalks, the ring) drawn from one vertex buffer
// with nothing else, once per target: FrameFloor_desktop.cpp on the fixed
// pipeline, FrameFloor_web.cpp through a minimal WebGL shader.
#pragma once

#include <vector>

class Plant;

// Quads drawn in order, the same texture and colour for each run of them.
struct FloorRun {
    int texture;
    float colour[4];
    int firstQuad;
    int quads;
};

struct FloorQuads {
    std::vector<float> corners;  // x, y, s, t per corner, four corners a quad
    std::vector<FloorRun> runs;
};

// The quads a frame of plant shows, placed as the game places them.
FloorQuads floorQuads(const Plant& plant);

// Clears and draws them with the sprites' state under the current camera.
void drawFloor(const FloorQuads& quads);

// Waits until everything drawn so far is in the frame: reads back a pixel.
void waitForFrame();
