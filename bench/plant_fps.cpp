// Frames per second of the game's playing frame on plants of 1,000 and 10,000
// stems (or the sizes given as arguments) with the whole world in view, then
// at the closest zoom on the 100,000-stem plant centred on (0, 10) and on the
// tall plant of tests/support/TallPlant.h over its trunk, as frame_bench's
// close-ups; the ring shows; in a real window: the same program for the
// desktop build and for the browser, so the two are measured on the same
// plants (grown by the game's own budding from one seed). Starts as the game
// starts, from the folder that holds res/, then for each plant grows it, lets
// it run a second and counts frames for five seconds (at least two frames),
// as fast as the platform lets them come. Prints one line per plant, then
// "done". The argument "floor" before sizes measures each of those plants
// twice, each frame waited for (a pixel read back): the game's frame, then
// the floor under it, the same quads from one vertex buffer
// (support/FrameFloor.h). "floor-unwaited" does the same with no frame waited
// for, as the game runs. A first argument "window=WIDTHxHEIGHT" draws on a
// canvas of that size (the browser's page sizes its canvas from it).
// "pace=N" (after it, if both) draws at most N frames a second, so that two
// canvas sizes are measured over the same frames a second and the costs that
// come by the second and not by the frame weigh the same in both. Each
// count starts with a line "measuring".
#include <GL/glut.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Game.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/PlantDrawing.h"
#include "render/WorldImages.h"
#include "support/BenchPlant.h"
#include "support/FrameFloor.h"
#include "tests/support/TallPlant.h"
#include "view/Camera.h"

