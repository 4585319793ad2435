/*
 * Runs the game as a child process on an Xvfb display of its own and drives it over a socket pair,
 * one line of text out and one line back. start() prepares the case's folder, brings up the
 * display if none is running, builds the environment, forks, and waits for the first reply, so it
 * comes before the other calls. Input, state and pictures then go through command(), which reports
 * errors to the test, and readReply(), which keeps bytes past a line's end in received for the
 * next call. The destructor ends the game before its display and keeps the folder only when the
 * case has failed.
 */
#include "support/GameProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so console() and errors() work before there
// is any output.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Steps back over count line breaks and returns the text from the last one found, so the result
// starts on a fresh line when appended to a message. A final line break counts too: two from
// "a\nb\nc\n" stops at index 5, then 3, and gives "\nc\n". Text with too few breaks comes back
// whole.
std::string lastLines(const std::string& text, int count) {
    std::size_t at = text.size();
    for (int i = 0; i < count && at > 0; ++i) {
        at = text.rfind('\n', at - 1);
        if (at == std::string::npos) {
            return text;
        }
    }
    return text.substr(at);
}

// The exit status as a shell gives it.
int shellStatus(int waited) {
    if (WIFEXITED(waited)) {
        return WEXITSTATUS(waited);
    }
    if (WIFSIGNALED(waited)) {
        // SIGKILL, signal 9, gives 137, and SIGTERM, 15, gives 143.
        return 128 + WTERMSIG(waited);
    }
    return -1;
}

// Waits for pid to end, up to seconds; its shell status, or -1.
int waitFor(pid_t pid, int seconds) {
    // A pidfd becomes readable when its process ends, so poll sleeps until then or until the time
    // is up.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle >= 0) {
        pollfd ended{handle, POLLIN, 0};
        const int ready = poll(&ended, 1, seconds * 1000);
        close(handle);
        int waited = 0;
        // After poll has seen the end this does not block, and it reaps the child. On a time-out
        // the child is left running and unreaped, so it can be waited for again.
        if (ready == 1 && waitpid(pid, &waited, 0) == pid) {
            return shellStatus(waited);
        }
        return -1;
    }
    // A kernel without pidfd_open: the end is asked for again and again.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int waited = 0;
        const pid_t done = waitpid(pid, &waited, WNOHANG);
        if (done == pid) {
            return shellStatus(waited);
        }
        // waitpid gives 0 while the child runs. Below 0 there is no such child to wait for, so
        // more asking would not help.
        if (done < 0 || std::chrono::steady_clock::now() > end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string caseName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                       : std::string("outside-a-case");
    // Parameterised cases have slashes in their names, which would nest folders:
    // "Sizes/Garden.Opens/0" becomes "Sizes-Garden.Opens-0".
    for (char& c : name) {
        if (c == '/') {
            c = '-';
        }
    }
    return name;
}

}  // namespace

int replyDeadlineSeconds() {
    const char* given = std::getenv("VIZIDEV_TEST_DEADLINE");
    const int seconds = given != nullptr ? std::atoi(given) : 0;
    // atoi gives 0 for text that is no number, so an unset, unreadable, zero or negative value
    // falls back to 120.
    return seconds > 0 ? seconds : 120;
}

// Takes a binary PPM with 8 bits a channel and no comment lines in its header. The size is set
// before the checks, so width and height mean something only when this returns true.
bool Picture::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one whitespace byte ends the header. Skipping more would eat first pixels whose
    // bytes happen to be 10 or 32.
    in.get();
    if (!in || magic != "P6" || width <= 0 || height <= 0 || maximum != 255) {
        return false;
    }
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    // A file shorter than its header promises leaves the stream failed, and so gives false.
    return static_cast<bool>(in);
}

std::string GameProcess::caseFolder() {
    static std::string made;
    const char* base = std::getenv("VIZIDEV_CASE_DIR");
    const std::string folder =
        (base != nullptr && *base ? std::string(base)
                                  : fs::temp_directory_path().string() + "/vizidev-cases") +
        "/" + caseName();
    // Cleared only on the first call in a case: a second GameProcess in the same case finds the
    // gardens the first one left while both exist.
    if (made != folder) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
        made = folder;
    }
    return folder;
}

std::string GameProcess::program() {
    return VIZIDEV_GAME_PROGRAM;
}

std::string GameProcess::sourceDir() {
    return VIZIDEV_SOURCE_DIR;
}

