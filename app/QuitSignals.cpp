#include "app/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

volatile sig_atomic_t gPendingSignal = 0;
int gWaker[2] = {-1, -1};  // a pipe: the handler writes, a wait reads

// Only what a signal handler may do: store a flag and write a byte.
void noteSignal(int signal) {
    gPendingSignal = signal;
    if (gWaker[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        const ssize_t ignored = write(gWaker[1], &byte, 1);
        static_cast<void>(ignored);  // a full pipe is readable already
        errno = saved;
    }
}

}  // namespace

void watchQuitSignals() {
    if (gWaker[0] < 0 && pipe(gWaker) == 0) {
        for (const int end : gWaker) {
            fcntl(end, F_SETFD, FD_CLOEXEC);
            fcntl(end, F_SETFL, O_NONBLOCK);
        }
    }
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the session ends: a logout, a closed terminal
}

int pendingQuitSignal() {
    return gPendingSignal;
}

int quitSignalWaker() {
    return gWaker[0];
}

void endBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    std::_Exit(128 + signal);  // only if the signal was ignored after all
}
