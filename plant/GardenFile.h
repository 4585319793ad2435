// The garden file: a plant's stems as bytes and back (docs/GARDEN.md). Only
// bytes in memory here; the folder and the disk are app/Garden's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Stem;
class StemList;

constexpr uint32_t kGardenVersion = 1;
constexpr std::size_t kGardenHeaderSize = 20;  // bytes
constexpr std::size_t kGardenRecordSize = 48;  // bytes a stem
// Where the header keeps the CRC-32 of every other byte, little-endian.
constexpr std::size_t kGardenChecksumAt = 16;
// More stems than any plant the game can grow and still draw; a file that
// claims more is refused before anything is allocated for it.
constexpr uint32_t kGardenMaxStems = 10000000;
constexpr uint64_t kGardenMaxFileSize =
    kGardenHeaderSize + uint64_t{kGardenRecordSize} * kGardenMaxStems;

// Every stem of a plant's stem list (synced), in its pre-order, with the
// header's checksum left 0: the part of a save that must run while the stems
// stand still. out is replaced. Returns the number of stems.
std::size_t encodeGardenStems(const StemList& stems, std::vector<uint8_t>& out);
// The same for every stem below roots.
std::size_t encodeGardenStems(const std::vector<Stem*>& roots, std::vector<uint8_t>& out);

// Fills in the checksum of bytes made by encodeGardenStems: the rest of a
// save's work on the bytes, which may run on another thread.
void sealGarden(std::vector<uint8_t>& bytes);

// Both: the whole file.
std::vector<uint8_t> encodeGarden(const std::vector<Stem*>& roots);

// Reads a garden. Everything is checked before the first stem is built, so a
// file that fails builds nothing: then problem says what is wrong, in words
// for the console ("cut short: ..."), and roots is left as it was. On success
// the new roots, which the caller then owns, are appended to roots. Builds
// without recursion, whatever the tree's shape. Needs the stem sprites made,
// or marked made (Stem::attach).
bool decodeGarden(const uint8_t* data, std::size_t size, std::vector<Stem*>& roots,
                  std::string& problem);