GameProcess::~GameProcess() {
    if (channel >= 0) {
        close(channel);
    }
    if (child > 0) {
        kill(child, SIGKILL);
        waitFor(child, replyDeadlineSeconds());
    }
    if (xvfb > 0) {
        // SIGTERM rather than SIGKILL lets Xvfb remove its lock file and socket.
        kill(xvfb, SIGTERM);
        waitFor(xvfb, 10);
    }
    if (!folder.empty()) {
        if (::testing::Test::HasFailure()) {
            std::printf("The case's gardens, pictures and console output are in %s\n",
                        folder.c_str());
        } else {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }
}

// With -displayfd Xvfb picks a free display number itself and writes it to the pipe, so tests
// running side by side do not collide. On failure the reason is in problem.
bool GameProcess::startDisplay() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        problem = "no pipe for Xvfb";
        return false;
    }
    const std::string log = folder + "/xvfb.log";
    xvfb = fork();
    if (xvfb == 0) {
        close(pipeFds[0]);
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, 1);
        dup2(output, 2);
        // Its own process group, so a signal to the test's group leaves it be.
        setpgid(0, 0);
        // The pipe was made without close-on-exec, so its write end stays open in Xvfb under this
        // same number.
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // _exit, not exit: the forked copy must not run the test program's exit handlers or flush
        // its buffered output a second time.
        _exit(127);
    }
    // With the parent's copy closed, an Xvfb that dies early shows as end of file at once instead
    // of using up the 20 s.
    close(pipeFds[1]);
    // The number, then a line break in a write of its own: Xvfb ends when it
    // cannot write the line break, so the pipe stays open until it comes.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd ready{pipeFds[0], POLLIN, 0};
        char bytes[32];
        // Stays 0 when the time is up, which ends the loop just as an end of file does.
        ssize_t got = 0;
        if (left.count() > 0 && poll(&ready, 1, static_cast<int>(left.count())) == 1) {
            got = read(pipeFds[0], bytes, sizeof bytes);
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        number.append(bytes, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    if (number.find('\n') == std::string::npos) {
        problem = "Xvfb did not start within 20 s (" + log + ")";
        return false;
    }
    // atoi drops the line break: "99\n" becomes ":99".
    displayName = ":" + std::to_string(std::atoi(number.c_str()));
    // Checked here, so that a display that is not there is not blamed on the game.
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        problem = "Xvfb's display " + displayName + " takes no connection (" + log + ")";
        return false;
    }
    XCloseDisplay(display);
    return true;
}

// May be called again once the earlier game has ended, and then reuses the running display. With
// control it returns true only after the game has answered; without, as soon as the fork has
// worked.
bool GameProcess::start(const Options& options) {
    if (child > 0) {
        problem = "the game is still running";
        return false;
    }
    if (channel >= 0) {
        close(channel);
        channel = -1;
    }
    // Bytes left from an earlier game would be taken for the new one's first reply.
    received.clear();
    status = -1;
    folder = caseFolder();
    gardens = folder + "/data";
    // Also makes the case's folder again if an earlier object's destructor removed it, which
    // caseFolder() would not do within the same case.
    fs::create_directories(folder + "/config");
    fs::create_directories(folder + "/pictures");
    std::ofstream(folder + "/config/user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << folder << "/pictures\"\n";
    if (xvfb <= 0 && !startDisplay()) {
        return false;
    }

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    // Replaces a variable, or removes it when nothing follows the '='. The name is compared with
    // its '=', so "DISPLAY=" leaves a longer name alone. An assignment must contain an '='.
    const auto setVariable = [&environment](const std::string& assignment) {
        const std::string name = assignment.substr(0, assignment.find('=') + 1);
        for (auto it = environment.begin(); it != environment.end();) {
            it = it->compare(0, name.size(), name) == 0 ? environment.erase(it) : it + 1;
        }
        if (assignment.size() > name.size()) {
            environment.push_back(assignment);
        }
    };
    setVariable("DISPLAY=" + displayName);
    setVariable("XDG_DATA_HOME=" + gardens);
    setVariable("XDG_CONFIG_HOME=" + folder + "/config");
    setVariable("SDL_AUDIODRIVER=dummy");
    // Applied last, so a case can override or remove the settings above.
    for (const std::string& assignment : options.environment) {
        setVariable(assignment);
    }

    int sockets[2] = {-1, -1};
    // Close-on-exec keeps the test's end out of the game. If the game held a copy, it would never
    // see the control close.
    if (options.control && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        problem = "no socket for the control";
        return false;
    }
    std::vector<std::string> arguments = options.wrapper;
    arguments.push_back(program());
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    if (options.control) {
        arguments.push_back("--test-control=3");
    }
    const std::string workIn = options.folder.empty() ? sourceDir() : options.folder;
    const std::string out = folder + "/stdout";
    const std::string err = folder + "/stderr";

    child = fork();
    if (child == 0) {
        if (options.control) {
            dup2(sockets[1], 3);  // dup2 clears close-on-exec on the copy
        }
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (chdir(workIn.c_str()) != 0) {
            // 126 for a folder that cannot be entered and 127 for a program that cannot be run, as
            // shells use them, so waitForExit() can tell the two apart.
            _exit(126);
        }
        std::vector<char*> argv;
        for (std::string& a : arguments) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : environment) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        // execve does not search PATH, so a wrapper's first word must be a path. A relative one is
        // resolved from workIn, since chdir came first.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (!options.control) {
        return child > 0;
    }
    // Once only the game holds this end, its exit makes read return 0, which readReply() reports.
    close(sockets[1]);
    channel = sockets[0];
    if (child < 0) {
        problem = "cannot start the game";
        return false;
    }
    // The game answers once it has started up and entered its main loop.
    const std::string seeded = readReply("seed " + std::to_string(options.seed));
    // Asked through readReply(), not command(), so a failed start is reported by the return value
    // and problem without failing the case here.
    if (seeded != "ok") {
        problem = "the game did not start on the display " + displayName + ": " + seeded +
                  lastLines(console() + errors(), 20);
        return false;
    }
    return true;
}

