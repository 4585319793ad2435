// The texture cache, and loadTexture in a real GL context: its console lines,
// the upload's parameters and pixels, and what it caches.
#include "render/TextureCache.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/GlTestContext.h"
#include "support/TgaFiles.h"

namespace {

// Exercises the cache alone first, then loadTexture against small TGA files written to a scratch
// folder. Each fixture test calls loadTexture through loadCapturing, which hands back the id
// together with the text that reached standard output. The fixture empties the global
// gTextureCache and drains GL's error flags before each test, so entry counts start from zero.
// writeTrueColour and expectedTexels build their bytes from the same formula, 10 * y + x plus a
// channel offset, so texels read back from GL can be checked against the file.
TEST(TextureCache, FindsTheOldestEntryWhosePathMatchesByteForByte) {
    TextureCache cache;
    EXPECT_EQ(cache.find("res/images/a.tga"), -1);

    char path[] = "res/images/a.tga";
    cache.add(path, 3);
    // Index 11 is the letter after "res/images/", so the buffer now spells res/images/A.tga. If
    // the first entry had kept the pointer, its path would have changed too, and the lower-case
    // lookup below would give 7 instead of 3.
    path[11] = 'A';  // the entry keeps its own copy
    cache.add(path, 5);
    // A repeated path is neither refused nor merged: it becomes a further entry, and find still
    // answers 3 because the older one comes first.
    cache.add("res/images/a.tga", 7);
    // Id 0 is stored like any other, so find has to use -1, not 0, for a path it does not hold.
    cache.add("failed.tga", 0);

    struct Case {
        const char* path;
        int id;
    };
    // The near misses show that nothing is normalised: one character less, a trailing space, a
    // dropped folder or a leading "./" each make a different path.
    const Case cases[] = {{"res/images/a.tga", 3}, {"res/images/A.tga", 5},
                          {"res/images/a.tg", -1}, {"res/images/a.tga ", -1},
                          {"images/a.tga", -1},    {"./res/images/a.tga", -1},
                          {"failed.tga", 0},       {"", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(cache.find(c.path), c.id) << '"' << c.path << '"';
    }
    // Asserted, because the next line indexes the vector.
    ASSERT_EQ(cache.entries.size(), 4u);
    EXPECT_EQ(cache.entries[1].path, "res/images/A.tga");
}

struct Load {
    int id;
    std::string output;
};

// Calls loadTexture with standard output sent to a file, and reads back what
// reached the file without flushing: text left in stdio's buffer is missing.
Load loadCapturing(const std::string& path, bool repeat = false) {
    // Empties stdio's buffer first; text still waiting from earlier would otherwise land in the
    // file and count as loadTexture's.
    fflush(stdout);
    // The duplicate keeps the real standard output open while dup2 points its descriptor
    // elsewhere.
    const int saved = dup(STDOUT_FILENO);
    FILE* file = tmpfile();
    dup2(fileno(file), STDOUT_FILENO);

    Load load;
    load.id = loadTexture(path.c_str(), false, repeat);

    // The size is taken before any flush on this side, so a line that loadTexture printed but left
    // unflushed makes the comparison fail.
    struct stat info = {};
    fstat(fileno(file), &info);
    load.output.resize(static_cast<size_t>(info.st_size));
    // The descriptor shares its file position with standard output, which is now at the end of the
    // text; pread takes its own offset and leaves that position alone.
    const ssize_t got = pread(fileno(file), load.output.data(), load.output.size(), 0);
    // A failed read gives -1 and becomes an empty string; a short one is trimmed to what arrived.
    load.output.resize(got > 0 ? static_cast<size_t>(got) : 0);

    // Must run before the descriptor is restored: leftover text then goes to the temporary file
    // and not to the console or the next capture.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    fclose(file);
    return load;
}

GLint texParameter(GLenum name) {
    GLint value = -1;
    // Queries whichever texture is bound, so the callers depend on loadTexture leaving its own
    // bound. A failed query writes nothing and -1 remains.
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint glInteger(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

class LoadTextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_CONTEXT();
        // The cache is global and outlives a test; leftover entries would upset the counts and
        // could answer a load without reading the file.
        gTextureCache.entries.clear();
        // One call returns and clears a single flag and several may be set, hence the loop. An old
        // error would otherwise be blamed on the load under test.
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // A 2 by 3 picture, stored bottom row first; decoded top row first.
    std::string writeTrueColour(const std::string& name, uint8_t type, uint8_t depth) const {
        TgaHeader header;
        header.imageType = type;
        header.pixelDepth = depth;
        header.width = 2;
        header.height = 3;
        std::vector<uint8_t> body;
        if (type == 10) {
            // A raw packet: the high bit is clear and the low seven bits hold the count less one,
            // so 5 announces all 2 * 3 = 6 pixels.
            body.push_back(0x05);
        }
        for (int y = 2; y >= 0; --y) {
            for (int x = 0; x < 2; ++x) {
                // For x = 1, y = 2 this is 21: the file gets 23, 22, 21 as blue, green, red, then
                // 24 as alpha at 32 bits. All channels differ, so a swap would show.
                const uint8_t v = static_cast<uint8_t>(10 * y + x);
                body.insert(body.end(), {static_cast<uint8_t>(v + 2), static_cast<uint8_t>(v + 1),
                                         static_cast<uint8_t>(v + 0)});
                if (depth == 32) {
                    body.push_back(static_cast<uint8_t>(v + 3));
                }
            }
        }
        return folder.write(name, tgaFile(header, body));
    }

    // The texels GL should hold, top row first: x = 1, y = 2 gives 21, 22, 23 and then 24, or 255
    // where the file has no alpha.
    static std::vector<uint8_t> expectedTexels(uint8_t depth) {
        std::vector<uint8_t> texels;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 2; ++x) {
                const uint8_t v = static_cast<uint8_t>(10 * y + x);
                texels.insert(texels.end(),
                              {v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2),
                               depth == 32 ? static_cast<uint8_t>(v + 3) : uint8_t{255}});
            }
        }
        return texels;
    }

