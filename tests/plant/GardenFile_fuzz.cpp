// libFuzzer target: arbitrary bytes through the garden reader, from memory.
// Each input is read twice: as it is, and with its checksum made right, so
// that the fuzzer gets past the checksum to the checks of the stems. The
// sanitizers catch any access outside a buffer; a garden that reads must save
// back to the very bytes it was read from, or the reader let something
// through that the file cannot say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plant/GardenFile.h"
#include "plant/Stem.h"
#include "render/Sprites.h"

namespace {

void readBack(const std::vector<uint8_t>& bytes) {
    std::vector<Stem*> roots;
    std::string problem;
    if (!decodeGarden(bytes.data(), bytes.size(), roots, problem)) {
        if (!roots.empty() || problem.empty()) {
            abort();
        }
        return;
    }
    if (encodeGarden(roots) != bytes) {
        abort();
    }
    for (Stem* root : roots) {
        delete root;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No GL context here: the stems' sprites count as made.
    gStalkList = gStalkTexture = gJointList = gJointTexture = 0;
    std::vector<uint8_t> bytes(data, data + size);
    readBack(bytes);
    if (bytes.size() >= kGardenHeaderSize) {
        sealGarden(bytes);
        readBack(bytes);
    }
    return 0;
}
