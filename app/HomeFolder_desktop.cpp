/*
 * Looks folders up in the environment first, with the password database behind HOME; an empty
 * string passes up when nothing is found.
 */
#include "app/HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    // The C library owns the entry and may overwrite it later; returning copies its text.
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

std::string xdgFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    std::string folder;
    if (value != nullptr && value[0] == '/') {
        folder = value;
    } else {
        const std::string home = homeFolder();
        if (home.empty()) {
            return "";
        }
        folder = home + underHome;
    }
    trimTrailingSlashes(folder);
    return folder;
}

void trimTrailingSlashes(std::string& path) {
    // Stopping at one character keeps the root: "//" becomes "/", not "".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
}
