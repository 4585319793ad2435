/*
 * Turns a photo into PNG bytes in memory: alpha is dropped, stb_image_write encodes the RGB rows
 * with zlibCompress as its deflate, and addPngText splices the description in behind the header
 * chunk. The compressor and the macros have to precede the stb include, which compiles its
 * implementation here with them. A failure reported by the encoder or by addPngText comes back as
 * an empty vector.
 */
#include "app/PhotoPng.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "app/Photo.h"

namespace {

// stb's own deflate is slower and makes larger files than zlib's.
unsigned char* zlibCompress(unsigned char* data, int size, int* outSize, int quality) {
    // The worst-case size, so compress2 has room even for pixels that do not shrink. It goes in as
    // the buffer's capacity and comes out as the length written.
    uLongf bound = compressBound(static_cast<uLong>(size));
    // From malloc, because stb takes ownership of the result and releases it with free by default.
    auto* out = static_cast<unsigned char*>(std::malloc(bound));
    if (out == nullptr) {
        return nullptr;
    }
    if (compress2(out, &bound, data, static_cast<uLong>(size), quality > 9 ? 9 : quality) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outSize = static_cast<int>(bound);
    return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS zlibCompress
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr std::size_t kSignature = 8;
constexpr std::size_t kHeaderChunk = 8 + 13 + 4;  // length and type, the header's 13 bytes, CRC
constexpr int kDeflateLevel = 6;

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void writeBigEndian(uint8_t* to, uint32_t value) {
    to[0] = static_cast<uint8_t>(value >> 24);
    to[1] = static_cast<uint8_t>(value >> 16);
    to[2] = static_cast<uint8_t>(value >> 8);
    to[3] = static_cast<uint8_t>(value);
}

}  // namespace

bool addPngText(std::vector<uint8_t>& png, const std::string& keyword, const std::string& text) {
    static const uint8_t kPngSignature[kSignature] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size test comes first, so both comparisons stay inside the buffer; the + 4 steps over
    // the header chunk's length field to its type.
    if (png.size() < kSignature + kHeaderChunk ||
        std::memcmp(png.data(), kPngSignature, kSignature) != 0 ||
        std::memcmp(png.data() + kSignature + 4, "IHDR", 4) != 0) {
        return false;
    }
    // Length, type, keyword, a zero byte, text, then the CRC of type to text.
    std::vector<uint8_t> chunk(4);
    // The zero is appended as a char; as a string literal it would count as empty and the
    // separator would be lost.
    const std::string body = std::string("tEXt") + keyword + '\0' + text;
    // The length counts the data without the four type bytes: for one stem, 11 + 1 + 39 = 51.
    writeBigEndian(chunk.data(), static_cast<uint32_t>(body.size() - 4));
    append(chunk, std::vector<uint8_t>(body.begin(), body.end()));
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.data()),
                            static_cast<uInt>(body.size()));
    chunk.resize(chunk.size() + 4);
    writeBigEndian(chunk.data() + chunk.size() - 4, static_cast<uint32_t>(crc));
    png.insert(png.begin() + kSignature + kHeaderChunk, chunk.begin(), chunk.end());
    return true;
}

std::vector<uint8_t> encodePhotoPng(const PhotoImage& photo) {
    // Opaque: RGB, a quarter smaller than RGBA.
    const std::size_t pixels = static_cast<std::size_t>(photo.width) * photo.height;
    // Also guards the loop below, which reads four bytes for each pixel.
    if (photo.width <= 0 || photo.height <= 0 || photo.rgba.size() != pixels * 4) {
        return {};
    }
    std::vector<uint8_t> rgb(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        rgb[i * 3] = photo.rgba[i * 4];
        rgb[i * 3 + 1] = photo.rgba[i * 4 + 1];
        rgb[i * 3 + 2] = photo.rgba[i * 4 + 2];
    }
    std::vector<uint8_t> png;
    stbi_write_png_compression_level = kDeflateLevel;
    // The lambda captures nothing so that it converts to stb's function pointer; the vector
    // travels as the context, and appending keeps the bytes in order however many calls deliver
    // them.
    const int written = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            static_cast<std::vector<uint8_t>*>(context)->insert(
                static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
        },
        &png, photo.width, photo.height, 3, rgb.data(), photo.width * 3);
    if (written == 0 || !addPngText(png, "Description", photoDescription(photo.stems))) {
        return {};
    }
    return png;
}
