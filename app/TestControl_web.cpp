// The browser's end of the test control (app/TestControl.h): the page's
// test calls the exported vizidevTest with a command and reads its reply.
//
// PLATFORM: a web browser, through Emscripten.
// LIMITATIONS: no shot: the test takes its pictures of the page through the
//   browser's driver, as the player sees them. Only a page opened with ?test
//   starts the control (web/main.mjs hands the game --test-control); on any
//   other, vizidevTest answers with an error and changes nothing.
// DEPENDENCIES: the game's exports, called through Emscripten's ccall.
#include <emscripten.h>

#include <string>

#include "app/TestControl.h"

bool openTestChannel(const char*, void (*runFrame)()) {
    startTestControl(runFrame);
    return true;
}

void serveTestChannel() {}

// One command and its reply, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vizidevTest(const char* command) {
    static std::string reply;
    reply = runTestCommand(command);
    return reply.c_str();
}