// Replies are matched to lines by order alone, so nothing else may read from channel. If "ok\nst"
// arrives, "ok" is returned and "st" waits in received.
std::string GameProcess::readReply(const std::string& line) {
    const std::string sent = line + "\n";
    if (channel < 0 ||
        write(channel, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size())) {
        return "error: the game's control is closed";
    }
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::seconds(replyDeadlineSeconds());
    for (;;) {
        const std::size_t lineEnd = received.find('\n');
        if (lineEnd != std::string::npos) {
            std::string reply = received.substr(0, lineEnd);
            received.erase(0, lineEnd + 1);
            return reply;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd readable{channel, POLLIN, 0};
        // The time left is worked out anew each round, so a reply that trickles in does not extend
        // the deadline.
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) == 0) {
            return "error: no reply to \"" + line + "\" within " +
                   std::to_string(replyDeadlineSeconds()) + " s";
        }
        char bytes[65536];
        const ssize_t n = read(channel, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return "error: the game ended before it replied to \"" + line + "\"";
        }
        received.append(bytes, static_cast<std::size_t>(n));
    }
}

// A failure is recorded but does not stop the case, and the caller still gets the error text as
// the reply.
std::string GameProcess::command(const std::string& line) {
    const std::string reply = readReply(line);
    if (reply.compare(0, 6, "error:") == 0) {
        ADD_FAILURE() << reply << "\nThe game's last lines:" << lastLines(console(), 10)
                      << lastLines(errors(), 10);
    }
    return reply;
}

Json GameProcess::state() {
    return Json::parse(command("state"));
}

Json GameProcess::step(int frames, int ms) {
    return Json::parse(command("step " + std::to_string(frames) + " " + std::to_string(ms)));
}

void GameProcess::move(int x, int y) {
    command("passive " + std::to_string(x) + " " + std::to_string(y));
}

// The second number is 0 for a button going down; release() sends 1.
void GameProcess::press(int button, int x, int y) {
    command("mouse " + std::to_string(button) + " 0 " + std::to_string(x) + " " +
            std::to_string(y));
}

void GameProcess::release(int button, int x, int y) {
    command("mouse " + std::to_string(button) + " 1 " + std::to_string(x) + " " +
            std::to_string(y));
}

void GameProcess::drag(int x, int y) {
    command("motion " + std::to_string(x) + " " + std::to_string(y));
}

// Moves first, so the press comes with the pointer already there. It asks for no step;
// startPlaying() does that after each click.
void GameProcess::click(int x, int y, int button) {
    move(x, y);
    press(button, x, y);
    release(button, x, y);
}

void GameProcess::key(int code) {
    command("key " + std::to_string(code));
    command("keyup " + std::to_string(code));
}

void GameProcess::special(int code) {
    command("special " + std::to_string(code));
    command("specialup " + std::to_string(code));
}

// The step between the clicks lets the game act on the first before the second arrives. Returns
// the last step's reply.
Json GameProcess::startPlaying() {
    step(1);
    click(400, 400);
    step(1);
    click(400, 400);
    return step(1);
}

Picture GameProcess::shot(const std::string& name) {
    const std::string path = folder + "/" + name + ".ppm";
    Picture picture;
    // An "error:" reply has already failed the case in command(), so the file is not tried then
    // and the picture comes back unread.
    if (command("shot " + path) == "ok" && !picture.read(path)) {
        ADD_FAILURE() << "the game's shot " << path << " cannot be read";
    }
    return picture;
}

void GameProcess::settle() {
    command("settle");
}

std::string GameProcess::console() const {
    return readWhole(folder + "/stdout");
}

std::string GameProcess::errors() const {
    return readWhole(folder + "/stderr");
}

// With no game running it sends nothing and returns the last known status.
int GameProcess::stop(int signal, int seconds) {
    if (child <= 0) {
        return status;
    }
    kill(child, signal);
    return waitForExit(seconds);
}

int GameProcess::waitForExit(int seconds) {
    if (child > 0) {
        status = waitFor(child, seconds);
        if (status >= 0) {
            // Forgotten once reaped, because the system may give the number to another process
            // that a later kill would hit. After a time-out it is kept, so the wait can be
            // repeated or the destructor can end the game.
            child = -1;
        }
    }
    return status;
}

void GameProcess::stopDisplay() {
    if (xvfb > 0) {
        kill(xvfb, SIGKILL);
        waitFor(xvfb, 10);
        // Lets the next start() bring up a new display.
        xvfb = -1;
    }
}

void GameProcess::closeControl() {
    if (channel >= 0) {
        close(channel);
        // Keeps the destructor from closing a descriptor number that may since belong to something
        // else; later commands get the "control is closed" error.
        channel = -1;
    }
}