namespace {

constexpr unsigned kSeed = 20240;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 5000;

enum class Frame { Game, Floor };

// A plant to measure: grown to a size (0: the tall plant) and seen whole or
// at the closest zoom, and the frame drawn.
struct Case {
    std::size_t size;
    bool close;
    Frame frame = Frame::Game;
    bool wait = false;  // each frame waited for (a pixel read back)
};

std::vector<Case> gCases;
std::size_t gNext = 0;
Plant* gBenchPlant = nullptr;
std::size_t gStems = 0;
int gPhaseStart = 0;  // ms
int gLastFrame = 0;   // ms
int gFrames = 0;
bool gMeasuring = false;
int gPaceMs = 0;  // least time between frames; 0: as fast as they come

char gView[120] = "";  // how the plant is seen, for the printed line
FloorQuads gFloor;

void growNext() {
    const Case& next = gCases[gNext];
    if (next.frame == Frame::Floor) {
        // The plant of the case before, as it stands now.
        gFloor = floorQuads(*gBenchPlant);
        std::snprintf(gView, sizeof gView, ", the floor: the same quads from one buffer%s",
                      next.wait ? ", each frame waited for" : "");
        gMeasuring = false;
        gFrames = 0;
        gPhaseStart = glutGet(GLUT_ELAPSED_TIME);
        gLastFrame = gPhaseStart;
        return;
    }
    delete gBenchPlant;
    gBenchPlant = new Plant();
    PlantDrawing::instance().init();
    Camera& camera = Camera::instance();
    camera.offsetZ = next.close ? -1 : -16;
    camera.offsetX = 0;
    camera.offsetY = next.close ? -10 : -16;
    if (next.size > 0) {
        gStems = growPlant(*gBenchPlant, next.size, kSeed);
    } else {
        gStems = growTallPlant(*gBenchPlant);
        const TrunkPoint trunk = findTrunk(*gBenchPlant);
        camera.offsetX = -trunk.x;
        camera.offsetY = -trunk.y;
    }
    if (next.close) {
        // 0 - offset, so that a centre of 0 prints without a minus sign.
        std::snprintf(gView, sizeof gView, " at the closest zoom on (%.1f, %.1f)",
                      0 - camera.offsetX, 0 - camera.offsetY);
    } else if (next.wait) {
        std::snprintf(gView, sizeof gView, ", the game's frame, each frame waited for");
    } else {
        gView[0] = '\0';
    }
    const std::vector<Stem*> stems = stemsInPreorder(*gBenchPlant);
    gBenchPlant->hovered = stems[stems.size() / 2];
    gMeasuring = false;
    gFrames = 0;
    gPhaseStart = glutGet(GLUT_ELAPSED_TIME);
    gLastFrame = gPhaseStart;
}

// Paced, the next frame is asked for by a timer, not by an idle call that
// would come hundreds of times a second and weigh in the page's CPU.
bool gPacePending = false;
void onBenchPace(int) {
    gPacePending = false;
    glutPostRedisplay();
}

void onBenchDisplay() {
    // In the browser exit() leaves the page's frame loop running.
    if (gNext == gCases.size()) {
        return;
    }
    const int now = glutGet(GLUT_ELAPSED_TIME);
    const float dt = static_cast<float>(now - gLastFrame) * 0.001f;
    gLastFrame = now;
    const Frame frame = gCases[gNext].frame;
    if (frame == Frame::Floor) {
        glPushMatrix();
        Camera::instance().apply();
        drawFloor(gFloor);
        if (gCases[gNext].wait) {
            waitForFrame();
        }
        glutSwapBuffers();
        glPopMatrix();
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        Camera::instance().scroll(dt);
        gBenchPlant->tidyMemory();  // as the game's frame does
        gBenchPlant->update(dt);
        Camera::instance().apply();
        WorldImages::instance().drawBackground();
        PlantDrawing::instance().draw(*gBenchPlant);
        if (gCases[gNext].wait) {
            waitForFrame();
        }
        glutSwapBuffers();
        glPopMatrix();
    }

    ++gFrames;
    if (gPaceMs > 0 && !gPacePending) {
        // One timer at a time: a frame drawn for another reason (the
        // window's reshape) starts no second chain.
        gPacePending = true;
        const int spent = glutGet(GLUT_ELAPSED_TIME) - now;
        glutTimerFunc(static_cast<unsigned>(spent < gPaceMs ? gPaceMs - spent : 0), onBenchPace, 0);
    }
    if (!gMeasuring && now - gPhaseStart >= kWarmUpMs) {
        // For a benchmark that reads the processes' CPU time over the count.
        std::printf("measuring\n");
        std::fflush(stdout);
        gMeasuring = true;
        gFrames = 0;
        gPhaseStart = now;
    } else if (gMeasuring && now - gPhaseStart >= kMeasureMs && gFrames >= 2) {
        const double seconds = (now - gPhaseStart) * 0.001;
        std::printf("stems %zu%s: %d frames in %.2f s, %.2f frames a second\n", gStems, gView,
                    gFrames, seconds, gFrames / seconds);
        std::fflush(stdout);
        if (++gNext == gCases.size()) {
            std::printf("done\n");
            std::fflush(stdout);
            std::exit(0);
        }
        growNext();
    }
}

void onBenchIdle() {
    glutPostRedisplay();
}

void onBenchReshape(int width, int height) {
    Camera::instance().reshape(width, height);
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    // "window=WIDTHxHEIGHT" first: a canvas of another size, as a phone's
    // whole screen (the browser only; the desktop's window is 800 by 800).
    int width = 800;
    int height = 800;
    int first = 1;
    if (argc > first && std::sscanf(argv[first], "window=%dx%d", &width, &height) == 2) {
        ++first;
    }
    int pace = 0;
    if (argc > first && std::sscanf(argv[first], "pace=%d", &pace) == 1) {
        gPaceMs = pace > 0 ? 1000 / pace : 0;
        ++first;
    }
    glutInitWindowSize(width, height);
    glutCreateWindow("The Vizidev");
    bool floor = false;
    bool wait = true;
    for (int i = first; i < argc; ++i) {
        if (std::string(argv[i]) == "floor" || std::string(argv[i]) == "floor-unwaited") {
            floor = true;
            wait = std::string(argv[i]) == "floor";
            continue;
        }
        const std::size_t size = std::strtoul(argv[i], nullptr, 10);
        if (floor) {
            gCases.push_back({size, false, Frame::Game, wait});
            gCases.push_back({size, false, Frame::Floor, wait});
        } else {
            gCases.push_back({size, false});
        }
    }
    if (gCases.empty()) {
        gCases = {{1000, false}, {10000, false}, {100000, true}, {0, true}};
    }

    // The game's own start-up: images, bounds, sprites; then each plant in
    // its view.
    Game::instance().init();
    std::printf("\n");  // ends the last start-up line, so the figures start lines of their own
    growNext();

    glutReshapeFunc(onBenchReshape);
    glutDisplayFunc(onBenchDisplay);
    if (gPaceMs > 0) {
        gPacePending = true;
        glutTimerFunc(0, onBenchPace, 0);
    } else {
        glutIdleFunc(onBenchIdle);
    }
    glutMainLoop();
    return 0;
}
