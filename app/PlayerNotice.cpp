#include "app/PlayerNotice.h"

#include <string>

#include "app/Screen.h"

namespace {
std::string gLine;
int gLineScreen = -1;  // the screen it was told on
}  // namespace

void tellPlayer(const char* line) {
    gLine = line;
    gLineScreen = gScreen;
    showPlayerLine(line);
}

const char* playerNotice() {
    return gLineScreen == gScreen ? gLine.c_str() : "";
}
