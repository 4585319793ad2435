/*
 * Loads pictures from TGA and PNG files, shrinks and compares them, and measures what they show.
 * The loaders bring both formats to the three-byte rows of Picture, top row first for PNG, so the
 * measuring functions need not know the source. Pixels are judged dark, black, of a colour or
 * different by fixed limits on each channel, and the results are gathered as counts, shares or a
 * PixelBox. Regions are given as a start and an excluded end, and darkPixels and differences clip
 * them to the picture.
 */
#include "support/Pictures.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "render/TgaImage.h"

namespace {

// The limits are inclusive and hold for each channel by itself, so a strong single channel is
// enough to make a pixel neither dark nor black.
constexpr int kDarkLimit = 64;
constexpr int kBlackLimit = 16;
constexpr int kDiffLimit = 32;
constexpr int kColourTolerance = 40;

bool isDark(const uint8_t* p) {
    return p[0] <= kDarkLimit && p[1] <= kDarkLimit && p[2] <= kDarkLimit;
}

bool isBlack(const uint8_t* p) {
    return p[0] <= kBlackLimit && p[1] <= kBlackLimit && p[2] <= kBlackLimit;
}

// With the tolerance of 40, a wanted red of 200 accepts 160 to 240; green and blue must fit as
// well.
bool isColour(const uint8_t* p, Colour c) {
    return std::abs(p[0] - c.r) <= kColourTolerance && std::abs(p[1] - c.g) <= kColourTolerance &&
           std::abs(p[2] - c.b) <= kColourTolerance;
}

}  // namespace

// A file that cannot be read gives an empty picture, which compare counts as a complete mismatch.
Picture tgaPicture(const std::string& path) {
    TgaImage image;
    Picture picture;
    if (!image.read(path.c_str(), false)) {
        return picture;
    }
    picture.width = image.imageWidth;
    picture.height = image.imageHeight;
    const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
    picture.rgb.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        if (image.bitsPerPixel == 8) {
            // One byte a pixel is a grey level, repeated for red, green and blue.
            std::fill_n(&picture.rgb[i * 3], 3, image.pixels[i]);
            continue;
        }
        const uint8_t* p = image.pixels + i * 4;
        for (int c = 0; c < 3; ++c) {
            // Other depths are read as four bytes a pixel, the last being alpha, and the colour is
            // laid over black. Adding 127 rounds the division to the nearest: 200 at alpha 128 is
            // (25600 + 127) / 255, which gives 100.
            picture.rgb[i * 3 + c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
        }
    }
    return picture;
}

// Each output pixel is the mean of the source area it covers, with pixels cut by an edge counted
// by the part inside. Three pixels shrunk to two make boxes 1.5 wide: the first takes all of pixel
// 0 and half of pixel 1, so values 0 and 90 give 45 / 1.5 = 30. The width and height asked for
// must be above zero.
Picture boxAverage(const Picture& picture, double x0, double y0, double x1, double y1, int width,
                   int height) {
    Picture out;
    out.width = width;
    out.height = height;
    out.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    const double stepX = (x1 - x0) / width;
    const double stepY = (y1 - y0) / height;
    for (int by = 0; by < height; ++by) {
        const double top = y0 + by * stepY;
        const double bottom = top + stepY;
        for (int bx = 0; bx < width; ++bx) {
            const double left = x0 + bx * stepX;
            const double right = left + stepX;
            double sum[3] = {0, 0, 0};
            double weight = 0;
            // floor and ceil take in the pixels that are only partly covered, and the clamps keep
            // the reads inside the picture.
            for (int y = std::max(0, static_cast<int>(std::floor(top)));
                 y < std::min(picture.height, static_cast<int>(std::ceil(bottom))); ++y) {
                const double wy = std::min<double>(bottom, y + 1) - std::max<double>(top, y);
                for (int x = std::max(0, static_cast<int>(std::floor(left)));
                     x < std::min(picture.width, static_cast<int>(std::ceil(right))); ++x) {
                    const double w =
                        wy * (std::min<double>(right, x + 1) - std::max<double>(left, x));
                    const uint8_t* p = picture.at(x, y);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += w * p[c];
                    }
                    // Only the area really read is summed, so a box hanging over the picture's
                    // edge averages the part inside and is not darkened. A box wholly outside has
                    // no weight and becomes black.
                    weight += w;
                }
            }
            uint8_t* o = &out.rgb[(static_cast<std::size_t>(by) * width + bx) * 3];
            for (int c = 0; c < 3; ++c) {
                o[c] = static_cast<uint8_t>(weight > 0 ? std::lround(sum[c] / weight) : 0);
            }
        }
    }
    return out;
}

Picture boxAverage(const Picture& picture, int width, int height) {
    return boxAverage(picture, 0, 0, picture.width, picture.height, width, height);
}

// Works on single channel values: if two pixels differ by 6 in one channel only, the mean is 6 / 6
// = 1 and the largest is 6. Pictures of different sizes, or empty ones, get 255 for both, so that
// they fail any limit below it.
Match compare(const Picture& a, const Picture& b) {
    Match match;
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) {
        match.mean = match.largest = 255;
        return match;
    }
    double total = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
                total += d;
                // Strictly greater, so the worst place is the first one in reading order when
                // several are equally bad.
                if (d > match.largest) {
                    match.largest = d;
                    match.worstX = x;
                    match.worstY = y;
                }
            }
        }
    }
    match.mean = total / (static_cast<double>(a.rgb.size()));
    return match;
}

