// A line for the player about something the game could not do, where each
// target shows such lines: the console on the desktop; in the browser the
// page's notice line over the play area, and its console.
#pragma once

// line: one sentence, without a line break.
void tellPlayer(const char* line);
