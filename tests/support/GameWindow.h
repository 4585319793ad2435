// The game's window as the X server has it, seen from a connection of the
// case's own to the case's display (support/GameProcess.h): found by its
// title, measured, asked for another size, and closed as a window manager
// closes it. Every request is synchronous, so by the time a call returns the
// server has handled it and the game's next command comes after the events
// it made (app/TestControl_desktop.cpp).
#pragma once

#include <X11/Xlib.h>

#include <string>

class GameWindow {
  public:
    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Connects to display and looks for a mapped top-level window with
    // exactly this title; false, with problem, when there is none.
    bool find(const std::string& display, const std::string& title);
    Window id() const { return window; }

    // Where the window is on the screen, and its size, as the server says now.
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometry();
    // Asks the server for another size; returns the size the server then
    // reports for the window (its ConfigureNotify), before the game could
    // have answered it.
    Geometry resize(int width, int height);
    // Whether the window takes part in WM_DELETE_WINDOW, as a window manager
    // asks of a window before it offers to close it.
    bool offersDelete();
    // Sends WM_DELETE_WINDOW, as a window manager does when the player
    // closes the window.
    void close();

    std::string problem;

  private:
    Display* display = nullptr;
    Window window = 0;
};
