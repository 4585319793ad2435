// The page's Pointer Events are timed by performance.now(), as
// emscripten_get_now() is, or all by the game's clock while a test steps it; the page hears of a
// finger's cut through a "vizidevcutting" event on the canvas (detail true or false).
#include <emscripten.h>

#include "app/GameClock.h"
#include "app/PointerPlatform.h"

namespace {
// clang-format off
EM_JS(void, tellPageCutting, (int shown), {
    Module['canvas'].dispatchEvent(new CustomEvent('vizidevcutting', {detail: shown != 0}));
});
// clang-format on
}  // namespace

double pointerClock() {
    // A test that steps the game's clock times the events by it too.
    return clockStepped() ? gElapsedMillis() : emscripten_get_now();
}

void showCutting(bool shown) {
    tellPageCutting(shown ? 1 : 0);
}
