#include "app/QuitSignals.h"

#include <signal.h>

#include <cstdlib>

namespace {

volatile sig_atomic_t gPendingSignal = 0;

// Only what a signal handler may do: store a flag.
void noteSignal(int signal) {
    gPendingSignal = signal;
}

}  // namespace

void watchQuitSignals() {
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
