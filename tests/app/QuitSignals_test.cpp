// A quit signal wakes a wait that watches the waker, whichever thread took
// the signal: the test control's wait between commands has no end of its
// own, and once hung on a SIGTERM that came just before it began.
#include "app/QuitSignals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <thread>

namespace {

bool wakerReadable(int ms) {
    pollfd waker{quitSignalWaker(), POLLIN, 0};
    return poll(&waker, 1, ms) == 1 && (waker.revents & POLLIN) != 0;
}

}  // namespace

// One case: the handlers and the waker are the process's, and the signal
// resets its handler.
TEST(QuitSignals, ASignalTakenByAnotherThreadWakesTheWait) {
    watchQuitSignals();
    ASSERT_GE(quitSignalWaker(), 0) << "no waker after the handlers were installed";
    EXPECT_FALSE(wakerReadable(0)) << "the waker woke a wait with no signal come";

    // This thread blocks SIGTERM, so another takes it, as SDL's or the
    // driver's threads may.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &term, &before);
    std::thread taker([&term] {
        pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
        kill(getpid(), SIGTERM);
    });
    taker.join();
    EXPECT_TRUE(wakerReadable(10000))
        << "a SIGTERM taken by another thread did not wake the wait on the waker";
    EXPECT_EQ(pendingQuitSignal(), SIGTERM);
    // Still readable: every later wait ends at once too, until the game has ended.
    EXPECT_TRUE(wakerReadable(0)) << "the waker woke one wait only";
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
