// The clip transform in a web browser, from the game's own camera: reading it
// back from Emscripten's emulated matrix stack would tie the sprite batches,
// drawn straight through WebGL (render/BatchDraw_web.cpp), to the emulation.
//
// PLATFORM: a web browser, through Emscripten.
// LIMITATIONS: gives the camera's view alone, so drawing code that asks for
//   it must run under Camera::apply and reshape's projection, with nothing
//   pushed on top: the plant's drawing and its opaque cover do.
// DEPENDENCIES: view/Camera.
#include "render/ClipTransform.h"
#include "view/Camera.h"

void currentClipTransform(double clip[16]) {
    Camera::instance().clipTransform(clip);
}
