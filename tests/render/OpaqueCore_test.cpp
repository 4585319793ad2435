// The opaque core of a sprite's image and whether it draws black, found in
// its pixels.
#include "render/OpaqueCore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

struct Texel {
    uint8_t r, g, b, a;
};

// RGBA bytes, top row first, from a function of the texel's column and row.
std::vector<uint8_t> image(int width, int height, const std::function<Texel(int, int)>& texel) {
    // Rows are the outer loop and have no padding, so texel (x, y) starts at byte 4 * (y * width +
    // x).
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Texel t = texel(x, y);
            bytes.insert(bytes.end(), {t.r, t.g, t.b, t.a});
        }
    }
    return bytes;
}

// The expected core is the largest fully opaque rectangle less one texel on each side. Opaque
// columns 3 to 12 span the edges 3 to 13, which leaves 4 to 12. A linear filter sampling at edge 4
// then blends columns 3 and 4, both opaque.
TEST(OpaqueCore, KeepsATexelInsideTheOpaqueTexelsOnEverySide) {
    struct Case {
        const char* what;
        int width, height;
        std::function<Texel(int, int)> texel;
        // Texel edges: columns from left to right, rows from top to bottom.
        int left, right, top, bottom;
    };
    const Case cases[] = {
        {"opaque all over: a texel from the clamped border", 8, 4,
         [](int, int) {
             return Texel{0, 0, 0, 255};
         },
         1, 7, 1, 3},
        {"a stalk: opaque columns 3 to 12, its far end fading over two rows", 16, 32,
         [](int x, int y) {
             const uint8_t side = x >= 3 && x <= 12 ? 255 : (x == 2 || x == 13 ? 200 : 0);
             // In the top two rows even the middle columns have an alpha of only 255 / 3 = 85, so
             // the opaque rows start at 2 and the core at 3.
             return Texel{90, 160, 40, static_cast<uint8_t>(y < 2 ? side / 3 : side)};
         },
         4, 12, 3, 31},
        {"254 is not opaque", 6, 6,
         [](int x, int) {
             // Column 5 misses full opacity by one step, so the opaque columns end at edge 5 and
             // the core at 4.
             return Texel{0, 0, 0, static_cast<uint8_t>(x == 5 ? 254 : 255)};
         },
         1, 4, 1, 5},
        {"the larger of two opaque blocks", 20, 10,
         [](int x, int y) {
             const bool small = x < 4 && y < 4;
             // This block has 12 by 8 texels against 4 by 4 for the small one. They share rows 2
             // and 3, but the clear columns between them keep them from joining.
             const bool large = x >= 8 && y >= 2;
             return Texel{0, 0, 0, static_cast<uint8_t>(small || large ? 255 : 0)};
         },
         9, 19, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pixels = image(c.width, c.height, c.texel);
        const OpaqueCore core = findOpaqueCore(pixels.data(), c.width, c.height);
        ASSERT_FALSE(core.empty());
        // The core is given in fractions of the image, with t counted from the top row: the
        // stalk's left edge is 4 / 16 = 0.25. The cast keeps the division from truncating to 0.
        EXPECT_FLOAT_EQ(core.s0, static_cast<float>(c.left) / c.width);
        EXPECT_FLOAT_EQ(core.s1, static_cast<float>(c.right) / c.width);
        EXPECT_FLOAT_EQ(core.t0, static_cast<float>(c.top) / c.height);
        EXPECT_FLOAT_EQ(core.t1, static_cast<float>(c.bottom) / c.height);
    }
}

// Taking one texel off each side leaves nothing of a block two texels across, while three would
// leave one.
TEST(OpaqueCore, NoCoreWhereNoBlockIsThreeTexelsAcross) {
    struct Case {
        const char* what;
        int width, height;
        std::function<Texel(int, int)> texel;
    };
    const Case cases[] = {
        {"half transparent all over", 8, 8,
         [](int, int) {
             return Texel{0, 0, 0, 128};
         }},
        {"opaque columns two texels wide", 8, 8,
         [](int x, int) {
             // The opaque columns span the edges 3 to 5, and both sides move in to 4, leaving no
             // width.
             return Texel{0, 0, 0, static_cast<uint8_t>(x == 3 || x == 4 ? 255 : 0)};
         }},
        {"a checkerboard", 8, 8,
         [](int x, int y) {
             // Half of the texels are opaque, but no two of them share an edge, so the largest
             // filled rectangle is a single texel.
             return Texel{0, 0, 0, static_cast<uint8_t>((x + y) % 2 ? 255 : 0)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pixels = image(c.width, c.height, c.texel);
        EXPECT_TRUE(findOpaqueCore(pixels.data(), c.width, c.height).empty());
    }
}

TEST(OpaqueCore, BlackOnlyWhereNoColourCanShow) {
    // A disc of radius 3 in an 8 by 8 image, opaque inside, clear outside.
    auto inDisc = [](int x, int y) {
        // Doubled distances keep the disc's centre, between texels 3 and 4, in whole numbers; the
        // radius of 3 becomes 6, hence 36. Texel (1, 2) gives 25 + 9 = 34 and is inside, (1, 1)
        // gives 50 and is outside.
        const int dx = 2 * x - 7;
        const int dy = 2 * y - 7;
        return dx * dx + dy * dy < 36;
    };
    struct Case {
        const char* what;
        std::function<Texel(int, int)> texel;
        bool black;
    };
    const Case cases[] = {
        {"black inside and out",
         [&](int x, int y) {
             return Texel{0, 0, 0, static_cast<uint8_t>(inDisc(x, y) ? 255 : 0)};
         },
         true},
        {"white in the clear corners, out of the filter's reach",
         [&](int x, int y) {
             // The neighbours of corner (0, 0), up to (1, 1), are all clear, so no filtered sample
             // blends the corner's colour with a visible texel.
             const bool corner = (x == 0 || x == 7) && (y == 0 || y == 7);
             return Texel{static_cast<uint8_t>(corner ? 255 : 0), 0, 0,
                          static_cast<uint8_t>(inDisc(x, y) ? 255 : 0)};
         },
         true},
        {"white all round, where filtering mixes it into the rim",
         [&](int x, int y) {
             // Clear texel (0, 3) touches opaque texel (1, 3). Filtering blends colour and alpha
             // separately, so its white shows at the rim although its own alpha is 0.
             const uint8_t white = inDisc(x, y) ? 0 : 255;
             return Texel{white, white, white, static_cast<uint8_t>(inDisc(x, y) ? 255 : 0)};
         },
         false},
        {"one blue texel inside",
         [&](int x, int y) {
             // There is no tolerance: a value of 1 in one channel of one visible texel is enough.
             return Texel{0, 0, static_cast<uint8_t>(x == 3 && y == 3 ? 1 : 0),
                          static_cast<uint8_t>(inDisc(x, y) ? 255 : 0)};
         },
         false},
        {"green and barely visible",
         [&](int, int) {
             // An alpha of 1 already counts as visible. This image has no opaque texel at all, so
             // black has to be judged apart from the core.
             return Texel{0, 80, 0, 1};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pixels = image(8, 8, c.texel);
        EXPECT_EQ(findOpaqueCore(pixels.data(), 8, 8).black, c.black);
    }
}

TEST(OpaqueCore, NoneForATextureNoImageWasLoadedInto) {
    // Texture 0 and a name with no image recorded get the same answer: no core, and not black.
    EXPECT_TRUE(opaqueCoreOf(0).empty());
    EXPECT_FALSE(opaqueCoreOf(0).black);
    EXPECT_TRUE(opaqueCoreOf(12345).empty());
}

}  // namespace
