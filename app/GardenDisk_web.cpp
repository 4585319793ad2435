// PLATFORM: a web browser, through Emscripten's file system.
// LIMITATIONS: the gardens live in the browser's IndexedDB for the page's
//   origin, mounted at /gardens with Emscripten's IDBFS and read into memory
//   when the page starts, and again when c is pressed. A save is written in
//   memory at once, through a temporary file and a rename as on the desktop,
//   and then stored in IndexedDB alone, in one transaction of its own, which
//   the browser commits in the background: a tab killed before that keeps
//   the save before. Each save stores its own file only, so two tabs never
//   remove each other's gardens; each tab holds the files it saves with a
//   Web Lock, and a garden whose file another tab holds (or, new, has made
//   meanwhile) goes on under a new name rather than save over it. The first
//   save asks the browser to keep the page's storage (persistent storage),
//   so that it is not cleared when space runs short. There is no fsync to
//   call. A failed store (the browser's quota) is said on the console, like
//   a failed write on the desktop.
// DEPENDENCIES: Emscripten's IDBFS (-lidbfs.js).
#include <emscripten.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/Garden.h"
#include "app/GardenDisk.h"
#include "plant/Plant.h"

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

// clang-format off
EM_JS(void, mountAndRead, (), {
    var gardens = Module['gardens'] = {
        mounted: false,
        refreshing: false,
        known: {},   // files read from IndexedDB: saving over them is no new name's clash
        held: {},    // files this tab holds: true, or the promise of the answer
        persistAsked: false,
    };
    gardens.noteKnown = function() {
        gardens.known = {};
        FS.readdir('/gardens').forEach(function(name) { gardens.known['/gardens/' + name] = true; });
    };
    // Another tab keeps the file: the garden goes on under a new name. The
    // file goes by the number the game gave its path (pathNumber).
    gardens.taken = function(number) { _vizidevFileTaken(number); };
    // Resolves true once this tab holds path, false when another one does.
    gardens.claim = function(path) {
        if (gardens.held[path]) return Promise.resolve(gardens.held[path]);
        if (!navigator.locks) return Promise.resolve(true);  // an old browser: one tab at a time
        var answer = new Promise(function(resolve) {
            navigator.locks.request('vizidev ' + path, {ifAvailable: true}, function(lock) {
                resolve(!!lock);
                // Held until the tab closes.
                return lock ? new Promise(function() {}) : undefined;
            });
        }).then(function(mine) {
            gardens.held[path] = mine;
            if (!mine) delete gardens.held[path];
            return mine;
        });
        gardens.held[path] = answer;
        return answer;
    };
    FS.mkdir('/gardens');
    FS.mount(IDBFS, {}, '/gardens');
    FS.syncfs(true, function(error) {
        if (error) {
            err('The gardens kept in this browser could not be read: ' + error);
        }
        gardens.noteKnown();
        gardens.mounted = true;
        _vizidevGardensRead();
    });
});

EM_JS(void, readAgain, (), {
    var gardens = Module['gardens'];
    if (!gardens || !gardens.mounted || gardens.refreshing) return;  // the read under way answers
    gardens.refreshing = true;
    FS.syncfs(true, function(error) {
        gardens.refreshing = false;
        if (error) {
            err('The gardens kept in this browser could not be read again: ' + error);
        }
        gardens.noteKnown();
        _vizidevGardensRefreshed();
    });
});

EM_JS(void, claimFile, (const char* pathText, int number), {
    var path = UTF8ToString(pathText);
    var gardens = Module['gardens'];
    gardens.claim(path).then(function(mine) {
        if (!mine) gardens.taken(number);
    });
});

// Stores one file of the folder in IndexedDB, leaving the others as they are,
// once this tab holds it.
EM_JS(void, storeFile, (const char* pathText, int number), {
    var path = UTF8ToString(pathText);
    var gardens = Module['gardens'];
    function failed(error) {
        var why = error && error.name == 'QuotaExceededError' ?
            "no space is left for it in the browser's storage (QuotaExceededError)" : String(error);
        out('\nCannot save the garden ' + path + ': ' + why + '; its last save stays as it was.');
    }
    if (!gardens.persistAsked && navigator.storage && navigator.storage.persist) {
        gardens.persistAsked = true;
        navigator.storage.persist().catch(function() {});
    }
    gardens.claim(path).then(function(mine) {
        if (!mine) {
            gardens.taken(number);
            return;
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
            var reported = false;
            function refused(event) {
                if (event) event.preventDefault();
                if (reported) return;
                reported = true;
                failed(transaction.error || 'IndexedDB refused it');
            }
            transaction.onerror = refused;
            // A store over the quota fails as the transaction commits.
            transaction.onabort = function() { refused(null); };
            transaction.oncomplete = function() { gardens.known[path] = true; };
            var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
            IDBFS.loadLocalEntry(path, function(error, entry) {
                if (error) {
                    failed(error);
                    return;
                }
                function put() {
                    IDBFS.storeRemoteEntry(store, path, entry, function(error) {
                        if (error) failed(error);
                    });
                }
                if (gardens.known[path]) {
                    put();
                    return;
                }
                // A new file: another tab, or one since closed, may have made
                // a garden of the same name after this tab read the folder.
                var probe = store.getKey(path);
                probe.onsuccess = function() {
                    if (probe.result !== undefined) {
                        gardens.taken(number);
                        return;
                    }
                    put();
                };
            });
        });
    });
});
// clang-format on

std::string failed(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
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
    readAgain();
}

void claimGardenFile(const std::string& path) {
    claimFile(path.c_str(), pathNumber(path));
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
    storeFile(path.c_str(), pathNumber(path));
    return GardenWrite::Written;
}
