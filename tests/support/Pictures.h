// Measures of the pictures the cases of the game played look at: the game's
// own shots (support/GameProcess.h), the images under res/ as the game's TGA
// reader decodes them, and the photos it saves. Only for what a picture is
// the point of: a page as its image, the world's edge at the window's, a
// photo against the window.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "support/GameProcess.h"

struct Colour {
    int r, g, b;
};

// A res/ image as the game reads it (render/TgaImage.h), top row first, its
// alpha laid over black as the game's clear colour shows through it. An
// empty picture when the file cannot be read.
Picture tgaPicture(const std::string& path);

// The part [x0, x1) by [y0, y1) of a picture (fractions of its pixels
// allowed) averaged down to width by height blocks, each pixel weighted by
// how much of it lies in a block.
Picture boxAverage(const Picture& picture, double x0, double y0, double x1, double y1, int width,
                   int height);
Picture boxAverage(const Picture& picture, int width, int height);

// Two pictures of one size, channel by channel: the mean difference and the
// largest, with where it is.
struct Match {
    double mean = 0;
    int largest = 0;
    int worstX = -1;
    int worstY = -1;
};
Match compare(const Picture& a, const Picture& b);

// Count and bounding box (inclusive) of the pixels that pass a test; -1 for none.
struct PixelBox {
    long count = 0;
    int left = -1, top = -1, right = -1, bottom = -1;
    void add(int x, int y);
};
std::ostream& operator<<(std::ostream& out, const PixelBox& box);

// The plant's pixels: no channel above 64 (its stalks, joints and ring are
// drawn black through their images' alpha), within [x0, x1) by [y0, y1).
PixelBox darkPixels(const Picture& picture, int x0, int y0, int x1, int y1);
PixelBox darkPixels(const Picture& picture);
// Pixels where a channel differs by more than 32, within [x0, x1) by
// [y0, y1) or over the whole of two pictures of one size.
PixelBox differences(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1);
PixelBox differences(const Picture& a, const Picture& b);
// The share of pixels within 40 of colour in every channel.
double shareOf(const Picture& picture, Colour colour);

// Along one side of a picture, looking inwards over the middle half of each
// line: how many lines from the edge are (nearly) all black, the first line
// (within 80 of the edge) nine tenths of the frame's colour, or -1, and how
// many such lines follow it.
enum class Side { Left, Right, Top, Bottom };
struct EdgeBands {
    int black = 0;
    int frameStart = -1;
    int frameWidth = 0;
};
EdgeBands edgeBands(const Picture& picture, Side side, Colour frame);
const char* sideName(Side side);
std::ostream& operator<<(std::ostream& out, Side side);

// A PNG: its pixels and the text of its Description chunk. False when it
// cannot be decoded.
bool readPng(const std::string& path, Picture& picture, std::string& description);

// Writes a picture as a binary PPM, for a failing case's folder.
void writePpm(const std::string& path, const Picture& picture);
