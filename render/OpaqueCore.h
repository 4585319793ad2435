// The part of a sprite's image that always draws fully opaque, and whether
// the image draws black, found in the image's own pixels. Used by the plant's
// opaque cover (render/OpaqueCover.h), which exists only for speed.
#pragma once

struct OpaqueCore {
    // A rectangle in texture coordinates (s across, t = 0 on the image's top
    // row) inside which linear filtering reads texels of alpha 255 only, with
    // a texel to spare on every side for rounding: wherever the quad shows this
    // rectangle, its fragments have alpha exactly 1. Empty when s0 >= s1 or
    // t0 >= t1.
    float s0 = 0, s1 = 0, t0 = 0, t1 = 0;
    // Every texel that filtering can mix into a fragment that passes the alpha
    // test has red, green and blue 0: drawn in any colour, the sprite is black.
    bool black = false;

    bool empty() const { return !(s0 < s1 && t0 < t1); }
};

// Texels between the rectangle and the nearest texel below alpha 255 (or the
// image's edge, where GL_CLAMP mixes in the transparent border): half a texel
// is what linear filtering reaches, the other half is kept for rounding.
constexpr int kOpaqueCoreMargin = 1;  // texels

// From RGBA pixels, top row first, as loadTexture uploads them: the largest
// such rectangle.
OpaqueCore findOpaqueCore(const unsigned char* rgba, int width, int height);

// For a texture that loadTexture made: the image at the path the texture cache
// holds for it, read again (the loader keeps no pixels, and WebGL cannot read
// a texture back), as sprites load it, top row first. Found once a name and
// remembered; empty for a name no image was loaded into (0 after a failed
// load). Reads a file on the first call for a name.
const OpaqueCore& opaqueCoreOf(int texture);
