// A photograph of the view: on request, the playing frame has the scene (the
// backdrop and the plant, without the ring) drawn once more, at a whole
// multiple of the window's size with a longer side of at least 1600 pixels
// (twice the desktop's window), in tiles through the camera's projection, and hands the
// picture to the album (app/PhotoAlbum.h), which encodes and keeps it off the
// frame loop.
#pragma once

#include <cstddef>
#include <string>

#include "app/PhotoImage.h"

// The text of a photo's "Description" chunk: "A plant of N stems, grown in
// The Vizidev".
std::string photoDescription(std::size_t stems);

class Photo {
  public:
    // Draws the playing scene under the camera; the ring only when showRing.
    using SceneDrawing = void (*)(bool showRing);

    static Photo& instance();

    static constexpr int kLongerSide = 1600;  // px, the least a photo's longer side has
    // Tiles each way for a window of that size: enough for the longer side.
    static int tilesFor(int width, int height);

    // The p key: the next playing frame takes a photograph.
    void request() { requested = true; }
    bool isRequested() const { return requested; }
    // Called by the playing frame after the update, before its own drawing:
    // draws and reads the tiles into the back buffer, and clears it again.
    void takeIfRequested(SceneDrawing drawScene);
    // Draws the photograph of the current view, tile by tile, and reads it
    // back; leaves the projection whole and the buffers to be cleared.
    PhotoImage take(SceneDrawing drawScene);

  private:
    bool requested = false;
};
