/*
 * A request only sets a flag; the next call to takeIfRequested turns it into tiles rendered
 * through the camera, one assembled image, and a hand-over to the album. Drawing and reading back
 * both use the current GL buffers, so this has to run with the context current and before the
 * frame draws its own picture.
 */
#include "app/Photo.h"

#include <GL/gl.h>

#include <cstdio>

#include "app/Garden.h"
#include "app/PhotoAlbum.h"
#include "plant/Plant.h"
#include "view/Camera.h"

std::string photoDescription(std::size_t stems) {
    return "A plant of " + std::to_string(stems) + (stems == 1 ? " stem" : " stems") +
           ", grown in The Vizidev";
}

Photo& Photo::instance() {
    static Photo photo;
    return photo;
}

void Photo::takeIfRequested(SceneDrawing drawScene) {
    if (!requested) {
        return;
    }
    // Cleared before the room check, so a refused request is dropped instead of printing its
    // message again on the next frame.
    requested = false;
    if (!photoAlbumHasRoom()) {
        std::printf("\nThe last photos are still being saved; this one was not taken.");
        std::fflush(stdout);
        return;
    }
    keepPhoto(take(drawScene));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // for the frame's own picture
}

int Photo::tilesFor(int width, int height) {
    const int longer = width > height ? width : height;
    // A window without a size would otherwise divide by zero below.
    if (longer <= 0) {
        return 1;
    }
    // Rounds up: a longer side of 800 gives 2399 / 800 = 2 tiles, 700 gives 2299 / 700 = 3, a
    // photo 2100 px long.
    return (kLongerSide + longer - 1) / longer;
}

PhotoImage Photo::take(SceneDrawing drawScene) {
    Camera& camera = Camera::instance();
    const int tileWidth = camera.windowWidth;
    const int tileHeight = camera.windowHeight;
    const int tiles = tilesFor(tileWidth, tileHeight);
    PhotoImage photo;
    photo.width = tileWidth * tiles;
    photo.height = tileHeight * tiles;
    photo.rgba.resize(static_cast<std::size_t>(photo.width) * photo.height * 4);
    photo.stems = gPlant.stemList().entries().size();
    photo.takenAt = gWallClock();

    std::vector<uint8_t> tile(static_cast<std::size_t>(tileWidth) * tileHeight * 4);
    const std::size_t rowBytes = static_cast<std::size_t>(photo.width) * 4;
    const std::size_t tileRowBytes = static_cast<std::size_t>(tileWidth) * 4;
    for (int row = 0; row < tiles; ++row) {
        for (int column = 0; column < tiles; ++column) {
            camera.projectTile(column, row, tiles);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawScene(false);
            // Four bytes a pixel keep each row a multiple of GL's default pack alignment, so the
            // rows arrive without padding.
            glReadPixels(0, 0, tileWidth, tileHeight, GL_RGBA, GL_UNSIGNED_BYTE, tile.data());
            // GL's rows run bottom up, the photo's top down; tile row 0 is
            // the photo's bottom.
            for (int y = 0; y < tileHeight; ++y) {
                // With two tiles of height 600, row 0 and y 0 land on photo row 1199, row 1 and y
                // 599 on row 0.
                const int photoRow = photo.height - 1 - (row * tileHeight + y);
                uint8_t* to = photo.rgba.data() + photoRow * rowBytes + column * tileRowBytes;
                const uint8_t* from = tile.data() + y * tileRowBytes;
                for (std::size_t i = 0; i < tileRowBytes; i += 4) {
                    to[i] = from[i];
                    to[i + 1] = from[i + 1];
                    to[i + 2] = from[i + 2];
                    // Blending writes alpha below 1 into a buffer that has
                    // it (the browser's canvas); the picture is opaque.
                    to[i + 3] = 255;
                }
            }
        }
    }
    // Without this, later drawing would keep the last tile's projection.
    camera.projectWhole();
    return photo;
}
