// PLATFORM: a web browser, through Emscripten's file system.
// LIMITATIONS: the gardens live in the browser's IndexedDB for the page's
//   origin, mounted at /gardens with Emscripten's IDBFS and read into memory
//   when the page starts. A save is written in memory at once, through a
//   temporary file and a rename as on the desktop, and then stored in
//   IndexedDB alone, in one transaction of its own, which the browser commits
//   in the background: a tab killed before that keeps the save before. Each
//   save stores its own file only, so two tabs never remove each other's
//   gardens; there is no fsync to call. A failed store (the browser's quota)
//   is said on the console, like a failed write on the desktop.
// DEPENDENCIES: Emscripten's IDBFS (-lidbfs.js).
#include <emscripten.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/GardenDisk.h"

namespace {

constexpr const char* kFolder = "/gardens";
void (*gReady)(const std::string& folder) = nullptr;

// clang-format off
EM_JS(void, mountAndRead, (), {
    FS.mkdir('/gardens');
    FS.mount(IDBFS, {}, '/gardens');
    FS.syncfs(true, function(error) {
        if (error) {
            err('The gardens kept in this browser could not be read: ' + error);
        }
        _vizidevGardensRead();
    });
});

// Stores one file of the folder in IndexedDB, leaving the others as they are.
EM_JS(void, storeFile, (const char* pathText), {
    var path = UTF8ToString(pathText);
    function failed(error) {
        out('\nCannot save the garden ' + path + ': ' + error + '; its last save stays as it was.');
    }
    IDBFS.getDB('/gardens', function(error, db) {
        if (error) {
            failed(error);
            return;
        }
        var transaction;
        try {
            transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) {
            failed(e);
            return;
        }
        transaction.onerror = function(event) {
            event.preventDefault();
            failed(transaction.error || 'IndexedDB refused it');
        };
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        IDBFS.loadLocalEntry(path, function(error, entry) {
            if (error) {
                failed(error);
                return;
            }
            IDBFS.storeRemoteEntry(store, path, entry, function(error) {
                if (error) failed(error);
            });
        });
    });
});
// clang-format on

std::string failed(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void vizidevGardensRead() {
    gReady(kFolder);
}

void openGardenFolder(void (*ready)(const std::string& folder)) {
    gReady = ready;
    mountAndRead();
}

bool gardenWritesOnAThread() {
    return false;  // a write only reaches memory; IndexedDB is written in the background
}

std::string gardenFolder() {
    return kFolder;
}

GardenWrite writeGardenFile(const std::string& folder, const std::string& name,
                            const std::vector<uint8_t>& bytes, bool replace, std::string& error) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (!replace && stat(path.c_str(), &info) == 0) {
        return GardenWrite::NameTaken;
    }
    const std::string temp = folder + "/." + name + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        error = failed("making a temporary file", errno);
        return GardenWrite::Failed;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        error = failed("writing", written ? errno : writeError);
        unlink(temp.c_str());
        return GardenWrite::Failed;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = failed("renaming", errno);
        unlink(temp.c_str());
        return GardenWrite::Failed;
    }
    storeFile(path.c_str());
    return GardenWrite::Written;
}
