// The GL's current projection times modelview, for drawing code that works
// out on the CPU where the plant's plane lands in the window. Once per
// target: ClipTransform_desktop.cpp reads the GL's matrices, ClipTransform_web.cpp
// the camera's.
#pragma once

// Column-major, as GL keeps its matrices, in doubles: the product of the two
// float matrices loses nothing to rounding before the caller's own sums.
void currentClipTransform(double clip[16]);