    // A grey picture that TgaImage can decode, to one byte per pixel; loadTexture still turns it
    // down for its depth.
    std::string writeGrey(const std::string& name) const {
        TgaHeader header;
        header.imageType = 3;
        header.pixelDepth = 8;
        header.width = 2;
        header.height = 2;
        return folder.write(name, tgaFile(header, {1, 2, 3, 4}));
    }

    ScratchFolder folder;
};

TEST_F(LoadTextureTest, UploadsThePixelsWithClampOrRepeatAndLinearFilters) {
    struct Case {
        const char* name;
        uint8_t type;
        uint8_t depth;
        bool repeat;
        GLint wrap;
    };
    const Case cases[] = {{"rgb.tga", 2, 24, false, GL_CLAMP},
                          {"rgba.tga", 2, 32, true, GL_REPEAT},
                          {"rle.tga", 10, 32, false, GL_CLAMP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeTrueColour(c.name, c.type, c.depth);
        // Set to a value other than the expected 1, so that the check below proves this load
        // changed it and not the previous one.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);

        const Load load = loadCapturing(path, c.repeat);
        EXPECT_GT(load.id, 0);
        // The 4 counts decoded bytes per pixel, so the 24-bit file prints it too.
        EXPECT_EQ(load.output, "\nLoading texture " + path + "...2x3:4");
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), load.id);
        EXPECT_EQ(glInteger(GL_UNPACK_ALIGNMENT), 1);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(texParameter(GL_TEXTURE_WRAP_T), c.wrap);
        EXPECT_EQ(texParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(texParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 3);
        // Rows are 2 * 4 = 8 bytes, a multiple of GL's default pack alignment of 4, so no padding
        // comes between them.
        std::vector<uint8_t> texels(2 * 3 * 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(texels, expectedTexels(c.depth));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        EXPECT_EQ(gTextureCache.find(path.c_str()), load.id);
    }
    EXPECT_EQ(gTextureCache.entries.size(), 3u);
}

TEST_F(LoadTextureTest, CachedPathReturnsItsIdSilently) {
    const std::string path = writeTrueColour("cached.tga", 2, 24);
    const Load first = loadCapturing(path);
    ASSERT_GT(first.id, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Asks for repeat where the first load asked for clamp: the path alone is the key, and the
    // wrap mode does not make a second texture.
    const Load again = loadCapturing(path, true);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.output, "");
    EXPECT_EQ(gTextureCache.entries.size(), 1u);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), 0);  // nothing was uploaded
}

