// The browser draws its batches straight through WebGL, and can draw them
// through Emscripten's fixed-pipeline emulation as it did before
// (render/BatchDraw_web.cpp): both, so that their pictures can be compared.
#include "tests/web/PictureWays.h"

extern "C" void vizidevBatchesThroughEmulation(int on);

const std::vector<PictureWay>& pictureWays() {
    static const std::vector<PictureWay> ways = {
        {"webgl", [] { vizidevBatchesThroughEmulation(0); }},
        {"emulated", [] { vizidevBatchesThroughEmulation(1); }},
    };
    return ways;
}
