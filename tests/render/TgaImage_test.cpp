// Decoding TGA files built in the test: row order, run-length packets,
// skipped fields, refused and damaged files, and the record's ownership.
#include "render/TgaImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TgaFiles.h"

namespace {

// Builds small TGA files in memory, writes them to a scratch folder, reads them through TgaImage
// and compares the decoded bytes. appendFilePixel and appendDecodedPixel are a pair: the same Rgba
// goes through one to form the file and through the other to form the expected buffer. The later
// tests pin down the record itself: what a refused or missing file leaves in it, that held pixels
// block further reads until freePixels, and that readBytes leaves the same record as read does for
// the same bytes.
struct Rgba {
    uint8_t r, g, b, a;
};

// One pixel as the file stores it: grey byte, or B, G, R (, A).
void appendFilePixel(std::vector<uint8_t>& out, const Rgba& p, int depth) {
    // Grey takes the red member alone; the other three never reach the file or the expected bytes.
    if (depth == 8) {
        out.push_back(p.r);
        return;
    }
    out.insert(out.end(), {p.b, p.g, p.r});
    if (depth == 32) {
        out.push_back(p.a);
    }
}

// One pixel as the decoded buffer holds it: grey byte, or R, G, B, A with a
// 24-bit pixel made opaque.
void appendDecodedPixel(std::vector<uint8_t>& out, const Rgba& p, int depth) {
    if (depth == 8) {
        out.push_back(p.r);
        return;
    }
    // At 24 bits the alpha of p is ignored, since the file has nowhere to keep it.
    out.insert(out.end(), {p.r, p.g, p.b, depth == 32 ? p.a : uint8_t{255}});
}

// Copies the whole buffer, its size worked out from the record: 3 by 2 at 32 bits is 24 bytes.
// Call it only while pixels are held, because the size fields keep their values after freePixels.
std::vector<uint8_t> decodedBytes(const TgaImage& image) {
    const size_t size = static_cast<size_t>(image.imageWidth) * image.imageHeight *
                        (image.bitsPerPixel == 8 ? 1 : 4);
    return std::vector<uint8_t>(image.pixels, image.pixels + size);
}

class TgaImageTest : public ::testing::Test {
  protected:
    ScratchFolder folder;
};

TEST_F(TgaImageTest, RowsFollowFlipAndDescriptorBit5InEveryFormat) {
    // A 3 by 2 picture, top row first; every byte differs.
    const int width = 3;
    const int height = 2;
    const Rgba picture[2][3] = {{{11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}},
                                {{41, 42, 43, 44}, {51, 52, 53, 54}, {61, 62, 63, 64}}};
    struct Format {
        const char* name;
        uint8_t type;
        uint8_t depth;
        int decodedBits;
    };
    // Depth, not type, decides the output: true-colour with 8 bits comes out as one byte per
    // pixel, just as grey does.
    const Format formats[] = {{"24-bit", 2, 24, 32},
                              {"32-bit", 2, 32, 32},
                              {"8-bit grey", 3, 8, 8},
                              {"8-bit true-colour", 2, 8, 8},
                              {"run-length 24-bit", 10, 24, 32},
                              {"run-length 32-bit", 10, 32, 32}};
    struct Orientation {
        uint8_t descriptor;
        bool flip;
    };
    const Orientation orientations[] = {{0x00, false}, {0x20, false}, {0x00, true}, {0x20, true}};

    for (const Format& format : formats) {
        for (const Orientation& o : orientations) {
            // Bit 5 of the descriptor says that the file starts with the top row.
            const bool topStoredFirst = (o.descriptor & 0x20) != 0;
            std::vector<uint8_t> body;
            if (format.type == 10) {
                // 3 * 2 - 1 = 5, with the high bit clear: six pixels stored one by one, in a
                // packet that runs over the row boundary.
                body.push_back(width * height - 1);  // one raw packet for the whole picture
            }
            std::vector<uint8_t> expected;
            for (int i = 0; i < height; ++i) {
                // The descriptor only affects the order in the file and flip only the order in the
                // buffer. With descriptor 0 and no flip, the first pass stores picture row 1 but
                // expects row 0.
                const int fileRow = topStoredFirst ? i : height - 1 - i;
                const int bufferRow = o.flip ? height - 1 - i : i;
                for (int x = 0; x < width; ++x) {
                    appendFilePixel(body, picture[fileRow][x], format.depth);
                    appendDecodedPixel(expected, picture[bufferRow][x], format.depth);
                }
            }
            TgaHeader header;
            header.imageType = format.type;
            header.pixelDepth = format.depth;
            header.width = width;
            header.height = height;
            header.imageDescriptor = o.descriptor;
            const std::string path = folder.write("image.tga", tgaFile(header, body));

            const std::string label = std::string(format.name) + ", descriptor " +
                                      std::to_string(o.descriptor) +
                                      (o.flip ? ", flip" : ", no flip");
            // A new record for each pass, as one that already holds pixels would ignore the read.
            TgaImage image;
            ASSERT_TRUE(image.read(path.c_str(), o.flip)) << label;
            EXPECT_EQ(image.imageWidth, width) << label;
            EXPECT_EQ(image.imageHeight, height) << label;
            EXPECT_EQ(image.bitsPerPixel, format.decodedBits) << label;
            EXPECT_EQ(decodedBytes(image), expected) << label;
        }
    }
}

TEST_F(TgaImageTest, RunLengthPacketsFillPixelsInOrderAcrossRowsAndStopAtTheLast) {
    const Rgba p{1, 2, 3, 4}, q{5, 6, 7, 8}, r{9, 10, 11, 12}, s{13, 14, 15, 16};
    const Rgba white{255, 255, 255, 255};
    struct Packet {
        // The high bit marks a run and the low seven bits hold the count less one: 0x83 is a run
        // of 4, 0x02 is 3 raw pixels.
        uint8_t code;
        // One pixel for a run, which repeats it; for a raw packet, as many as the code announces.
        std::vector<Rgba> pixels;
    };
    struct Case {
        const char* name;
        int16_t width, height;
        uint8_t depth;
        std::vector<Packet> packets;
        std::vector<Rgba> expected;  // in file order
        size_t cutBytes;             // dropped from the end of the file
    };
    // Packets may promise more than the picture holds: 0xFF announces 128 pixels where two are
    // left, and the rest is dropped. In the 32-bit case cut by 11 bytes, 6 of 17 remain: the code,
    // four bytes of p and the blue 7 of q. Hence q decodes to 255, 255, 7, 255 and the others to
    // white. Where the data ends before a packet, the code itself reads as 255, a run of white
    // pixels.
    const Case cases[] = {
        {"run 0x83", 4, 1, 24, {{0x83, {p}}}, {p, p, p, p}, 0},
        {"raw 0x02", 3, 1, 24, {{0x02, {p, q, r}}}, {p, q, r}, 0},
        {"run across a row boundary",
         3,
         2,
         24,
         {{0x01, {p, q}}, {0x83, {r}}},
         {p, q, r, r, r, r},
         0},
        {"run keeps alpha", 2, 1, 32, {{0x81, {s}}}, {s, s}, 0},
        {"run past the last pixel", 2, 2, 24, {{0x01, {p, q}}, {0xFF, {r}}}, {p, q, r, r}, 0},
        {"raw past the last pixel", 2, 1, 32, {{0x04, {p, q, r, s, p}}}, {p, q}, 0},
        {"data ends inside a raw packet",
         2,
         2,
         32,
         {{0x03, {p, q, r, s}}},
         {p, {255, 255, 7, 255}, white, white},
         11},
        {"data ends before a packet", 3, 1, 24, {{0x00, {p}}}, {p, white, white}, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body;
        for (const Packet& packet : c.packets) {
            body.push_back(packet.code);
            for (const Rgba& pixel : packet.pixels) {
                appendFilePixel(body, pixel, c.depth);
            }
        }
        // Cuts encoded bytes, not pixels, so the data can end in the middle of one.
        body.resize(body.size() - c.cutBytes);
        std::vector<uint8_t> expected;
        for (const Rgba& pixel : c.expected) {
            appendDecodedPixel(expected, pixel, c.depth);
        }
        TgaHeader header;
        header.imageType = 10;
        header.pixelDepth = c.depth;
        header.width = c.width;
        header.height = c.height;
        header.imageDescriptor = 0x20;  // top row first, so the buffer is in file order
        const std::string path = folder.write("packets.tga", tgaFile(header, body));

        TgaImage image;
        ASSERT_TRUE(image.read(path.c_str(), false)) << c.name;
        EXPECT_EQ(decodedBytes(image), expected) << c.name;
    }
}

TEST_F(TgaImageTest, ImageIdAndColourMapAreSteppedOver) {
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};  // two 24-bit pixels
    TgaHeader plain;
    plain.width = 2;
    const std::string plainPath = folder.write("plain.tga", tgaFile(plain, pixels));
    TgaImage reference;
    ASSERT_TRUE(reference.read(plainPath.c_str(), false));
    const std::vector<uint8_t> expected = decodedBytes(reference);
    // Pins the reference to literal bytes, with 1, 2, 3 turned round to 3, 2, 1 and made opaque;
    // otherwise the cases below could all agree with a wrong reference.
    ASSERT_EQ(expected, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255}));

    struct Case {
        const char* name;
        uint8_t idLength;
        uint8_t colorMapType;
        uint16_t colorMapLength;
        uint8_t colorMapEntrySize;
        // ID length plus map length times the entry size rounded up to whole bytes: 15-bit entries
        // take 2 bytes, so four take 8, and an ID of 5 with two 32-bit entries takes 5 + 2 * 4 =
        // 13. With map type 0 the length counts for nothing.
        size_t skippedBytes;
    };
    const Case cases[] = {
        {"5-byte image ID", 5, 0, 0, 0, 5},
        {"colour map of 3 24-bit entries", 0, 1, 3, 24, 9},
        {"colour map of 4 15-bit entries", 0, 1, 4, 15, 8},
        {"image ID and colour map", 5, 1, 2, 32, 13},
        {"map length without a colour map", 0, 0, 3, 24, 0},
    };
    for (const Case& c : cases) {
        TgaHeader header = plain;
        header.idLength = c.idLength;
        header.colorMapType = c.colorMapType;
        header.colorMapLength = c.colorMapLength;
        header.colorMapEntrySize = c.colorMapEntrySize;
        // The filler matches none of the pixel bytes, so skipping too few bytes shows up in the
        // decoded colours.
        std::vector<uint8_t> body(c.skippedBytes, 0xAB);
        body.insert(body.end(), pixels.begin(), pixels.end());
        const std::string path = folder.write("skip.tga", tgaFile(header, body));

        TgaImage image;
        ASSERT_TRUE(image.read(path.c_str(), false)) << c.name;
        EXPECT_EQ(decodedBytes(image), expected) << c.name;
    }
}