TEST_F(LoadTextureTest, ExtensionCaseIsIgnoredButPathsDifferingInCaseAreTwoTextures) {
    const std::string lower = writeTrueColour("sprite.tga", 2, 24);
    const std::string upper = writeTrueColour("sprite.TGA", 2, 24);
    const std::string mixed = writeTrueColour("Sprite.Tga", 2, 32);

    std::vector<int> ids;
    for (const std::string& path : {lower, upper, mixed}) {
        const Load load = loadCapturing(path);
        EXPECT_GT(load.id, 0) << path;
        EXPECT_EQ(load.output, "\nLoading texture " + path + "...2x3:4");
        ids.push_back(load.id);
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_NE(ids[1], ids[2]);
    ASSERT_EQ(gTextureCache.entries.size(), 3u);
    // The path is stored as it was given, not in lower case.
    EXPECT_EQ(gTextureCache.entries[1].path, upper);
}

TEST_F(LoadTextureTest, FailedLoadsAreReportedEveryTimeAndNeverCached) {
    TgaHeader colourMapped;
    colourMapped.imageType = 1;
    colourMapped.pixelDepth = 8;
    const std::string unsupported = folder.write("mapped.tga", tgaFile(colourMapped, {0}));
    struct Case {
        std::string path;
        const char* outcome;
    };
    // The first two fail while reading; the grey file is read and then refused for its depth,
    // hence the other message.
    const Case cases[] = {{folder.path("missing.tga"), "cannot read."},
                          {unsupported, "cannot read."},
                          {writeGrey("grey.tga"), "incorrect bit depth."}};
    for (const Case& c : cases) {
        // A cached failure would show on the second attempt, which would then print nothing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Load load = loadCapturing(c.path);
            EXPECT_EQ(load.id, 0) << c.path;
            EXPECT_EQ(load.output, "\nLoading texture " + c.path + "..." + c.outcome);
        }
    }
    EXPECT_TRUE(gTextureCache.entries.empty());

    // Found once it exists: a failure is not remembered.
    const std::string late = writeTrueColour("missing.tga", 2, 24);
    const Load load = loadCapturing(late);
    EXPECT_GT(load.id, 0);
    EXPECT_EQ(load.output, "\nLoading texture " + late + "...2x3:4");
}

TEST_F(LoadTextureTest, OtherExtensionsAreRefusedWithoutOutput) {
    const char* names[] = {"image.png", "image.tga.bak", "image",
                           "image.tg",  "image.tgaa",    "image.tga "};
    for (const char* name : names) {
        const std::string path = writeTrueColour(name, 2, 24);  // a good image all the same
        const Load load = loadCapturing(path);
        EXPECT_EQ(load.id, 0) << name;
        EXPECT_EQ(load.output, "") << name;
    }
    // The last '.' decides, even when it belongs to a folder.
    std::filesystem::create_directory(folder.path("images.tga"));
    // After the last '.' comes "tga/picture", which is not the extension.
    const std::string inFolder = writeTrueColour("images.tga/picture", 2, 24);
    const Load load = loadCapturing(inFolder);
    EXPECT_EQ(load.id, 0);
    EXPECT_EQ(load.output, "");
    EXPECT_TRUE(gTextureCache.entries.empty());
}

TEST_F(LoadTextureTest, SidesBeyondWhatGlTakesAreRefusedAndShortDataStillLoads) {
    const GLint largest = glInteger(GL_MAX_TEXTURE_SIZE);
    ASSERT_GT(largest, 0);
    struct Case {
        const char* name;
        int width, height;
        const char* outcome;  // empty: loaded at that size
    };
    const Case cases[] = {
        {"as wide as GL takes", largest, 1, ""},
        {"one wider", largest + 1, 1, "cannot read."},
        {"one taller", 1, largest + 1, "cannot read."},
        {"the largest header", 32767, 32767, "cannot read."},
    };
    for (const Case& c : cases) {
        // A header side is a signed 16-bit number, so larger sizes cannot be written to a file;
        // past this check the casts below keep their values.
        if (c.width > 32767 || c.height > 32767) {
            continue;  // GL takes more than a file can promise
        }
        SCOPED_TRACE(c.name);
        TgaHeader header;
        header.width = static_cast<int16_t>(c.width);
        header.height = static_cast<int16_t>(c.height);
        // Three bytes are one 24-bit pixel. The accepted case still loads at full width because
        // the reader fills in the missing data.
        const std::string path = folder.write("wide.tga", tgaFile(header, {1, 2, 3}));

        const Load load = loadCapturing(path);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height) + ":4";
        const std::string outcome = c.outcome[0] == '\0' ? size : c.outcome;
        EXPECT_EQ(load.output, "\nLoading texture " + path + "..." + outcome);
        EXPECT_EQ(load.id > 0, c.outcome[0] == '\0');
        // Every case reuses the name wide.tga, so a cached entry would answer the next case
        // without output.
        gTextureCache.entries.clear();
    }
}

}  // namespace
