// PLATFORM: a web browser, through Emscripten.
// LIMITATIONS: none; the checksum is zlib's CRC-32, bit for bit, so gardens
//   move between the desktop and the browser.
// DEPENDENCIES: SheetJS's crc-32 from npm (web/package-lock.json), which the
//   web build puts before the game's JavaScript as the global CRC32: Emscripten
//   brings no zlib of its own without a download.
#include <emscripten.h>

#include "plant/GardenChecksum.h"

namespace {

// The CRC-32 of size bytes at data, going on from crc; crc32.js's seed is the
// CRC so far, and its results are signed.
// clang-format off
EM_JS(uint32_t, crc32Continue, (uint32_t crc, const uint8_t* data, size_t size), {
    return CRC32.buf(HEAPU8.subarray(data, data + size), crc | 0) >>> 0;
});
// clang-format on

}  // namespace

uint32_t gardenChecksum(const uint8_t* first, std::size_t firstSize, const uint8_t* second,
                        std::size_t secondSize) {
    return crc32Continue(crc32Continue(0, first, firstSize), second, secondSize);
}
