// PLATFORM: desktop (Linux, POSIX files).
// LIMITATIONS: none; the writing's own are app/FileWriter_desktop.cpp's.
// DEPENDENCIES: the XDG base directory variables.
#include "app/FileWriter.h"
#include "app/GardenDisk.h"
#include "app/HomeFolder.h"

void openGardenFolder(void (*ready)(const std::string& folder)) {
    ready(gardenFolder());
}

bool gardenWritesOnAThread() {
    return true;
}

std::string gardenFolder() {
    const std::string base = xdgFolder("XDG_DATA_HOME", "/.local/share");
    return base.empty() ? "" : base + "/vizidev/gardens";
}

FileWrite writeGardenFile(const std::string& folder, const std::string& name,
                          const std::vector<uint8_t>& bytes, bool replace, std::string& error) {
    return writeFileAtomically(folder, name, bytes, replace, error);
}

void refreshGardenFolder(void (*done)()) {
    done();
}

void claimGardenFile(const std::string&) {}
