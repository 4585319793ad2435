// Loaded into the game with LD_PRELOAD by bench/left_drag.sh: at every buffer
// swap, writes one line to the file that VIZIDEV_FRAME_LOG names: the time in
// ms, the length of the frame that ends there in ms, how many sprites it drew
// (display-list calls, and quads drawn from arrays), and the CPU time in ms
// that all of the game's threads spent on it, which a busy machine disturbs
// far less than the length. Nothing in the game knows of it.
#include <GL/gl.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

FILE* gLog = nullptr;
double gLastSwap = 0;  // ms
double gLastCpu = 0;   // ms
long gSprites = 0;     // since the last swap

double clockMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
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
    const double now = clockMs(CLOCK_MONOTONIC);
    const double cpu = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    if (gLog == nullptr) {
        const char* path = std::getenv("VIZIDEV_FRAME_LOG");
        gLog = std::fopen(path != nullptr ? path : "/dev/null", "w");
        gLastSwap = now;
        gLastCpu = cpu;
    }
    if (gLog != nullptr) {
        std::fprintf(gLog, "%.3f %.3f %ld %.3f\n", now, now - gLastSwap, gSprites, cpu - gLastCpu);
        std::fflush(gLog);
    }
    gLastSwap = now;
    gLastCpu = cpu;
    gSprites = 0;
}
}
