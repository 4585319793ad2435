// GLUT's window callbacks: each fetches its singleton and forwards.
#pragma once

void onReshape(int width, int height);
void onDisplay();
void onIdle();
// The window is closing: GLUT ends the process once this returns.
void onClose();

// Hands GLUT these and the input's callbacks (view/InputCallbacks.h); held
// keys do not repeat.
void registerCallbacks();
