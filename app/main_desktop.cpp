// Entry point: opens the window, starts the game and hands control to GLUT.
// Given a garden file, the game continues a copy of it; given
// --reduced-motion, it moves less by itself.
//
// PLATFORM: a Linux desktop with an X display.
// LIMITATIONS: an X server without the keyboard extension (XKB) sends a held
//   key's repeats each after a release, which the game cannot tell from
//   fresh presses: there a held m, p or c, or Enter on a page, acts again.
// DEPENDENCIES: freeglut (its close callback saves the garden), Xlib (to say
//   plainly when there is no display, to save the garden when the display
//   goes away, and to have held keys repeat without releases), GLX (GLUT's
//   own connection to the display).
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "app/QuitSignals.h"
#include "app/ReducedMotion.h"
#include "app/TestControl.h"

namespace {

const char* const kUsage =
    "Usage: vizidev [--reduced-motion] [X options] [FILE.garden]\n"
    "Tend a growing plant. With FILE.garden, the game continues a copy of that\n"
    "garden as a new garden in your gardens folder; FILE is never written to.\n"
    "Your gardens are kept in $XDG_DATA_HOME/vizidev/gardens (~/.local/share when\n"
    "XDG_DATA_HOME is unset). X options such as -display go to GLUT.\n"
    "  --reduced-motion  less motion: the view does not scroll at the window's\n"
    "                    edges, stems do not sway, and cut branches fade where\n"
    "                    they stood instead of falling\n";

// The X server went away (the session ended, the server was stopped): Xlib
// ends the process once this returns, so the garden is saved first, as when
// the window closes. Only the disk is touched here, never the display.
int onDisplayLost(Display*) {
    Game::instance().end();
    std::fprintf(stderr, "The Vizidev lost its display; the garden is saved.\n");
    std::_Exit(1);
}

// GLUT would end the process with a terse message of its own; say plainly
// what is missing instead. The connection stays open until GLUT has its own,
// so that a server with no other client does not reset in between.
Display* openDisplay(int argc, char** argv) {
    const char* name = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0) {
            name = argv[i + 1];
        }
    }
    return XOpenDisplay(name);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    Display* probe = openDisplay(argc, argv);
    if (probe == nullptr) {
        std::fprintf(stderr,
                     "The Vizidev needs a graphical display, and none could be opened "
                     "(is DISPLAY set?).\n");
        return 1;
    }

    glutInit(&argc, argv);
    // GLUT has taken its own options away: what is left is the game's.
    const char* gardenFile = nullptr;
    const char* testChannel = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reduced-motion") == 0) {
            setReducedMotion(true);
            continue;
        }
        // For the tests alone, so not in the usage: a test steps the game
        // through the socket at file descriptor FD (app/TestControl.h).
        if (std::strncmp(argv[i], "--test-control=", 15) == 0) {
            testChannel = argv[i] + 15;
            continue;
        }
        if (argv[i][0] == '-' || gardenFile != nullptr) {
            std::fprintf(stderr, "vizidev: unexpected argument %s\n%s", argv[i], kUsage);
            return 2;
        }
        gardenFile = argv[i];
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(800, 800);
    glutCreateWindow("The Vizidev");
    glutPositionWindow(100, 100);
    XCloseDisplay(probe);
    // A held key then repeats its press alone, and its one release comes
    // when it is let go, so the game can tell a repeat from a press. The
    // setting is the client's, on GLUT's connection, whose context is current.
    if (Display* display = glXGetCurrentDisplay()) {
        XkbSetDetectableAutoRepeat(display, True, nullptr);
    }

    Game& game = Game::instance();
    // Before start-up, so that a test's game draws the same numbers from its
    // first stem on and its first frame is the test's first step.
    if (testChannel != nullptr && !openTestChannel(testChannel, runFrame)) {
        return 2;
    }
    game.init();

    registerCallbacks();

    // Keeping gardens: saved when the window closes or a signal ends the game.
    openGardenFolder([](const std::string& folder) { Garden::instance().open(folder); });
    if (gardenFile != nullptr) {
        game.continueFile(gardenFile);
    }
    glutCloseFunc(onClose);
    watchQuitSignals();
    XSetIOErrorHandler(onDisplayLost);

    glutMainLoop();
    return 0;
}
