// A photograph as PNG bytes, for the desktop (the browser encodes with its
// canvas): stb_image_write's encoder over zlib's deflate, and a text chunk
// that names the game and the plant's stems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/PhotoImage.h"

// Empty only if the encoder fails (it cannot allocate).
std::vector<uint8_t> encodePhotoPng(const PhotoImage& photo);

// Puts a tEXt chunk right after a PNG's header chunk; false, leaving the bytes
// as they were, when they do not begin with one.
bool addPngText(std::vector<uint8_t>& png, const std::string& keyword, const std::string& text);
