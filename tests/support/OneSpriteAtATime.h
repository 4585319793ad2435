// The plant drawn the way the game drew it before its stems were batched:
// every sprite its own display list call under its own matrix. Kept to
// compare the batches with, in pictures (tests/render) and in time (bench).
#pragma once

#include <GL/gl.h>

#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/StemWalk.h"
#include "render/PlantDrawing.h"
#include "render/Sprites.h"

// The selector ring at the hovered stem, which must not be null.
inline void drawSelectorRing(const Plant& plant) {
    const Stem& hovered = *plant.hovered;
    const float s = 2 * hovered.width;
    beginSprites(0, 0, 0, 1);
    glPushMatrix();
    glTranslatef(hovered.x + hovered.tipOffsetX(), hovered.y + hovered.tipOffsetY(), 0);
    glScalef(s, s, 1);
    glCallList(static_cast<GLuint>(PlantDrawing::instance().selectorList));
    glPopMatrix();
    endSprites();
}

// Joints, then stalks, root by root, then the ring; a stem must be hovered.
inline void drawOneSpriteAtATime(const Plant& plant) {
    for (Stem* root : plant.roots) {
        beginSprites(1, 1, 1, 1);
        walkPreorder(*root, [](Stem& stem) {
            if (!(stem.width > stem.length)) {
                return false;
            }
            const float s = stem.width * 0.5f;
            glPushMatrix();
            glTranslatef(stem.x, stem.y, 0);
            glScalef(s, s, 1);
            glCallList(static_cast<GLuint>(gJointList));
            glPopMatrix();
            return true;
        });
        endSprites();
        beginSprites(0, 0, 0, 1);
        walkPreorder(*root, [](Stem& stem) {
            glPushMatrix();
            glTranslatef(stem.x, stem.y, 0);
            glRotatef(stem.sway + stem.angle - 90, 0, 0, 1);
            glScalef(stem.width, stem.length, 1);
            glCallList(static_cast<GLuint>(gStalkList));
            glPopMatrix();
            return true;
        });
        endSprites();
    }
    drawSelectorRing(plant);
}
