// Frames per second of the game's playing frame on plants of 1,000 and 10,000
// stems (or the sizes given as arguments), with the whole world in view and
// the ring showing, in a real window: the same program for the desktop build
// and for the browser, so the two are measured on the same plants (grown by
// the game's own budding from one seed). Starts as the game starts, from the
// folder that holds res/, then for each size grows the plant, lets it run a
// second and counts frames for five seconds, as fast as the platform lets
// them come. Prints one line per size, then "done".
#include <GL/glut.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Game.h"
#include "app/World.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "support/BenchPlant.h"
#include "view/Camera.h"

namespace {

constexpr unsigned kSeed = 20240;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 5000;

std::vector<std::size_t> gSizes;
std::size_t gNext = 0;
Plant* gBenchPlant = nullptr;
std::size_t gStems = 0;
int gPhaseStart = 0;  // ms
int gLastFrame = 0;   // ms
int gFrames = 0;
bool gMeasuring = false;

void growNext() {
    delete gBenchPlant;
    gBenchPlant = new Plant();
    gBenchPlant->init();
    gStems = growPlant(*gBenchPlant, gSizes[gNext], kSeed);
    const std::vector<Stem*> stems = stemsInPreorder(*gBenchPlant);
    gBenchPlant->hovered = stems[stems.size() / 2];
    gMeasuring = false;
    gFrames = 0;
    gPhaseStart = glutGet(GLUT_ELAPSED_TIME);
    gLastFrame = gPhaseStart;
}

void onBenchDisplay() {
    // In the browser exit() leaves the page's frame loop running.
    if (gNext == gSizes.size()) {
        return;
    }
    const int now = glutGet(GLUT_ELAPSED_TIME);
    const float dt = static_cast<float>(now - gLastFrame) * 0.001f;
    gLastFrame = now;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    Camera::instance().scroll(dt);
    gBenchPlant->update(dt);
    Camera::instance().apply();
    World::instance().drawBackground();
    gBenchPlant->draw();
    glutSwapBuffers();
    glPopMatrix();

    ++gFrames;
    if (!gMeasuring && now - gPhaseStart >= kWarmUpMs) {
        gMeasuring = true;
        gFrames = 0;
        gPhaseStart = now;
    } else if (gMeasuring && now - gPhaseStart >= kMeasureMs) {
        const double seconds = (now - gPhaseStart) * 0.001;
        std::printf("stems %zu: %d frames in %.2f s, %.1f frames a second\n", gStems, gFrames,
                    seconds, gFrames / seconds);
        std::fflush(stdout);
        if (++gNext == gSizes.size()) {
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
    glutInitWindowSize(800, 800);
    glutCreateWindow("The Vizidev");
    for (int i = 1; i < argc; ++i) {
        gSizes.push_back(std::strtoul(argv[i], nullptr, 10));
    }
    if (gSizes.empty()) {
        gSizes = {1000, 10000};
    }

    // The game's own start-up: images, bounds, sprites; then the whole world
    // in view.
    Game::instance().init();
    std::printf("\n");  // ends the last start-up line, so the figures start lines of their own
    Camera::instance().move(0, 0, -16);
    growNext();

    glutReshapeFunc(onBenchReshape);
    glutDisplayFunc(onBenchDisplay);
    glutIdleFunc(onBenchIdle);
    glutMainLoop();
    return 0;
}
