// SIGINT, SIGTERM and SIGHUP end the game the way closing its window does,
// with the garden saved: the handler only notes the signal, and the main loop ends the
// game at its next idle call (Game::idle).
#pragma once

// Installs the handlers. A second signal, while the game is still ending,
// ends the process at once: every save is atomic, so nothing is broken then.
void watchQuitSignals();

// The signal that asked the game to end, or 0.
int pendingQuitSignal();

// A descriptor that becomes readable once a quit signal has come, whichever
// thread took it: a wait with no end of its own (the test control's, between
// commands) watches it too, so that a signal that came just before the wait
// began still ends it. -1 before watchQuitSignals.
int quitSignalWaker();

// Ends the process as the signal would have without a handler: its default
// action again, then the signal raised, so that the exit status says which
// signal it was (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP in a shell).
[[noreturn]] void endBySignal(int signal);