TEST_F(TgaImageTest, UnsupportedOrSizelessFilesAreRefusedKeepingTheHeader) {
    struct Case {
        const char* name;
        uint8_t type;
        uint8_t depth;
        int16_t width, height;
    };
    // Three reasons to refuse: an image type other than 2, 3 or 10, a depth the type does not
    // support, and a side below 1. Sides are signed, so a set top bit makes them negative.
    const Case cases[] = {
        {"colour-mapped", 1, 8, 2, 2},
        {"run-length colour-mapped", 9, 8, 2, 2},
        {"run-length grey", 11, 8, 2, 2},
        {"no image data", 0, 24, 2, 2},
        {"15 bits", 2, 15, 2, 2},
        {"16 bits", 2, 16, 2, 2},
        {"run-length 16 bits", 10, 16, 2, 2},
        {"run-length 8 bits", 10, 8, 2, 2},
        {"zero width", 2, 24, 0, 2},
        {"zero height", 2, 24, 2, 0},
        {"negative width", 2, 24, -1, 2},
        {"height of -32768", 3, 8, 2, -32768},
    };
    for (const Case& c : cases) {
        TgaHeader header;
        header.imageType = c.type;
        header.pixelDepth = c.depth;
        header.width = c.width;
        header.height = c.height;
        // The two bytes differ, so reading them in the wrong order would show.
        header.xOrigin = 0x1234;
        // 64 bytes are more than a 2 by 2 picture needs at these depths, so a refusal cannot come
        // from short data.
        const std::string path =
            folder.write("refused.tga", tgaFile(header, std::vector<uint8_t>(64, 7)));

        TgaImage image;
        EXPECT_FALSE(image.read(path.c_str(), false)) << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
        EXPECT_EQ(image.imageType, c.type) << c.name;
        EXPECT_EQ(image.pixelDepth, c.depth) << c.name;
        EXPECT_EQ(image.headerWidth, c.width) << c.name;
        EXPECT_EQ(image.headerHeight, c.height) << c.name;
        EXPECT_EQ(image.xOrigin, 0x1234) << c.name;
        // The header fields keep what the file says, while the fields describing a decoded image
        // stay at zero.
        EXPECT_EQ(image.imageWidth, 0) << c.name;
        EXPECT_EQ(image.bitsPerPixel, 0) << c.name;
    }
}

