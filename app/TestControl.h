// A test drives the real game through commands, a line each, and reads one
// line back for each: it steps the game's clock frame by frame, sends input
// as the platform hands it over, and reads the game's state
// (app/GameState.h). Only a game started for a test listens: the desktop's
// --test-control=FD (app/TestControl_desktop.cpp), the page opened with
// ?test (app/TestControl_web.cpp). From then on the clock is stepped, and
// the game runs no frame of its own: what a case sees is what its steps
// made, however slow the machine.
//
//   step FRAMES MS        FRAMES frames of MS ms each (MS >= 0); replies
//                         with the state after the last
//   state                 the state
//   mouse BUTTON STATE X Y   as GLUT's mouse callback: BUTTON 0 left,
//                         1 middle, 2 right; STATE 0 down, 1 up; X, Y
//                         window pixels (origin top-left, y down)
//   motion X Y            the pointer moved with a button held
//   passive X Y           the pointer moved with none held
//   key CODE, keyup CODE  a character's press and release, as GLUT's
//                         keyboard callbacks (13 Enter, 26 Ctrl+Z, 127 Delete)
//   special CODE, specialup CODE   a special key's (GLUT_KEY_UP is 101)
//   pointer ID KIND TYPE BUTTON BUTTONS X Y [SCALE]   a Pointer Event
//                         (view/Gestures.h): KIND 0 mouse, 1 pen, 2 touch;
//                         TYPE 0 down, 1 move, 2 up, 3 cancel; timed by the
//                         game's clock
//   seed N                the plant's random numbers start again from N
//   settle                returns once every garden save and photo handed
//                         to a writer is written
//   wall                  the wall clock again: the game runs by itself
// and what the target adds (TestControl_desktop.cpp: shot).
// Replies: the state's JSON, "ok", or "error: " and what was wrong.
#pragma once

#include <string>

// From now on the clock is stepped, frames run only through step, each by
// runFrame (what the platform does for a frame of its own), and the plant's
// random numbers start from a seed of its own. Called before start-up, so that the
// first stem draws from that seed too.
void startTestControl(void (*runFrame)());

// What differs between targets (app/TestControl_desktop.cpp, _web.cpp).
// Starts the control, listening on channel: on the desktop a file
// descriptor's number, the --test-control option's, open both ways (a
// socket); in the browser, where the page calls vizidevTest, nothing.
// False, with a line on the console, when the channel cannot be used.
bool openTestChannel(const char* channel, void (*runFrame)());
// Between GLUT's events: runs the commands that came, each once every
// event before it is handled. Nothing without a channel.
void serveTestChannel();
bool testControlStarted();
// One command, as above; the reply, without a line break.
std::string runTestCommand(const std::string& line);
