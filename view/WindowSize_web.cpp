// A browser's canvas takes the size the page lays out for it, in the
// device's own pixels: any shape, as long as it has pixels at all.
#include "view/WindowSize.h"

bool acceptWindowSize(int width, int height) {
    return width > 0 && height > 0;
}
