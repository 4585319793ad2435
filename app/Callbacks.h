// GLUT's callbacks: each fetches its singleton and forwards.
#pragma once

void onReshape(int width, int height);
// A frame: what the pointer's timers did, then the game's frame. GLUT's
// display callback runs one, unless a test steps the clock
// (app/TestControl.h), which then runs every frame itself.
void runFrame();
void onDisplay();
void onIdle();
// The window is closing: GLUT ends the process once this returns.
void onClose();

// The input: the mouse goes through the pointer's gestures, the keys straight
// to the input controller.
void onMotion(int x, int y);
void onPassiveMotion(int x, int y);
void onMouse(int button, int state, int x, int y);
void onKeyboard(unsigned char key, int x, int y);
void onKeyboardUp(unsigned char key, int x, int y);
void onSpecial(int key, int x, int y);
void onSpecialUp(int key, int x, int y);

// Hands GLUT all of these; a held key repeats at the system's rate.
void registerCallbacks();
