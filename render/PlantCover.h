// What of the plant goes into a frame's opaque cover (render/OpaqueCover.h),
// which exists only for speed: the opaque cores of the joints, stalks and
// ring that are drawn black and followed only by black sprites. Stalks and the
// ring are drawn in black; the joints in white, so they count only where their
// image is black (render/OpaqueCore.h).
#pragma once

#include "plant/StemList.h"

class OpaqueCover;
class Plant;

// Starts the cover under the current view, adds the cores of the plant's
// sprites (stems: its stem list, in sync) large enough on screen to cover a
// cell, counts the covered cells and paints them. ringTexture is the selector
// ring's texture name (below 1 when it has none).
void coverPlant(OpaqueCover& cover, const Plant& plant, const StemList& stems, int ringTexture);
