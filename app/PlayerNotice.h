// A line for the player about something the game could not do, where each
// target shows such lines: the console on the desktop; in the browser the
// page's notice line over the play area, and its console. The line stands
// until the screen it was told on goes, as the page's notice line does.
#pragma once

// line: one sentence, without a line break.
void tellPlayer(const char* line);
// The line told on the screen shown now, or "" when there is none.
const char* playerNotice();

// Where the target shows the line (app/PlayerNotice_desktop.cpp, _web.cpp).
void showPlayerLine(const char* line);
