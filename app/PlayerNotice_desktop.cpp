// The desktop's player lines go to the console, as every other line does.
//
// PLATFORM: a Linux desktop.
// LIMITATIONS: a player who started the game from the menu sees no console.
// DEPENDENCIES: the C library's standard output.
#include <cstdio>

#include "app/PlayerNotice.h"

void showPlayerLine(const char* line) {
    std::printf("\n%s", line);
    std::fflush(stdout);
}
