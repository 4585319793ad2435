// Which window sizes the camera takes: the desktop's window is 800 by 800
// only; a browser's canvas is whatever size the page lays out.
#pragma once

// Whether the camera is to take this size; where it is not, the window is
// asked for one it takes, which arrives later as another reshape.
bool acceptWindowSize(int width, int height);
