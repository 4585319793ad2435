// PLATFORM: desktop.
// LIMITATIONS: none.
// DEPENDENCIES: zlib (crc32_z, zlib 1.2.9 or later).
#include <zlib.h>

#include "plant/GardenChecksum.h"

uint32_t gardenChecksum(const uint8_t* first, std::size_t firstSize, const uint8_t* second,
                        std::size_t secondSize) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32_z(crc, first, firstSize);
    crc = crc32_z(crc, second, secondSize);
    return static_cast<uint32_t>(crc);
}
