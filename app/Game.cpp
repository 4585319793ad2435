#include "app/Game.h"

#include <GL/glut.h>

#include <cstdio>
#include <string>

#include "app/Garden.h"
#include "app/Photo.h"
#include "app/PhotoAlbum.h"
#include "app/PopupList.h"
#include "app/QuitSignals.h"
#include "app/Screen.h"
#include "audio/SoundSystem.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/FallingBranches.h"
#include "render/PlantDrawing.h"
#include "render/Sprites.h"
#include "render/WorldImages.h"
#include "view/Camera.h"

Game& Game::instance() {
    static Game game;
    return game;
}

Game::Game() : lastTick(gElapsedMillis()) {}

void Game::initGlState() {
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT, GL_FILL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
}

void Game::init() {
    initGlState();

    WorldImages::instance().loadImages();
    World::instance().setBounds(32, 16, 0, -16);

    PlantDrawing::instance().init();

    Stem* root = new Stem();
    root->attach(nullptr, 0);
    root->y = 3.75f;
    gPlant.addRoot(root);
    buildStemSprites();  // the stalk's and the joint's, after the ring's

    SoundSystem& sound = SoundSystem::instance();
    sound.load();
    sound.playTrack(0, true);

    gScreen = Title;
    running = true;
}

void Game::display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();

    // Unsigned difference, so the count stays right when the millisecond
    // counter passes INT32_MAX and turns negative.
    const int32_t now = gElapsedMillis();
    const uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(lastTick);
    frameTime = elapsed * 0.001;
    lastTick = now;
    ++frames;

    if (gScreen == Playing) {
        if (running) {
            update();
        }
        // Drawn into the back buffer before this frame's picture, which
        // covers it: the player sees no more than one slower frame.
        Photo::instance().takeIfRequested(drawPlayingScene);
    }
    drawScreen();

    glutSwapBuffers();
    glPopMatrix();
}

void Game::drawScreen() {
    switch (gScreen) {
        case Title:
            WorldImages::instance().drawTitle();
            break;
        case Instructions:
            WorldImages::instance().drawInstructions();
            break;
        case Playing:
            drawPlayingScene(true);
            break;
        default:
            break;
    }
}

void Game::drawPlayingScene(bool showRing) {
    Camera::instance().apply();
    WorldImages::instance().drawBackground();
    PlantDrawing::instance().draw(gPlant, showRing);
    FallingBranches::instance().draw();
    PopupList::instance().draw();
}

void Game::idle() {
    // A signal is acted on here, between frames, where ending is safe.
    if (const int signal = pendingQuitSignal()) {
        end();
        endBySignal(signal);
    }
    // A stepped clock's frames come from the test's steps alone.
    if (!clockStepped()) {
        glutPostRedisplay();
    }
}

void Game::update() {
    const float dt = static_cast<float>(frameTime);
    Camera::instance().scroll(dt);
    // Between frames nothing outside the plant holds a stem of it.
    gPlant.tidyMemory();
    gPlant.update(dt);
    FallingBranches::instance().update(dt);
    PopupList::instance().update(dt);
    Garden::instance().played(frameTime, gPlant);
}

void Game::end() {
    Garden::instance().end(gPlant);
    waitForPhotos();
}

bool Game::continueFile(const char* path) {
    std::string problem;
    if (!Garden::instance().continueFile(path, gPlant, problem)) {
        std::printf("\nCannot continue the garden %s: %s; a new plant is started.", path,
                    problem.c_str());
        std::fflush(stdout);
        return false;
    }
    gScreen = Instructions;
    return true;
}
