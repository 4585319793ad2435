/*
 * Runs the game by text commands, one line in and one reply out: "ok", the game's state as JSON,
 * or a text beginning "error: ". Starting it keeps the frame function, fixes the random seed and
 * puts the game on a clock that moves by steps. Commands then feed input to the same callbacks or
 * controller the game uses, and step advances time and runs frames. A line is refused until that
 * start.
 */
#include "app/TestControl.h"

#include <sstream>
#include <vector>

#include "app/Callbacks.h"
#include "app/Game.h"
#include "app/GameClock.h"
#include "app/GameState.h"
#include "app/Garden.h"
#include "app/InputController.h"
#include "app/PhotoAlbum.h"
#include "plant/Random.h"

namespace {

// Null until startTestControl, so it also tells whether commands are accepted.
void (*gRunFrame)() = nullptr;
constexpr unsigned kFirstSeed = 2;

// The command's numbers after its name, all of them whole or not.
bool readNumbers(std::istringstream& in, std::vector<double>& numbers, std::size_t least,
                 std::size_t most) {
    // The size is tested before the read, so a number too many is left for rest and refuses the
    // line: "step 5 16 7" takes 5 and 16, then finds 7.
    double value = 0;
    while (numbers.size() < most && in >> value) {
        numbers.push_back(value);
    }
    std::string rest;
    return numbers.size() >= least && !(in >> rest);
}

std::string usage(const std::string& name, const char* arguments) {
    return "error: " + name + " takes " + arguments;
}

}  // namespace

void startTestControl(void (*runFrame)()) {
    gRunFrame = runFrame;
    // The same numbers on every run, whatever the time: seed changes them.
    // Not 1: the browser's C library then draws 0 first, and the root would
    // be grown at once.
    seedRandom(kFirstSeed);
    // Before lastTick is read below, so that both come from the same clock.
    useSteppedClock();
    // The first step's frame is as long as the step, whatever start-up took.
    Game::instance().lastTick = gElapsedMillis();
}

bool testControlStarted() {
    return gRunFrame != nullptr;
}

std::string runTestCommand(const std::string& line) {
    if (gRunFrame == nullptr) {
        return "error: the game was not started for a test";
    }
    std::istringstream in(line);
    std::string name;
    in >> name;
    std::vector<double> n;
    // Cuts the fraction off (2.9 gives 2). Use it only after readNumbers has succeeded, since n[k]
    // is not checked.
    const auto i = [&n](std::size_t k) { return static_cast<int>(n[k]); };

    if (name == "state") {
        return readNumbers(in, n, 0, 0) ? gameStateJson() : usage(name, "nothing");
    }
    if (name == "step") {
        if (!readNumbers(in, n, 2, 2) || n[0] < 0 || n[1] < 0) {
            return usage(name, "FRAMES MS, neither negative");
        }
        // The clock moves before each frame, so the frame sees its own step: "step 3 20" runs
        // three frames, 20 ms apart. With 0 frames only the state is returned.
        for (int frame = 0; frame < i(0); ++frame) {
            stepClock(i(1));
            gRunFrame();
        }
        return gameStateJson();
    }
    if (name == "mouse") {
        if (!readNumbers(in, n, 4, 4)) {
            return usage(name, "BUTTON STATE X Y");
        }
        onMouse(i(0), i(1), i(2), i(3));
        return "ok";
    }
    if (name == "motion" || name == "passive") {
        if (!readNumbers(in, n, 2, 2)) {
            return usage(name, "X Y");
        }
        (name == "motion" ? onMotion : onPassiveMotion)(i(0), i(1));
        return "ok";
    }
    if (name == "key" || name == "keyup") {
        // Checked before the cast, which would wrap 256 to 0.
        if (!readNumbers(in, n, 1, 1) || n[0] < 0 || n[0] > 255) {
            return usage(name, "CODE, 0 to 255");
        }
        (name == "key" ? onKeyboard : onKeyboardUp)(static_cast<unsigned char>(i(0)), 0, 0);
        return "ok";
    }
    if (name == "special" || name == "specialup") {
        if (!readNumbers(in, n, 1, 1)) {
            return usage(name, "CODE");
        }
        (name == "special" ? onSpecial : onSpecialUp)(i(0), 0, 0);
        return "ok";
    }
    if (name == "pointer") {
        if (!readNumbers(in, n, 7, 8) || n[1] < 0 || n[1] > 2 || n[2] < 0 || n[2] > 3) {
            return usage(name, "ID KIND TYPE BUTTON BUTTONS X Y [SCALE]");
        }
        // KIND and TYPE were range-checked above, as the casts to the enums check nothing. X and Y
        // keep their fractions, and SCALE is 1 when left out.
        const PointerEvent event{i(0),
                                 static_cast<PointerEvent::Kind>(i(1)),
                                 static_cast<PointerEvent::Type>(i(2)),
                                 i(3),
                                 i(4),
                                 n[5],
                                 n[6],
                                 n.size() > 7 ? n[7] : 1.0,
                                 static_cast<double>(gElapsedMillis()),
                                 true};
        InputController::instance().pointer(event);
        return "ok";
    }
    if (name == "seed") {
        if (!readNumbers(in, n, 1, 1) || n[0] < 0) {
            return usage(name, "N");
        }
        // Cast directly, not through i, so that seeds above the largest int still fit.
        seedRandom(static_cast<unsigned>(n[0]));
        return "ok";
    }
    if (name == "settle") {
        Garden::instance().waitForSaves();
        waitForPhotos();
        return "ok";
    }
    if (name == "wall") {
        useWallClock();
        // The next frame measures from now, not from where the steps left the clock.
        Game::instance().lastTick = gElapsedMillis();
        return "ok";
    }
    return "error: no such command: " + (name.empty() ? std::string("(empty line)") : name);
}
