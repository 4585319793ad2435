// libFuzzer target: arbitrary bytes through the TGA reader, from memory, in
// both row orders. AddressSanitizer and UndefinedBehaviorSanitizer catch any
// access outside a buffer; a plain decoder written here, a byte at a time
// straight from the format, catches the fast paths decoding anything
// differently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/TgaImage.h"

namespace {

// Sides above this are refused, as the game refuses what GL cannot hold; kept
// small so that a header promising a large image costs microseconds and the
// fuzzer spends its time on the decoding paths.
constexpr int kMaxSide = 256;  // px

void check(bool condition) {
    if (!condition) {
        abort();
    }
}

// The reader's result done the slow way: false when the file is refused.
bool plainDecode(const uint8_t* data, size_t size, bool flip, std::vector<uint8_t>& out) {
    size_t pos = 0;
    auto next = [&]() -> unsigned { return pos < size ? data[pos++] : (pos++, 255u); };
    unsigned header[18];
    for (unsigned& byte : header) {
        byte = next();
    }
    const unsigned type = header[2];
    const unsigned depth = header[16];
    const int width = static_cast<int16_t>(header[12] | header[13] << 8);
    const int height = static_cast<int16_t>(header[14] | header[15] << 8);
    if ((type != 2 && type != 3 && type != 10) || (depth != 8 && depth != 24 && depth != 32) ||
        (type == 10 && depth == 8) || width < 1 || height < 1 || width > kMaxSide ||
        height > kMaxSide) {
        return false;
    }
    pos += header[0];
    if (header[1] == 1) {
        pos += (header[5] | header[6] << 8) * ((header[7] + 7) / 8);
    }

    // Pixels in file order; row and column follow along, so that each lands
    // where the row order puts it.
    const size_t fileBytes = depth / 8;
    const size_t outBytes = depth == 8 ? 1 : 4;
    const bool reversed = flip == ((header[17] & 0x20) != 0);
    out.assign(static_cast<size_t>(width) * height * outBytes, 0);
    int row = 0;
    int column = 0;
    unsigned pixel[4] = {0, 0, 0, 255};
    auto readPixel = [&]() {
        for (size_t i = 0; i < fileBytes; ++i) {
            pixel[i] = next();
        }
    };
    auto store = [&]() {
        const size_t y = reversed ? height - 1 - row : row;
        uint8_t* at = &out[(y * width + column) * outBytes];
        if (depth == 8) {
            at[0] = static_cast<uint8_t>(pixel[0]);
        } else {
            at[0] = static_cast<uint8_t>(pixel[2]);
            at[1] = static_cast<uint8_t>(pixel[1]);
            at[2] = static_cast<uint8_t>(pixel[0]);
            at[3] = static_cast<uint8_t>(pixel[3]);
        }
        if (++column == width) {
            column = 0;
            ++row;
        }
    };
    while (row < height) {
        if (type != 10) {
            readPixel();
            store();
            continue;
        }
        const unsigned packet = next();
        const bool run = (packet & 0x80) != 0;
        if (run) {
            readPixel();
        }
        for (unsigned i = 0; i <= (packet & 0x7F) && row < height; ++i) {
            if (!run) {
                readPixel();
            }
            store();
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept from input to input: fresh pages for every input cost more than
    // the decoding.
    static std::vector<uint8_t> expected;
    for (bool flip : {false, true}) {
        const bool taken = plainDecode(data, size, flip, expected);
        TgaImage image;
        check(image.readBytes(data, size, flip, kMaxSide) == taken);
        if (!taken) {
            check(image.pixels == nullptr && image.imageWidth == 0 && image.bitsPerPixel == 0);
            continue;
        }
        check(image.imageWidth == image.headerWidth && image.imageHeight == image.headerHeight);
        check(image.bitsPerPixel == (image.pixelDepth == 8 ? 8 : 32));
        check(image.pixels != nullptr &&
              memcmp(image.pixels, expected.data(), expected.size()) == 0);
        // A record that holds an image keeps it, whatever it is asked to read.
        unsigned char* held = image.pixels;
        check(image.readBytes(data, 0, !flip) && image.pixels == held);
        check(image.freePixels() && !image.freePixels());
    }
    return 0;
}
