// Hands an image's RGBA pixels to the texture bound to GL_TEXTURE_2D in the
// way the target's GL takes them: wrap mode (repeat, or clamped at the
// edges), linear filtering, level 0 from these pixels.
// Exists once per target: TextureUpload_desktop.cpp and TextureUpload_web.cpp.
#pragma once

void uploadTexturePixels(int width, int height, const unsigned char* pixels, bool repeat);
