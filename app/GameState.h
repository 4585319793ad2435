// The game's state as one line of JSON, for the tests that drive the game
// (app/TestControl.h) and whoever wants to look: what a case reads instead of
// counting pixels. Read on request only, never in a frame.
//
//   screen         "title", "instructions" or "playing"
//   clock          {stepped, ms: the game's clock, frames: frames run}
//   window         {width, height} in pixels
//   camera         {x, y: the view's centre; halfExtent: half the world seen
//                  across the shorter side; left, right, bottom, top: the
//                  world seen; scrollX, scrollY: the edge scroll's speed}
//   world          {left, right, bottom, top}: the world's bounds, which the
//                  camera sees no further than
//   pointer        {x, y}: the world point under the pointer's last event
//   plant          {stems, growing, budding, height: stems on the longest
//                  line from a root, root: {x, y, length, width, angle}
//                  of the first root (its base; the angle with its sway),
//                  bounds: {left, right, bottom, top} of every base and tip,
//                  checksum: the CRC-32 that a garden file of it would
//                  carry (plant/GardenFile.h), as 8 hex digits,
//                  changes: the player's buds, cuts and undos}
//   ring           {stem: its index in pre-order or -1, by: "pointer",
//                  "keys" or "none", x, y: its tip, depth, height}
//   falling        {pieces, stalks, drop: how far below where it was cut
//                  the furthest fallen piece is drawn, 0 while they fade in
//                  place}: branches falling from the last cuts
//   undo           cutting gestures that u can take back
//   cutting        a finger held still will cut
//   keyPresses     key presses and repeats handed over since start-up
//   wheelSteps     the mouse wheel's steps handed over since start-up,
//                  which do nothing else
//   snips          the cut's sound played since start-up
//   muted, reducedMotion, photoRequested
//   notice         the line told to the player on this screen, or ""
//   garden         {chosen, file, unsaved: the player changed it since the
//                  last save}
#pragma once

#include <string>

std::string gameStateJson();