// The first pixel sets all four edges, since there is nothing yet to widen. The edges are
// inclusive: (3, 5) and then (7, 2) give columns 3 to 7 and rows 2 to 5.
void PixelBox::add(int x, int y) {
    if (count++ == 0) {
        left = right = x;
        top = bottom = y;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
}

std::ostream& operator<<(std::ostream& out, const PixelBox& box) {
    return out << box.count << " pixels in (" << box.left << ", " << box.top << ")-(" << box.right
               << ", " << box.bottom << ")";
}

// x1 and y1 are not included, but the box that comes back names the last dark column and row
// themselves.
PixelBox darkPixels(const Picture& picture, int x0, int y0, int x1, int y1) {
    PixelBox box;
    for (int y = std::max(0, y0); y < std::min(picture.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(picture.width, x1); ++x) {
            if (isDark(picture.at(x, y))) {
                box.add(x, y);
            }
        }
    }
    return box;
}

PixelBox darkPixels(const Picture& picture) {
    return darkPixels(picture, 0, 0, picture.width, picture.height);
}

PixelBox differences(const Picture& a, const Picture& b) {
    return differences(a, b, 0, 0, a.width, a.height);
}

PixelBox differences(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    PixelBox box;
    if (a.width != b.width || a.height != b.height) {
        // A count of -1 marks sizes that cannot be compared, so a check for zero differences
        // fails. The edges mean nothing then.
        box.count = -1;
        return box;
    }
    for (int y = std::max(0, y0); y < std::min(a.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(a.width, x1); ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            // One channel over the limit is enough: a difference of 32 passes and 33 counts. The
            // channels are not added up.
            if (std::abs(p[0] - q[0]) > kDiffLimit || std::abs(p[1] - q[1]) > kDiffLimit ||
                std::abs(p[2] - q[2]) > kDiffLimit) {
                box.add(x, y);
            }
        }
    }
    return box;
}

// From 0 to 1; an empty picture gives 0 instead of dividing by zero.
double shareOf(const Picture& picture, Colour colour) {
    long count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            count += isColour(picture.at(x, y), colour) ? 1 : 0;
        }
    }
    const long all = static_cast<long>(picture.width) * picture.height;
    return all > 0 ? static_cast<double>(count) / all : 0;
}

EdgeBands edgeBands(const Picture& picture, Side side, Colour frame) {
    const bool vertical = side == Side::Left || side == Side::Right;
    const bool fromEnd = side == Side::Right || side == Side::Bottom;
    const int depth = vertical ? picture.width : picture.height;
    const int length = vertical ? picture.height : picture.width;
    // Only the middle half of each line counts, which keeps the bands of the neighbouring sides,
    // meeting at the corners, out of it. For a length of 800 that is 200 up to 600.
    const int from = length / 4;
    const int to = length * 3 / 4;
    EdgeBands bands;
    bool stillBlack = true;
    for (int line = 0; line < std::min(80, depth); ++line) {
        const int index = fromEnd ? depth - 1 - line : line;
        int blackCount = 0;
        int frameCount = 0;
        for (int i = from; i < to; ++i) {
            const uint8_t* p = vertical ? picture.at(index, i) : picture.at(i, index);
            blackCount += isBlack(p) ? 1 : 0;
            frameCount += isColour(p, frame) ? 1 : 0;
        }
        const double share = to - from;
        // Nine tenths are enough, 360 of 400 pixels, so a few stray ones do not break a band.
        // After the first line that falls short, later black lines are not counted.
        if (stillBlack && blackCount >= 0.9 * share) {
            ++bands.black;
        } else {
            stillBlack = false;
        }
        if (frameCount >= 0.9 * share) {
            if (bands.frameStart < 0) {
                bands.frameStart = line;
            }
            if (line == bands.frameStart + bands.frameWidth) {
                ++bands.frameWidth;
            }
        }
    }
    return bands;
}

const char* sideName(Side side) {
    switch (side) {
        case Side::Left:
            return "left";
        case Side::Right:
            return "right";
        case Side::Top:
            return "top";
        case Side::Bottom:
            return "bottom";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, Side side) {
    return out << sideName(side);
}

// The pixels come from the image library, the description from a walk over the file's chunks. When
// the pixels cannot be decoded, both outputs keep what they held; when there is no description,
// the result is still true and the text is empty.
bool readPng(const std::string& path, Picture& picture, std::string& description) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument asks for three channels whatever the file has, which is what Picture
    // needs.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                            &height, &channels, 3);
    if (pixels == nullptr) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
    stbi_image_free(pixels);
    // The chunks after the 8-byte signature: length (big-endian), type, data, CRC.
    description.clear();
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::size_t length = static_cast<std::size_t>(bytes[at]) << 24 |
                                   static_cast<std::size_t>(bytes[at + 1]) << 16 |
                                   static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        const std::string type(bytes.begin() + static_cast<long>(at) + 4,
                               bytes.begin() + static_cast<long>(at) + 8);
        // A chunk that claims more bytes than are left ends the walk, so the copy of its body
        // below stays within the data.
        if (at + 12 + length > bytes.size()) {
            break;
        }
        if (type == "tEXt") {
            const std::string body(bytes.begin() + static_cast<long>(at) + 8,
                                   bytes.begin() + static_cast<long>(at + 8 + length));
            const std::size_t zero = body.find('\0');
            // The body is a keyword, a zero byte and the text. The whole keyword must match, and a
            // later chunk with the same one replaces the text.
            if (zero != std::string::npos && body.compare(0, zero, "Description") == 0) {
                description = body.substr(zero + 1);
            }
        }
        // Length, type and CRC take 4 bytes each besides the data: 15 bytes of data move the
        // position by 27.
        at += 12 + length;
    }
    return true;
}

// The rows are already in the order the format wants, from the top and without padding, so the
// bytes go out in one piece. Binary mode keeps them from being changed as line ends.
void writePpm(const std::string& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()),
              static_cast<std::streamsize>(picture.rgb.size()));
}
