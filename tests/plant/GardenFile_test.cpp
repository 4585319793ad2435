// The garden file's bytes: the layout docs/GARDEN.md gives, every field back
// bit for bit, and trees of any shape read without recursion.
#include <gtest/gtest.h>
#include <pthread.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plant/GardenFile.h"
#include "plant/Stem.h"
#include "render/Sprites.h"
#include "support/StemTree.h"

namespace {

class GardenFile : public ::testing::Test {
  protected:
    // No GL context here: the stems' sprites count as made.
    void SetUp() override { gStalkList = gStalkTexture = gJointList = gJointTexture = 0; }
};

uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

uint32_t read32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
}

void deleteAll(std::vector<Stem*>& roots) {
    for (Stem* root : roots) {
        delete root;
    }
    roots.clear();
}

// Every field that the file keeps, and where each stem hangs, stem by stem in
// pre-order.
::testing::AssertionResult sameTrees(const std::vector<Stem*>& a, const std::vector<Stem*>& b) {
    const std::vector<Stem*> left = preorder(a);
    const std::vector<Stem*> right = preorder(b);
    if (left.size() != right.size()) {
        return ::testing::AssertionFailure() << left.size() << " stems, then " << right.size();
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        const Stem& s = *left[i];
        const Stem& t = *right[i];
        const float Stem::*floats[] = {&Stem::growthSeed, &Stem::x,    &Stem::y,
                                       &Stem::angle,      &Stem::sway, &Stem::length,
                                       &Stem::width,      &Stem::age,  &Stem::stateTime};
        for (const float Stem::*f : floats) {
            if (bits(s.*f) != bits(t.*f)) {
                return ::testing::AssertionFailure()
                       << "stem " << i << ": a float field " << s.*f << " became " << t.*f;
            }
        }
        const std::size_t parent = s.parent ? indexOf(left, s.parent) : left.size();
        const std::size_t parentAfter = t.parent ? indexOf(right, t.parent) : right.size();
        if (s.state != t.state || s.extraShoots != t.extraShoots || s.depth != t.depth ||
            s.height != t.height || s.children.size() != t.children.size() ||
            parent != parentAfter) {
            return ::testing::AssertionFailure()
                   << "stem " << i << ": state " << s.state << "/" << t.state << ", extra shoots "
                   << s.extraShoots << "/" << t.extraShoots << ", depth " << s.depth << "/"
                   << t.depth << ", height " << s.height << "/" << t.height << ", children "
                   << s.children.size() << "/" << t.children.size() << ", parent " << parent << "/"
                   << parentAfter;
        }
    }
    return ::testing::AssertionSuccess();
}

// The header as docs/GARDEN.md gives it: tag, format 1, the count, and a
// crc32 over every byte but its own four; then 48 bytes a stem.
TEST_F(GardenFile, HeaderHoldsTagVersionCountAndTheChecksumOfEverythingElse) {
    std::vector<Stem*> roots{makeStem(nullptr, 0, 3.75f, 90, 1)};
    makeChild(roots[0], 80, 0.75f);
    makeChild(roots[0], 100, 0.5f);
    const std::vector<uint8_t> bytes = encodeGarden(roots);

    ASSERT_EQ(bytes.size(), 20u + 3 * 48);
    const uint8_t tag[8] = {0x89, 'V', 'Z', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(bytes.data(), tag, 8), 0);
    EXPECT_EQ(read32(bytes, 8), 1u);
    EXPECT_EQ(read32(bytes, 12), 3u);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, bytes.data(), 16);
    crc = crc32(crc, bytes.data() + 20, static_cast<uInt>(bytes.size() - 20));
    EXPECT_EQ(read32(bytes, 16), static_cast<uint32_t>(crc));
    // Pre-order with parents: the root has none, both shoots name it.
    EXPECT_EQ(read32(bytes, 20), 0xFFFFFFFFu);
    EXPECT_EQ(read32(bytes, 20 + 48), 0u);
    EXPECT_EQ(read32(bytes, 20 + 96), 0u);
    EXPECT_EQ(read32(bytes, 20 + 48 + 4), 1u);               // depth
    EXPECT_EQ(read32(bytes, 20 + 48 + 20), bits(80.0f));     // angle
    EXPECT_EQ(read32(bytes, 20 + 96 + 28), bits(0.5f));      // length
    EXPECT_EQ(bytes[20 + 44], static_cast<uint8_t>(Grown));  // state
    deleteAll(roots);
}

