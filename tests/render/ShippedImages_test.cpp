// The game's own images in res/images, read through the game's own reader the
// way the texture loader reads them: each is the size a texture can be and
// has what its use needs (the stalk and the ring are drawn black through their
// alpha, the joint in its own colours, the pages and backdrop stretched).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "render/TgaImage.h"

namespace {

const std::string kImages = std::string(VIZIDEV_SOURCE_DIR) + "/res/images/";

struct Texel {
    int r, g, b, a;
    double luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

class ShippedImage {
  public:
    explicit ShippedImage(const std::string& name) {
        ok = image.read((kImages + name).c_str(), false);
    }
    int width() const { return image.imageWidth; }
    int height() const { return image.imageHeight; }
    // Column x, row y counted from the image's top.
    Texel at(int x, int y) const {
        const unsigned char* p = image.pixels + (static_cast<size_t>(y) * width() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    TgaImage image;
    bool ok = false;
};

bool powerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

TEST(ShippedImages, EveryImageReadsAsATrueColourPowerOfTwoTexture) {
    struct Expected {
        const char* name;
        int minSize;  // px, on both sides
    };
    const Expected images[] = {
        {"background2.tga", 1024},        {"titlescreen.tga", 1024}, {"instructions.tga", 1024},
        {"instructions_touch.tga", 1024}, {"selector.tga", 32},      {"vizidevStalk_green.tga", 16},
        {"circle_black.tga", 32},
    };
    std::set<std::string> kinds;  // 24 or 32 bits, row order
    for (const Expected& expected : images) {
        SCOPED_TRACE(expected.name);
        ShippedImage file(expected.name);
        ASSERT_TRUE(file.ok);
        EXPECT_EQ(file.image.bitsPerPixel, 32);
        EXPECT_TRUE(powerOfTwo(file.width()) && powerOfTwo(file.height()))
            << file.width() << "x" << file.height();
        EXPECT_GE(std::min(file.width(), file.height()), expected.minSize);
        // Every byte is downloaded by the web build: each image is stored
        // run-length encoded, which here is always the smaller.
        EXPECT_EQ(file.image.imageType, 10);
        const auto raw =
            18 + static_cast<uintmax_t>(file.width()) * file.height() * (file.image.pixelDepth / 8);
        EXPECT_LT(std::filesystem::file_size(kImages + expected.name), raw);
        kinds.insert(file.image.pixelDepth == 24 ? "24 bits" : "32 bits");
        kinds.insert((file.image.imageDescriptor & 0x20) ? "top first" : "bottom first");
    }
    // Real files exercise every path of the run-length reader that textures
    // use; the raw path has its conformance files (TgaConformance_test).
    EXPECT_EQ(kinds, (std::set<std::string>{"24 bits", "32 bits", "top first", "bottom first"}));
}

// The pages and the backdrop show sky at the top and soil at the bottom,
// whichever way their files store the rows.
TEST(ShippedImages, PagesAndBackdropStandUpright) {
    for (const char* name :
         {"background2.tga", "titlescreen.tga", "instructions.tga", "instructions_touch.tga"}) {
        SCOPED_TRACE(name);
        ShippedImage file(name);
        ASSERT_TRUE(file.ok);
        const Texel sky = file.at(file.width() / 8, 4);
        const Texel soil = file.at(file.width() / 8, file.height() - 5);
        EXPECT_GT(sky.b, sky.r) << "no sky along the top";
        EXPECT_GT(soil.r, soil.b) << "no soil along the bottom";
        for (int y = 0; y < file.height(); y += 7) {
            for (int x = 0; x < file.width(); x += 7) {
                ASSERT_EQ(file.at(x, y).a, 255) << "a transparent texel at " << x << "," << y;
            }
        }
    }
}

// A black plant must read well over all of the backdrop, and the root, which
// stands 3.75 units above the bottom of the 32-unit world on its centre line,
// stands on the soil.
TEST(ShippedImages, BackdropIsLightAndItsSoilMeetsTheRoot) {
    ShippedImage file("background2.tga");
    ASSERT_TRUE(file.ok);
    double darkest = 255;
    for (int y = 0; y < file.height(); ++y) {
        for (int x = 0; x < file.width(); ++x) {
            darkest = std::min(darkest, file.at(x, y).luma());
        }
    }
    EXPECT_GT(darkest, 150) << "too dark for a black plant to stand out";

    const int rootRow = static_cast<int>(std::lround(file.height() * (1 - 3.75 / 32)));
    auto isSoil = [](const Texel& t) { return t.r > t.b + 40; };
    const int centre = file.width() / 2;
    EXPECT_FALSE(isSoil(file.at(centre, rootRow - 8))) << "soil above the root's base";
    EXPECT_TRUE(isSoil(file.at(centre, rootRow + 8))) << "no soil under the root's base";
}

// Stalks are drawn black through the alpha and stretched to the stem: opaque
// down the middle to the base row, fading to nothing at both sides.
TEST(ShippedImages, StalkIsAnOpaqueBarWithSoftSides) {
    ShippedImage file("vizidevStalk_green.tga");
    ASSERT_TRUE(file.ok);
    const int w = file.width();
    for (int y = 0; y < file.height(); ++y) {
        SCOPED_TRACE("row " + std::to_string(y));
        EXPECT_EQ(file.at(0, y).a, 0);
        EXPECT_EQ(file.at(w - 1, y).a, 0);
        // Soft: alpha rises step by step from the side towards the middle.
        for (int x = 1; x <= w / 2; ++x) {
            EXPECT_GE(file.at(x, y).a, file.at(x - 1, y).a);
            EXPECT_GE(file.at(w - 1 - x, y).a, file.at(w - x, y).a);
        }
    }
    for (int y = file.height() / 8; y < file.height(); ++y) {
        EXPECT_EQ(file.at(w / 2, y).a, 255) << "row " << y;
    }
    int partial = 0;
    for (int x = 0; x < w; ++x) {
        const int a = file.at(x, file.height() - 1).a;
        partial += a > 0 && a < 255;
    }
    EXPECT_GE(partial, 2) << "hard edges";
}

// The joint is drawn in its own colours: a black disc, and black behind the
// transparent texels too, so filtering at the rim brings in no pale fringe.
TEST(ShippedImages, JointIsABlackDiscWithAnAntiAliasedRim) {
    ShippedImage file("circle_black.tga");
    ASSERT_TRUE(file.ok);
    const int w = file.width(), h = file.height();
    int rim = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Texel t = file.at(x, y);
            ASSERT_EQ(t.r + t.g + t.b, 0) << "colour at " << x << "," << y;
            rim += t.a > 0 && t.a < 255;
        }
    }
    EXPECT_EQ(file.at(w / 2, h / 2).a, 255);
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
        EXPECT_EQ(file.at(x, y).a, 0);
    }
    // Nothing on the outermost texels, which clamped filtering smears.
    for (int i = 0; i < w; ++i) {
        EXPECT_EQ(file.at(i, 0).a + file.at(i, h - 1).a + file.at(0, i).a + file.at(w - 1, i).a, 0);
    }
    EXPECT_GT(rim, w) << "the rim is not anti-aliased";
}

// The ring is drawn black through its alpha, two stem widths across, so it
// must be a thick band: clear in the middle and outside.
TEST(ShippedImages, SelectorIsAThickRingClearInsideAndOutside) {
    ShippedImage file("selector.tga");
    ASSERT_TRUE(file.ok);
    const int w = file.width(), h = file.height();
    EXPECT_EQ(file.at(w / 2, h / 2).a, 0) << "the middle is not clear";
    EXPECT_EQ(file.at(0, 0).a, 0);
    EXPECT_EQ(file.at(0, h / 2).a, 0);
    // Along the middle row from the left: clear, then a band, then clear.
    int firstOpaque = -1, lastOpaque = -1;
    for (int x = 0; x < w / 2; ++x) {
        if (file.at(x, h / 2).a == 255) {
            lastOpaque = x;
            if (firstOpaque < 0) {
                firstOpaque = x;
            }
        }
    }
    ASSERT_GE(firstOpaque, 1);
    EXPECT_GE(lastOpaque - firstOpaque + 1, w / 8) << "the band is too thin to see when small";
    EXPECT_LT(lastOpaque, w / 2 - 2);
}

}  // namespace
