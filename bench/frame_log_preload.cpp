// Loaded into the game with LD_PRELOAD by bench/left_drag.sh: at every buffer
// swap, writes one line to the file that VIZIDEV_FRAME_LOG names: the time in
// ms, the length of the frame that ends there in ms, and how many sprites it
// drew (display-list calls, and quads drawn from arrays). Nothing in the game
// knows of it.
#include <GL/gl.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

FILE* gLog = nullptr;
double gLastSwap = 0;  // ms
long gSprites = 0;     // since the last swap

double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void glCallList(GLuint list) {
    static const auto real = next<void (*)(GLuint)>("glCallList");
    ++gSprites;
    real(list);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static const auto real = next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    if (mode == GL_QUADS) {
        gSprites += count / 4;
    }
    real(mode, first, count);
}

void glutSwapBuffers() {
    static const auto real = next<void (*)()>("glutSwapBuffers");
    real();
    const double now = nowMs();
    if (gLog == nullptr) {
        const char* path = std::getenv("VIZIDEV_FRAME_LOG");
        gLog = std::fopen(path != nullptr ? path : "/dev/null", "w");
        gLastSwap = now;
    }
    if (gLog != nullptr) {
        std::fprintf(gLog, "%.3f %.3f %ld\n", now, now - gLastSwap, gSprites);
        std::fflush(gLog);
    }
    gLastSwap = now;
    gSprites = 0;
}
}
