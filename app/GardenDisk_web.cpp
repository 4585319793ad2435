// PLATFORM: a web browser, through Emscripten's file system.
// LIMITATIONS: the gardens live in the browser's IndexedDB for the page's
//   origin, mounted at /gardens with Emscripten's IDBFS and read into memory
//   when the page starts, and again when c is pressed. A save is written in
//   memory at once, through a temporary file and a rename as on the desktop
//   (app/FileWriter_web.cpp), and then stored in IndexedDB alone, in one
//   transaction of its own, which the browser commits in the background: a
//   tab killed before that keeps the save before. A store begun as the page
//   unloads never commits, so the save made then (pagehide) is also written
//   to local storage, which is written at once, and put back in the folder at
//   the next visit; local storage holds about 5 MB, a garden of some 100,000
//   stems. Each save stores its own file only, so two tabs never remove each
//   other's gardens; each tab holds the files it saves with a Web Lock, and a
//   garden whose file another tab holds (or, new, has made meanwhile) goes on
//   under a new name rather than save over it. The first save asks the
//   browser to keep the page's storage (persistent storage), so that it is
//   not cleared when space runs short; a browser that refuses, or cannot
//   promise it, is noted for the title page to say once. There is no fsync to
//   call. A failed store (the browser's quota) is said on the console, like a
//   failed write on the desktop.
// DEPENDENCIES: Emscripten's IDBFS (-lidbfs.js), through app/GardenDisk_web.js.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/FileWriter.h"
#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "plant/Plant.h"

// The browser's side, in app/GardenDisk_web.js.
extern "C" {
void webGardensMount();
void webGardensReadAgain();
void webGardensClaim(const char* path, int number);
void webGardensStore(const char* path, int number);
}

namespace {

constexpr const char* kFolder = "/gardens";
void (*gReady)(const std::string& folder) = nullptr;
void (*gRefreshed)() = nullptr;
// Every path handed to the browser's side, so that it can name one back by number.
std::vector<std::string> gPaths;

int pathNumber(const std::string& path) {
    for (std::size_t i = 0; i < gPaths.size(); ++i) {
        if (gPaths[i] == path) {
            return static_cast<int>(i);
        }
    }
    gPaths.push_back(path);
    return static_cast<int>(gPaths.size() - 1);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vizidevGardensRefreshed();

// Another tab holds the file: the garden being played, if it is that one,
// goes on under a new name.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevFileTaken(int number) {
    if (number >= 0 && static_cast<std::size_t>(number) < gPaths.size()) {
        Garden::instance().fileTaken(gPaths[number], gPlant);
    }
}

// The page is being unloaded: the garden is saved (and kept for the next
// visit) if it was played.
extern "C" EMSCRIPTEN_KEEPALIVE void vizidevGardenLeaving() {
    Garden::instance().saveIfPlayed(gPlant);
}

extern "C" EMSCRIPTEN_KEEPALIVE void vizidevGardensRead() {
    gReady(kFolder);
    vizidevGardensRefreshed();  // c pressed while the folder was read acts now
}

extern "C" EMSCRIPTEN_KEEPALIVE void vizidevGardensRefreshed() {
    void (*done)() = gRefreshed;
    gRefreshed = nullptr;
    if (done != nullptr) {
        done();
    }
}

void refreshGardenFolder(void (*done)()) {
    gRefreshed = done;
    webGardensReadAgain();
}

void claimGardenFile(const std::string& path) {
    webGardensClaim(path.c_str(), pathNumber(path));
}

void openGardenFolder(void (*ready)(const std::string& folder)) {
    gReady = ready;
    webGardensMount();
}

bool gardenWritesOnAThread() {
    return false;  // a write only reaches memory; IndexedDB is written in the background
}

std::string gardenFolder() {
    return kFolder;
}

FileWrite writeGardenFile(const std::string& folder, const std::string& name,
                          const std::vector<uint8_t>& bytes, bool replace, std::string& error) {
    const FileWrite result = writeFileAtomically(folder, name, bytes, replace, error);
    if (result == FileWrite::Written) {
        const std::string path = folder + "/" + name;
        webGardensStore(path.c_str(), pathNumber(path));
    }
    return result;
}
