// The player's home folder on the desktop, where the gardens and the photos
// are kept below (app/HomeFolder_desktop.cpp; the browser has none).
#pragma once

#include <string>

// $HOME, or the password database's entry when HOME is unset or empty; ""
// when neither names one.
std::string homeFolder();
