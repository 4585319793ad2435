// The desktop's end of the test control (app/TestControl.h): the commands
// come down the file descriptor given with --test-control=FD, a socket that
// the test holds the other end of, and each reply goes back up it. Adds one
// command:
//   shot FILE   the screen shown, drawn again as the last frame left it,
//               read from the back buffer and written to FILE as a binary
//               PPM (P6), rows from the top
//
// PLATFORM: a Linux desktop with an X display, through freeglut.
// LIMITATIONS: one test at a time. When the test closes its end, the game
//   ends as when its window is closed, saving the garden.
// DEPENDENCIES: poll(2); GLUT's connection to the X display (through GLX),
//   so that X's events that came before a command are handled before it.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/GameClock.h"
#include "app/QuitSignals.h"
#include "app/TestControl.h"
#include "view/Camera.h"

namespace {

int gChannel = -1;
std::string gReceived;  // bytes read and not yet a whole line

bool writeAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::string shot(const std::string& path) {
    const int width = Camera::instance().windowWidth;
    const int height = Camera::instance().windowHeight;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    Game::drawScreen();
    glPopMatrix();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return "error: cannot write " + path;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    bool written = true;
    for (int y = height - 1; y >= 0; --y) {
        written = written && std::fwrite(pixels.data() + y * row, 1, row, file) == row;
    }
    written = std::fclose(file) == 0 && written;
    return written ? "ok" : "error: cannot write " + path;
}

std::string run(const std::string& line) {
    if (line.compare(0, 5, "shot ") == 0 && line.size() > 5) {
        return shot(line.substr(5));
    }
    return runTestCommand(line);
}

// The test is gone: nothing will step the game again.
void endGame() {
    Game::instance().end();
    std::exit(0);
}

}  // namespace

bool openTestChannel(const char* channel, void (*runFrame)()) {
    char* end = nullptr;
    const long fd = std::strtol(channel, &end, 10);
    if (end == channel || *end != '\0' || fd < 0 || fd > 1024 ||
        fcntl(static_cast<int>(fd), F_GETFD) < 0) {
        std::fprintf(stderr, "vizidev: --test-control takes an open file descriptor, not %s\n",
                     channel);
        return false;
    }
    gChannel = static_cast<int>(fd);
    fcntl(gChannel, F_SETFD, FD_CLOEXEC);
    startTestControl(runFrame);
    return true;
}

void serveTestChannel() {
    if (gChannel < 0) {
        return;
    }
    Display* display = glXGetCurrentDisplay();
    // Events already read from the server go to GLUT first.
    if (display != nullptr && XPending(display) > 0) {
        return;
    }
    // A quit signal ends the wait, and the next idle call acts on it: by
    // EINTR when this thread took it during the wait, by the waker when it
    // came before the wait or to another thread.
    pollfd watched[3] = {{gChannel, POLLIN, 0}, {-1, POLLIN, 0}, {quitSignalWaker(), POLLIN, 0}};
    if (display != nullptr) {
        watched[1].fd = ConnectionNumber(display);
    }
    // Under a stepped clock nothing happens until the test, the display or
    // a signal asks: the game waits for them. On the wall clock it runs on,
    // so it only looks.
    if (pendingQuitSignal() != 0 || poll(watched, 3, clockStepped() ? -1 : 0) <= 0 ||
        watched[2].revents != 0 || watched[0].revents == 0) {
        return;
    }
    // Whatever the test did to the display before this command (xdotool's
    // input) reaches GLUT before the command does.
    if (display != nullptr) {
        XSync(display, False);
        if (XPending(display) > 0) {
            return;
        }
    }
    char bytes[4096];
    const ssize_t n = read(gChannel, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (n <= 0) {
        endGame();
    }
    gReceived.append(bytes, static_cast<std::size_t>(n));
    std::size_t lineEnd;
    while ((lineEnd = gReceived.find('\n')) != std::string::npos) {
        const std::string line = gReceived.substr(0, lineEnd);
        gReceived.erase(0, lineEnd + 1);
        if (!writeAll(gChannel, run(line) + "\n")) {
            endGame();
        }
    }
}