// Values at the edges of what the game makes, every state, and more than one
// root: all come back bit for bit, with the same tree.
TEST_F(GardenFile, EveryFieldComesBackBitForBit) {
    std::vector<Stem*> roots{makeStem(nullptr, 0, 3.75f, 90, 1), makeStem(nullptr, -16, 0, 0, 0)};
    Stem* a = makeChild(roots[0], 112.5f, 1.2499f);
    Stem* b = makeChild(a, -3.0e5f, std::numeric_limits<float>::denorm_min());
    Stem* c = makeChild(roots[0], 90, 0.0f);
    Stem* d = makeChild(roots[1], 45, 0.5f);
    a->state = Budding;
    a->extraShoots = 1;
    a->sway = -10;
    b->state = Growing;
    b->growthSeed = 0.9999f;
    b->age = 1234.5678f;
    b->stateTime = std::numeric_limits<float>::denorm_min();
    b->sway = -0.0f;
    b->width = 0.0125f;
    c->growthSeed = 0;
    c->x = -0.0f;
    c->y = 1.0e30f;
    d->sway = 10;
    roots[1]->width = 1.25f;

    const std::vector<uint8_t> bytes = encodeGarden(roots);
    std::vector<Stem*> back;
    std::string problem;
    ASSERT_TRUE(decodeGarden(bytes.data(), bytes.size(), back, problem)) << problem;
    EXPECT_TRUE(sameTrees(roots, back));
    EXPECT_EQ(back.size(), 2u);
    // Saved again, the same bytes.
    EXPECT_EQ(encodeGarden(back), bytes);
    deleteAll(roots);
    deleteAll(back);
}

// Runs body on a thread with a small stack: a walk that recursed once a
// generation would overflow it long before the end of a long chain.
void (*gSmallStackBody)() = nullptr;

void onSmallStack(void (*body)()) {
    gSmallStackBody = body;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attributes,
        [](void*) -> void* {
            gSmallStackBody();
            return nullptr;
        },
        nullptr);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(made, 0);
    pthread_join(thread, nullptr);
}

std::size_t gChainStems = 0;
int32_t gChainBottomDepth = -1;
int32_t gChainRootHeight = -1;
bool gChainSavedAgainTheSame = false;
std::string gChainProblem;

TEST_F(GardenFile, AChainOfAHundredThousandStemsIsSavedAndReadWithoutRecursion) {
    constexpr int kStems = 100000;
    // Built with the children pushed by hand: addChild would walk the heights
    // up the whole chain at every stem.
    std::vector<Stem*> chain;
    for (int i = 0; i < kStems; ++i) {
        Stem* stem = new Stem(0.5f);
        stem->attach(chain.empty() ? nullptr : chain.back(), i);
        stem->height = kStems - 1 - i;
        if (!chain.empty()) {
            chain.back()->children.push_back(stem);
        }
        chain.push_back(stem);
    }
    static std::vector<Stem*> gChain;
    gChain = {chain.front()};
    onSmallStack([] {
        const std::vector<uint8_t> bytes = encodeGarden(gChain);
        std::vector<Stem*> back;
        if (!decodeGarden(bytes.data(), bytes.size(), back, gChainProblem)) {
            return;
        }
        gChainRootHeight = back[0]->height;
        const Stem* bottom = back[0];
        gChainStems = 1;
        while (!bottom->children.empty()) {
            bottom = bottom->children[0];
            ++gChainStems;
        }
        gChainBottomDepth = bottom->depth;
        gChainSavedAgainTheSame = encodeGarden(back) == bytes;
        delete back[0];
    });
    EXPECT_EQ(gChainProblem, "");
    EXPECT_EQ(gChainStems, static_cast<std::size_t>(kStems));
    EXPECT_EQ(gChainBottomDepth, kStems - 1);
    EXPECT_EQ(gChainRootHeight, kStems - 1);
    EXPECT_TRUE(gChainSavedAgainTheSame);
    delete chain.front();
}

// The reader builds nothing from a file that fails, however far it got.
TEST_F(GardenFile, AFileThatFailsLateLeavesTheRootsAsTheyWere) {
    std::vector<Stem*> roots{makeStem(nullptr, 0, 3.75f, 90, 1)};
    Stem* parent = roots[0];
    for (int i = 0; i < 50; ++i) {
        parent = makeChild(parent, 90, 0.75f);
    }
    std::vector<uint8_t> bytes = encodeGarden(roots);
    // The last stem's length becomes 2, out of range; the checksum is made again.
    const float two = 2;
    std::memcpy(&bytes[bytes.size() - 48 + 28], &two, 4);
    sealGarden(bytes);

    Stem* sentinel = makeStem(nullptr, 1, 1, 90, 1);
    std::vector<Stem*> back{sentinel};
    std::string problem;
    EXPECT_FALSE(decodeGarden(bytes.data(), bytes.size(), back, problem));
    EXPECT_EQ(problem, "damaged: stem 50's length 2 lies outside [0, 1.25]");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], sentinel);
    deleteAll(roots);
    deleteAll(back);
}

}  // namespace
