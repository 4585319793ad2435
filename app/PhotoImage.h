// A photograph's pixels and what its file tells of it: what the camera takes
// (app/Photo.h) and the album keeps (app/PhotoAlbum.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

struct PhotoImage {
    int width = 0;  // px
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first, opaque
    std::size_t stems = 0;      // in the plant photographed
    time_t takenAt = 0;         // s since the epoch, UTC
};