TEST_F(TgaImageTest, BytesPastTheEndOfTheFileReadAsWhite) {
    // Ends before the depth byte: the depth reads as 255 and is refused.
    std::vector<uint8_t> shortHeader = tgaFile(TgaHeader{}, {});
    // Keeps offsets 0 to 15; the depth at 16 and the descriptor at 17 are gone.
    shortHeader.resize(16);
    TgaImage cut;
    EXPECT_FALSE(cut.read(folder.write("short.tga", shortHeader).c_str(), false));
    EXPECT_EQ(cut.pixelDepth, 255);
    EXPECT_EQ(cut.imageDescriptor, 255);
    EXPECT_EQ(cut.pixels, nullptr);

    // Pixel data that stops one byte into the second pixel.
    TgaHeader header;
    header.width = 2;
    header.height = 2;
    header.imageDescriptor = 0x20;
    TgaImage image;
    ASSERT_TRUE(
        image.read(folder.write("truncated.tga", tgaFile(header, {1, 2, 3, 4})).c_str(), false));
    // The second pixel has its blue byte, 4, and reads green and red as 255, giving 255, 255, 4,
    // 255. The whole second row comes from past the end.
    EXPECT_EQ(decodedBytes(image), (std::vector<uint8_t>{3, 2, 1, 255, 255, 255, 4, 255,  //
                                                         255, 255, 255, 255, 255, 255, 255, 255}));
}

