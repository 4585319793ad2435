// The player's home folder on the desktop, where the gardens and the photos
// are kept below (app/HomeFolder_desktop.cpp; the browser has none).
#pragma once

#include <string>

// $HOME, or the password database's entry when HOME is unset or empty; ""
// when neither names one.
std::string homeFolder();

// An XDG base folder: $variable when it is an absolute path, else the home
// folder with underHome after it ("/.local/share"); "" when neither names
// one. Without trailing slashes.
std::string xdgFolder(const char* variable, const char* underHome);

// "/a/b//" becomes "/a/b"; "/" stays.
void trimTrailingSlashes(std::string& path);
