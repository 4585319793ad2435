// The garden file's checksum, the CRC-32 of zlib's crc32: what differs
// between targets, one file each (plant/GardenChecksum_desktop.cpp: zlib;
// plant/GardenChecksum_web.cpp: the browser has no zlib), chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of the bytes of first followed by those of second.
uint32_t gardenChecksum(const uint8_t* first, std::size_t firstSize, const uint8_t* second,
                        std::size_t secondSize);
