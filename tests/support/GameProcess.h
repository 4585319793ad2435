// The real game in a process of its own, on an X display of its own, driven
// through its test control (app/TestControl.h): a case steps the game's
// clock, sends input as GLUT hands it over, and reads the game's state. The
// game runs no frame but those the case steps, so a slow machine only makes
// a case take longer.
//
// Each case gets a folder of its own (its gardens, photos, console output,
// pictures and the X server's messages, xvfb.log): under VIZIDEV_CASE_DIR, or
// the system's temporary folder, named after the case; emptied at the start,
// removed when the case passes and kept when it fails.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/Json.h"

// A picture read from a binary PPM: rows from the top, three bytes a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
    bool read(const std::string& path);
};

// Seconds a reply or an exit may take before the case fails: generous, as
// they only run out when the game is stuck (VIZIDEV_TEST_DEADLINE).
int replyDeadlineSeconds();

class GameProcess {
  public:
    struct Options {
        // Between the program and its control option, as a player gives them.
        std::vector<std::string> arguments;
        // NAME=VALUE, added to the case's own; NAME= alone takes NAME away.
        std::vector<std::string> environment;
        // The folder the game starts in, which holds its res/: the source tree's.
        std::string folder;
        // The plant's random numbers are seeded so, before the first frame.
        unsigned seed = 1;
        // Start with the control: without it the game runs by the wall clock
        // and takes no commands (a case that only watches it start or end).
        bool control = true;
        // A program the game runs under, with its options (valgrind's
        // memcheck), its path in full; the game's program follows them.
        std::vector<std::string> wrapper;
    };

    // A case's folder; the first call for a case empties it.
    static std::string caseFolder();
    // The game's program and the source tree, as the build gave them.
    static std::string program();
    static std::string sourceDir();

    GameProcess() = default;
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts the display and the game; false, with problem, when either does
    // not, or the game does not answer its first command. Once the game has
    // ended, a case may start it again: on the same display, in the same
    // folder, with the gardens it left.
    bool start(const Options& options);
    bool start() { return start(Options()); }

    // One command and its reply. A game that ended or stopped answering
    // fails the case, with its console output.
    std::string command(const std::string& line);
    Json state();
    Json step(int frames, int ms = 20);
    // Steps of ms until done(state) holds, at most frames of them; returns
    // the last state. A case then checks what it waited for.
    template <class Done>
    Json stepUntil(Done done, int frames, int ms = 20) {
        Json now = state();
        for (int i = 0; i < frames && !done(now); ++i) {
            now = step(1, ms);
        }
        return now;
    }

    // Input as GLUT hands it over, in window pixels.
    void move(int x, int y);  // with no button held
    void press(int button, int x, int y);
    void release(int button, int x, int y);
    void drag(int x, int y);  // with a button held
    void click(int x, int y, int button = 0);
    // A character's press and release (13 Enter, 127 Delete).
    void key(int code);
    // A special key's (GLUT_KEY_UP and the others).
    void special(int code);
    // Title, then instructions, then play: two clicks, a frame after each.
    Json startPlaying();

    // The window as the last frame drew it, read back by the game.
    Picture shot(const std::string& name);
    // Hands the game's garden saves and photos to the disk before returning.
    void settle();

    // The process: signals, its end, what it printed.
    pid_t pid() const { return child; }
    const std::string& display() const { return displayName; }
    std::string console() const;  // standard output so far
    std::string errors() const;   // standard error so far
    // Sends signal and waits for the game to end, up to seconds; its exit
    // status as the shell gives it (128 + a signal's number), or -1 if it
    // did not end.
    int stop(int signal, int seconds = replyDeadlineSeconds());
    // Waits for the game to end by itself, up to seconds; -1 if it did not.
    int waitForExit(int seconds = replyDeadlineSeconds());
    // The X server goes away, as at the end of a session.
    void stopDisplay();
    // Closes the test's end of the control: the game ends as when its window
    // is closed.
    void closeControl();
    const std::string& dataHome() const { return gardens; }
    std::string gardenFolder() const { return gardens + "/vizidev/gardens"; }

    std::string problem;

  private:
    bool startDisplay();
    std::string readReply(const std::string& line);

    pid_t child = -1;
    pid_t xvfb = -1;
    int channel = -1;
    int status = -1;
    std::string displayName;
    std::string folder;   // the case's
    std::string gardens;  // its XDG_DATA_HOME
    std::string received;
};
