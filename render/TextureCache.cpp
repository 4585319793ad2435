// Loads TGA files into OpenGL textures and keeps them for the whole run.
#include "render/TextureCache.h"

#include <GL/gl.h>

#include <cassert>
#include <cstdio>
#include <cstring>

#include "render/TextureUpload.h"
#include "render/TgaImage.h"

TextureCache gTextureCache;

int TextureCache::find(const char* path) const {
    for (const TextureCacheEntry& entry : entries) {
        if (entry.path == path) {
            return entry.id;
        }
    }
    return -1;
}

void TextureCache::add(const char* path, int id, int width, int height) {
    entries.push_back(TextureCacheEntry{path, id, width, height});
}

bool TextureCache::sizeOf(int id, int& width, int& height) const {
    for (const TextureCacheEntry& entry : entries) {
        if (entry.id == id && id != 0) {
            width = entry.width;
            height = entry.height;
            return true;
        }
    }
    return false;
}

namespace {

// ASCII only, whatever the locale says.
bool hasTgaExtension(const char* path) {
    const char* dot = strrchr(path, '.');
    if (dot == nullptr || strlen(dot) != 4) {
        return false;
    }
    const char* wanted = ".tga";
    for (int i = 0; i < 4; ++i) {
        char c = dot[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != wanted[i]) {
            return false;
        }
    }
    return true;
}

// The outcome ends the progress line; flushed so it shows at once even when
// standard output is a file or a pipe.
int finishLine(int result, const char* outcome) {
    fputs(outcome, stdout);
    fflush(stdout);
    return result;
}

// The largest texture side GL takes, asked once. A header may promise up to
// 32767 by 32767 pixels in a file of a few bytes; refusing what GL cannot
// hold anyway keeps such a file from costing gigabytes and seconds. Without a
// current context GL answers nothing, and the question is asked again later.
int maxTextureSide() {
    static GLint side = 0;
    if (side <= 0) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    }
    return side > 0 ? side : TgaImage::kMaxSide;
}

}  // namespace

int loadTexture(const char* path, bool flip, bool repeat) {
    assert(path != nullptr);
    if (path == nullptr || !hasTgaExtension(path)) {
        return 0;
    }
    const int cached = gTextureCache.find(path);
    if (cached > 0) {
        return cached;
    }

    printf("\nLoading texture %s...", path);
    TgaImage image;
    if (!image.read(path, flip, maxTextureSide())) {
        image.freePixels();
        return finishLine(0, "cannot read.");
    }
    if (image.bitsPerPixel != 32) {
        image.freePixels();
        return finishLine(0, "incorrect bit depth.");
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    uploadTexturePixels(image.imageWidth, image.imageHeight, image.pixels, repeat);
    image.freePixels();

    printf("%dx%d:%d", image.imageWidth, image.imageHeight, 4);
    fflush(stdout);
    const int texture = static_cast<int>(id);
    gTextureCache.add(path, texture, image.imageWidth, image.imageHeight);
    return texture;
}
