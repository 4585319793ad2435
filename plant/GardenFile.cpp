#include "plant/GardenFile.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "plant/GardenChecksum.h"
#include "plant/Stem.h"
#include "plant/StemList.h"

namespace {

// A PNG-like tag: the high first byte and the line ends show a file that went
// through a text-mode copy.
const uint8_t kMagic[8] = {0x89, 'V', 'Z', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kCountAt = 12;
constexpr std::size_t kChecksumAt = kGardenChecksumAt;
constexpr uint32_t kNoParent = 0xFFFFFFFF;

// Record layout: parent, depth, the nine floats, state, extra shoots, two zeros.
constexpr std::size_t kParentAt = 0;
constexpr std::size_t kDepthAt = 4;
constexpr std::size_t kFloatsAt = 8;
constexpr std::size_t kStateAt = 44;
constexpr std::size_t kExtraShootsAt = 45;
constexpr std::size_t kReservedAt = 46;

struct FloatField {
    float Stem::*field;
    const char* name;
};
// In file order.
const FloatField kFloats[] = {
    {&Stem::growthSeed, "growth seed"},
    {&Stem::x, "x"},
    {&Stem::y, "y"},
    {&Stem::angle, "angle"},
    {&Stem::sway, "sway"},
    {&Stem::length, "length"},
    {&Stem::width, "width"},
    {&Stem::age, "age"},
    {&Stem::stateTime, "state time"},
};
constexpr std::size_t kFloatCount = sizeof kFloats / sizeof kFloats[0];
static_assert(kFloatsAt + 4 * kFloatCount == kStateAt,
              "the floats fill the record up to the state");

void put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t get32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float floatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Every byte of the file but the checksum's own four.
uint32_t checksumOf(const uint8_t* data, std::size_t size) {
    return gardenChecksum(data, kChecksumAt, data + kChecksumAt + 4, size - kChecksumAt - 4);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// The range each float can take in the game; x, y and angle may be anything
// finite (headings wander without limit over the generations).
struct Range {
    float low, high;
    bool highIncluded;
};

// What is wrong with one stem's record, or empty. depth is how far below its
// root the record stands in the tree the parents make.
std::string checkRecord(const uint8_t* record, uint32_t index, std::size_t depth,
                        float widthLimit) {
    const int32_t storedDepth = static_cast<int32_t>(get32(record + kDepthAt));
    if (storedDepth < 0 || static_cast<std::size_t>(storedDepth) != depth) {
        return format("stem %u has depth %d, but stands %zu below its root", index, storedDepth,
                      depth);
    }
    const float inf = HUGE_VALF;
    // Lengths reach just under 1.25 (and 1 before a stem's first update);
    // widths (height + 1) * 0.05, or 1.25 before the first update; sway swings
    // 10 degrees either way.
    const Range ranges[kFloatCount] = {
        {0, 1, false},         {-inf, inf, true}, {-inf, inf, true},
        {-inf, inf, true},     {-10, 10, true},   {0, 1.25f, true},
        {0, widthLimit, true}, {0, inf, true},    {0, inf, true},
    };
    for (std::size_t f = 0; f < kFloatCount; ++f) {
        const float value = floatOf(get32(record + kFloatsAt + 4 * f));
        const char* name = kFloats[f].name;
        if (std::isnan(value)) {
            return format("stem %u's %s is not a number", index, name);
        }
        if (std::isinf(value)) {
            return format("stem %u's %s is infinite", index, name);
        }
        const Range& r = ranges[f];
        if (value < r.low || value > r.high || (!r.highIncluded && value == r.high)) {
            return format("stem %u's %s %g lies outside [%g, %g%c", index, name, value, r.low,
                          r.high, r.highIncluded ? ']' : ')');
        }
    }
    const uint8_t state = record[kStateAt];
    if (state > Grown) {
        return format("stem %u is in state %u, which the game does not know", index, state);
    }
    const uint8_t extraShoots = record[kExtraShootsAt];
    if (extraShoots > 1) {
        return format("stem %u asks for %u extra shoots, not 0 or 1", index, extraShoots);
    }
    if (record[kReservedAt] != 0 || record[kReservedAt + 1] != 0) {
        return format("stem %u's last two bytes are not zero", index);
    }
    return {};
}

}  // namespace

std::size_t encodeGardenStems(const StemList& stems, std::vector<uint8_t>& out) {
    const std::vector<StemList::Entry>& entries = stems.entries();
    const uint32_t count = static_cast<uint32_t>(entries.size());
    out.assign(kGardenHeaderSize + std::size_t{count} * kGardenRecordSize, 0);
    // The latest stem met at each level: the parent of the next one below it.
    std::vector<uint32_t> lastAt;
    uint8_t* record = out.data() + kGardenHeaderSize;
    for (uint32_t i = 0; i < count; ++i, record += kGardenRecordSize) {
        stems.prefetch(i + StemList::kLookAhead);
        const Stem& stem = *entries[i].stem;
        const std::size_t level = static_cast<std::size_t>(entries[i].level);
        if (lastAt.size() <= level) {
            lastAt.resize(level + 1);
        }
        lastAt[level] = i;
        put32(record + kParentAt, level == 0 ? kNoParent : lastAt[level - 1]);
        put32(record + kDepthAt, static_cast<uint32_t>(stem.depth));
        for (std::size_t f = 0; f < kFloatCount; ++f) {
            put32(record + kFloatsAt + 4 * f, bitsOf(stem.*kFloats[f].field));
        }
        record[kStateAt] = static_cast<uint8_t>(stem.state);
        record[kExtraShootsAt] = static_cast<uint8_t>(stem.extraShoots);
    }
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    put32(out.data() + kVersionAt, kGardenVersion);
    put32(out.data() + kCountAt, count);
    return count;
}

std::size_t encodeGardenStems(const std::vector<Stem*>& roots, std::vector<uint8_t>& out) {
    StemList stems(roots);
    stems.sync();
    return encodeGardenStems(stems, out);
}

void sealGarden(std::vector<uint8_t>& bytes) {
    put32(bytes.data() + kChecksumAt, checksumOf(bytes.data(), bytes.size()));
}

std::vector<uint8_t> encodeGarden(const std::vector<Stem*>& roots) {
    std::vector<uint8_t> bytes;
    encodeGardenStems(roots, bytes);
    sealGarden(bytes);
    return bytes;
}

bool decodeGarden(const uint8_t* data, std::size_t size, std::vector<Stem*>& roots,
                  std::string& problem) {
    if (size == 0) {
        problem = "the file is empty";
        return false;
    }
    if (std::memcmp(data, kMagic, std::min(size, sizeof kMagic)) != 0) {
        problem = "not a garden file";
        return false;
    }
    if (size < kGardenHeaderSize) {
        problem =
            format("cut short: %zu bytes, less than the %zu of a header", size, kGardenHeaderSize);
        return false;
    }
    const uint32_t version = get32(data + kVersionAt);
    if (version > kGardenVersion) {
        problem = format("saved by a newer version of the game (format %u; this one reads %u)",
                         version, kGardenVersion);
        return false;
    }
    if (version == 0) {
        problem = "damaged: its format number is 0";
        return false;
    }
    const uint32_t count = get32(data + kCountAt);
    if (count == 0) {
        problem = "damaged: it holds no stems";
        return false;
    }
    if (count > kGardenMaxStems) {
        problem = format("damaged: it claims %u stems, more than a garden can hold (%u)", count,
                         kGardenMaxStems);
        return false;
    }
    const uint64_t expected = kGardenHeaderSize + uint64_t{kGardenRecordSize} * count;
    if (size < expected) {
        problem = format(
            "cut short: it says it holds %u stems, which take %llu bytes, but the "
            "file has %zu",
            count, static_cast<unsigned long long>(expected), size);
        return false;
    }
    if (size > expected) {
        problem = format("damaged: %llu bytes follow its last stem",
                         static_cast<unsigned long long>(size - expected));
        return false;
    }
    if (checksumOf(data, size) != get32(data + kChecksumAt)) {
        problem = "damaged: its checksum does not match its contents";
        return false;
    }

    // The tree the parents make, checked before anything is built: in
    // pre-order a stem's parent is the stem before it or one of that stem's
    // ancestors, which is what path holds (root first). A parent that does not
    // come first is out of range, out of order or part of a loop.
    const float widthLimit = std::max(1.25f, static_cast<float>(count * 0.05));
    const uint8_t* records = data + kGardenHeaderSize;
    std::vector<uint32_t> path;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = records + std::size_t{i} * kGardenRecordSize;
        const uint32_t parent = get32(record + kParentAt);
        if (parent == kNoParent) {
            path.clear();
        } else {
            if (parent >= count) {
                problem = format("damaged: stem %u names stem %u as its parent, of %u stems", i,
                                 parent, count);
                return false;
            }
            if (parent >= i) {
                problem = format(
                    "damaged: stem %u names stem %u as its parent, which does not come before it",
                    i, parent);
                return false;
            }
            while (!path.empty() && path.back() != parent) {
                path.pop_back();
            }
            if (path.empty()) {
                problem = format(
                    "damaged: stem %u's parent, stem %u, is not above the stem before it, so the "
                    "stems are not in the plant's order",
                    i, parent);
                return false;
            }
        }
        const std::string wrong = checkRecord(record, i, path.size(), widthLimit);
        if (!wrong.empty()) {
            problem = "damaged: " + wrong;
            return false;
        }
        path.push_back(i);
    }

    // Heights from the bottom up: every child comes after its parent.
    std::vector<int32_t> heights(count, 0);
    for (uint32_t i = count; i-- > 0;) {
        const uint32_t parent = get32(records + std::size_t{i} * kGardenRecordSize + kParentAt);
        if (parent != kNoParent) {
            heights[parent] = std::max(heights[parent], heights[i] + 1);
        }
    }
    // These trees are in no plant yet, so no plant's stem list can miss the
    // children added here without Stem::addChild.
    std::vector<Stem*> built(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = records + std::size_t{i} * kGardenRecordSize;
        const uint32_t parentIndex = get32(record + kParentAt);
        Stem* parent = parentIndex == kNoParent ? nullptr : built[parentIndex];
        Stem* stem = new Stem(floatOf(get32(record + kFloatsAt)));
        stem->attach(parent, static_cast<int32_t>(get32(record + kDepthAt)));
        for (std::size_t f = 0; f < kFloatCount; ++f) {
            stem->*kFloats[f].field = floatOf(get32(record + kFloatsAt + 4 * f));
        }
        stem->state = static_cast<StemState>(record[kStateAt]);
        stem->extraShoots = record[kExtraShootsAt];
        stem->height = heights[i];
        if (parent != nullptr) {
            parent->children.push_back(stem);
        } else {
            roots.push_back(stem);
        }
        built[i] = stem;
    }
    return true;
}
