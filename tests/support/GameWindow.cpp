/*
 * Finds the game's window over a separate X connection, then measures, resizes or closes it by X
 * requests. The connection opens on the first find and lasts until the destructor; the window id
 * that find stores is what the other methods work on, so find must succeed before resize,
 * offersDelete or close. X errors are recorded in one variable for the whole program, which
 * geometry and resize clear before their requests and read after them.
 */
#include "support/GameWindow.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace {

// A window gone under the case raises an X error: the call that met it
// fails its check, instead of Xlib's default handler ending the case.
int gXError = 0;
// Xlib ignores the returned value; the error reaches the callers only through gXError, which keeps
// the latest code until a caller clears it.
int recordXError(Display*, XErrorEvent* event) {
    gXError = event->error_code;
    return 0;
}

// Empty when the window has no name. Xlib allocates the name, so it is copied before it is freed.
std::string titleOf(Display* display, Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace

GameWindow::~GameWindow() {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

bool GameWindow::find(const std::string& name, const std::string& title) {
    // A later find reuses the open connection, whatever name it is given.
    if (display == nullptr) {
        display = XOpenDisplay(name.c_str());
    }
    if (display == nullptr) {
        problem = "cannot connect to the display " + name;
        return false;
    }
    XSetErrorHandler(recordXError);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Forgets the window of an earlier find, so a failed search cannot leave an old id behind.
    window = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        // Only direct children of the root are looked at, and the first match ends the search.
        for (unsigned i = 0; i < count && window == 0; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && titleOf(display, children[i]) == title) {
                window = children[i];
            }
        }
        XFree(children);
    }
    if (window == 0) {
        problem = "no window on the screen is titled \"" + title + "\"";
        return false;
    }
    return true;
}

// A width and height of zero tell the caller that the window is gone or was never found.
GameWindow::Geometry GameWindow::geometry() {
    Geometry g;
    XWindowAttributes attributes;
    Window child = 0;
    gXError = 0;
    if (window != 0 && XGetWindowAttributes(display, window, &attributes) &&
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &g.x, &g.y,
                              &child) &&
        gXError == 0) {
        g.width = attributes.width;
        g.height = attributes.height;
    }
    return g;
}

GameWindow::Geometry GameWindow::resize(int width, int height) {
    Geometry reported;
    gXError = 0;
    // The server reports a resize only to clients that have asked for it, so this must come before
    // the request. Without a report the returned geometry stays all zeros.
    XSelectInput(display, window, StructureNotifyMask);
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
    if (gXError != 0) {
        return reported;
    }
    // The server sends the event with its handling of the request, which
    // the XSync above waited for: it is in the queue now.
    XEvent event;
    if (XCheckTypedWindowEvent(display, window, ConfigureNotify, &event)) {
        reported.x = event.xconfigure.x;
        reported.y = event.xconfigure.y;
        reported.width = event.xconfigure.width;
        reported.height = event.xconfigure.height;
    }
    XSelectInput(display, window, NoEventMask);
    XSync(display, False);
    return reported;
}

bool GameWindow::offersDelete() {
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* offered = nullptr;
    int count = 0;
    bool takesPart = false;
    if (XGetWMProtocols(display, window, &offered, &count)) {
        takesPart = std::find(offered, offered + count, deleteWindow) != offered + count;
        XFree(offered);
    }
    return takesPart;
}

// With an empty event mask the server delivers the message to the client that created the window.
// The game then decides how to end; the window is not destroyed from here.
void GameWindow::close() {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}