TEST_F(TgaImageTest, MissingFileLeavesTheRecordUntouched) {
    TgaImage image;
    EXPECT_FALSE(image.read(folder.path("absent.tga").c_str(), false));
    EXPECT_EQ(image.pixels, nullptr);
    // Unlike a short file, whose lost header bytes read as 255, a file that cannot be opened sets
    // no header field at all.
    EXPECT_EQ(image.imageType, 0);
    EXPECT_EQ(image.imageWidth, 0);
    EXPECT_EQ(image.bitsPerPixel, 0);
    // With nothing held there is nothing to free, and the result says so.
    EXPECT_FALSE(image.freePixels());
}

TEST_F(TgaImageTest, RecordHoldingPixelsIgnoresFurtherReadsUntilFreed) {
    TgaHeader first;
    first.width = 1;
    const std::string firstPath = folder.write("first.tga", tgaFile(first, {1, 2, 3}));
    // Differs from the first file in type, depth, width and descriptor, so that any field taken
    // over from it would be noticed.
    TgaHeader second;
    second.imageType = 3;
    second.pixelDepth = 8;
    second.width = 2;
    second.imageDescriptor = 0x20;
    const std::string secondPath = folder.write("second.tga", tgaFile(second, {9, 8}));

    TgaImage image;
    ASSERT_TRUE(image.read(firstPath.c_str(), false));
    unsigned char* const held = image.pixels;
    for (const std::string& other : {secondPath, folder.path("absent.tga")}) {
        // True means that the record holds an image, not that this file was read: even the absent
        // path succeeds here.
        EXPECT_TRUE(image.read(other.c_str(), true)) << other;
        EXPECT_EQ(image.pixels, held);
        EXPECT_EQ(image.imageType, 2);
        EXPECT_EQ(image.imageDescriptor, 0);
        EXPECT_EQ(image.imageWidth, 1);
        EXPECT_EQ(image.bitsPerPixel, 32);
        EXPECT_EQ(decodedBytes(image), (std::vector<uint8_t>{3, 2, 1, 255}));
    }

    EXPECT_TRUE(image.freePixels());
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.imageWidth, 1);  // size and depth outlive the pixels
    EXPECT_EQ(image.bitsPerPixel, 32);
    EXPECT_FALSE(image.freePixels());

    // Once freed, the same record can be used again, and the new file replaces the old size and
    // depth.
    ASSERT_TRUE(image.read(secondPath.c_str(), false));
    EXPECT_EQ(image.imageWidth, 2);
    EXPECT_EQ(image.bitsPerPixel, 8);
    EXPECT_EQ(decodedBytes(image), (std::vector<uint8_t>{9, 8}));
}

// Everything a read leaves in the record, to compare two reads.
std::vector<int> recordOf(const TgaImage& image) {
    // The pixels pointer is left out: two records own separate buffers, so their contents are
    // compared through decodedBytes instead.
    return {
        image.idLength,       image.colorMapType,      image.imageType,   image.colorMapFirstEntry,
        image.colorMapLength, image.colorMapEntrySize, image.xOrigin,     image.yOrigin,
        image.headerWidth,    image.headerHeight,      image.pixelDepth,  image.imageDescriptor,
        image.imageWidth,     image.imageHeight,       image.bitsPerPixel};
}

