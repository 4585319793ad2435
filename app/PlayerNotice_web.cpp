// The browser's player lines go to the page's notice line (a "vizidevnote"
// event on the canvas, web/contract.mjs) and to the browser's console.
//
// PLATFORM: a web browser, through Emscripten.
// LIMITATIONS: the page shows one line at a time: the newest replaces any
//   other notice.
// DEPENDENCIES: the page's notice line (web/note.mjs).
#include <emscripten.h>

#include <cstdio>

#include "app/PlayerNotice.h"

namespace {
// clang-format off
EM_JS(void, tellPageNote, (const char* line), {
    Module['canvas'].dispatchEvent(new CustomEvent('vizidevnote', {detail: UTF8ToString(line)}));
});
// clang-format on
}  // namespace

void showPlayerLine(const char* line) {
    // The console shows whole lines: this one ends at once.
    std::printf("\n%s\n", line);
    std::fflush(stdout);
    tellPageNote(line);
}
