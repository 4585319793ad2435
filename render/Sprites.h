// Textured unit quads compiled into display lists, and the state every sprite
// draw sets up and takes down again.
//
// The rule for every draw in the game: whatever turns on texturing, blending
// or the alpha test turns them off again and leaves the colour opaque white.
#pragma once

#include "plant/Stem.h"

// Stalk and joint sprites, shared by every stem; -1 until made. The plant is
// drawn in batches (SpriteBatch) bound to the two textures; the two lists are
// still made, each a bind and one quad, but nothing in the game calls them.
extern int gStalkList;
extern int gStalkTexture;
extern int gJointList;
extern int gJointTexture;

// Makes a centred sprite's display list once: loads the image into texture
// unless texture already holds a name, then records its bind and the quad.
void buildSpriteList(int& list, int& texture, const char* path);

// Makes the stalk and joint sprites on the first call; later calls do nothing.
void buildStemSprites();

// The unit heading a stem's stalk sprite stands along, with the sway it has
// now: its tip lies on it at 0.8 of the length. False for a stalk of length
// 0, which covers nothing and has no heading to read from its tip.
// Inline: the stalk pass asks it of every stem in every frame.
inline bool stalkHeading(const Stem& stem, float& dirX, float& dirY) {
    if (stem.length == 0) {
        return false;
    }
    const double along = stem.length * 0.8;
    dirX = static_cast<float>(stem.tipOffsetX() / along);
    dirY = static_cast<float>(stem.tipOffsetY() / along);
    return true;
}

// Unit quads in the plane z = 0 with t = 0 on the upper edge, wound
// counter-clockwise: centred on the origin, or standing on it and rising
// along +y.
void drawCentredQuad();
void drawBaseAnchoredQuad();

// A new display list holding a bind of texture and one unit quad drawn by
// quad. Texture name 0 (a failed load) is bound all the same: the quad then
// shows untextured in the current colour.
unsigned int compileQuadList(int texture, void (*quad)());
// Draws a list that compileQuadList made.
void callQuadList(unsigned int list);
// The normal (0, 0, 1) for the quads that follow.
void setQuadNormal();

// The three functions above exist once per target: SpriteQuads_desktop.cpp
// and SpriteQuads_web.cpp.

// Texturing, blending (by source alpha) and the alpha test (alpha > 0) on,
// with the pass's colour; the end puts them off and the colour back to white.
void beginSprites(float r, float g, float b, float a);
void endSprites();