TEST_F(TgaImageTest, BytesInMemoryDecodeExactlyAsTheSameFile) {
    std::vector<std::vector<uint8_t>> inputs;
    // Every length of a few small files, from nothing to whole and beyond: a
    // byte past the end must read as 255 in both, wherever the cut falls.
    TgaHeader raw;
    raw.width = 2;
    raw.height = 2;
    raw.idLength = 2;
    TgaHeader runLength = raw;
    runLength.imageType = 10;
    runLength.pixelDepth = 32;
    runLength.imageDescriptor = 0x20;
    TgaHeader grey = raw;
    // The grey file keeps the 2-byte ID and adds a map of 2 * 3 = 6 bytes, so 8 of its 10 body
    // bytes are skipped. Only two of the four pixels are stored, and even the uncut file reads
    // past its end.
    grey.imageType = 3;
    grey.pixelDepth = 8;
    grey.colorMapType = 1;
    grey.colorMapLength = 2;
    grey.colorMapEntrySize = 24;
    const std::vector<uint8_t> whole[] = {
        tgaFile(raw, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}),
        tgaFile(runLength, {0x81, 1, 2, 3, 4, 0x00, 5, 6, 7, 8, 0x80, 9, 10, 11, 12}),
        tgaFile(grey, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})};
    for (const std::vector<uint8_t>& file : whole) {
        // Length 0 is a file that exists but is empty: its type reads as 255 and it is refused.
        // The <= brings in the uncut file as well.
        for (size_t length = 0; length <= file.size(); ++length) {
            inputs.emplace_back(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        }
    }
    // Files written by other programs, taken and refused alike.
    const std::filesystem::path conformance =
        std::filesystem::path(VIZIDEV_SOURCE_DIR) / "tests/render/tga-conformance";
    for (const auto& entry : std::filesystem::directory_iterator(conformance)) {
        if (entry.path().extension() == ".tga") {
            // Binary mode, so that no byte is translated on platforms that treat text differently.
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
        }
    }
    ASSERT_GT(inputs.size(), 60u);

    size_t decoded = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<uint8_t>& bytes = inputs[i];
        const std::string path = folder.write("same.tga", bytes);
        for (bool flip : {false, true}) {
            const std::string label =
                "input " + std::to_string(i) + " of " + std::to_string(bytes.size()) + " bytes";
            TgaImage fromFile;
            TgaImage fromMemory;
            const bool fileRead = fromFile.read(path.c_str(), flip);
            // Asserted, because the pixel comparison below reads both buffers and needs both reads
            // to have succeeded.
            ASSERT_EQ(fromMemory.readBytes(bytes.data(), bytes.size(), flip), fileRead) << label;
            // Compared for refused inputs too, since a refusal leaves the header fields filled in.
            EXPECT_EQ(recordOf(fromMemory), recordOf(fromFile)) << label;
            if (fileRead) {
                ++decoded;
                EXPECT_EQ(decodedBytes(fromMemory), decodedBytes(fromFile)) << label;
            }
        }
    }
    EXPECT_GT(decoded, 40u);  // enough of them got as far as the pixels
}

TEST_F(TgaImageTest, SidesBeyondTheLimitAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        int16_t width, height;
        int maxSide;
        bool read;
    };
    // A few bytes of data each, however many pixels the header promises.
    const Case cases[] = {
        {"both sides at the limit", 4, 4, 4, true},
        {"width over", 5, 4, 4, false},
        {"height over", 4, 5, 4, false},
        {"the largest header", 32767, 32767, 16384, false},
        {"the widest header at the format's own limit", 32767, 1, TgaImage::kMaxSide, true},
    };
    for (const Case& c : cases) {
        TgaHeader header;
        header.width = c.width;
        header.height = c.height;
        header.imageDescriptor = 0x20;
        const std::vector<uint8_t> bytes = tgaFile(header, {1, 2, 3});

        TgaImage image;
        EXPECT_EQ(image.readBytes(bytes.data(), bytes.size(), false, c.maxSide), c.read) << c.name;
        // The header is filled in before the sides are judged, so a refused file still reports
        // what it asked for.
        EXPECT_EQ(image.headerWidth, c.width) << c.name;
        EXPECT_EQ(image.headerHeight, c.height) << c.name;
        EXPECT_EQ(image.pixels != nullptr, c.read) << c.name;
        if (c.read) {
            // The short data reads on as white, as in any truncated file.
            EXPECT_EQ(image.pixels[0], 3) << c.name;
            // Red of the second pixel; the cases that are read are at least 4 pixels wide, so it
            // exists.
            EXPECT_EQ(image.pixels[4], 255) << c.name;
        }
    }
}

}  // namespace
