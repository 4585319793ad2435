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
// DEPENDENCIES: Emscripten's IDBFS (-lidbfs.js).
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/FileWriter.h"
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
        leaving: false,  // the page is being unloaded: a save is kept for the next visit too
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

    // A store begun as the page unloads never commits, in any browser; local
    // storage is written at once. So the save made then is also kept there,
    // as "STAMP BYTES" with a byte a character, and put back in the gardens
    // folder at the next visit. It is dropped once a save of the same garden
    // as new or newer is in IndexedDB. A garden too large for local storage
    // (about 5 million bytes, some 100,000 stems) keeps its last save before.
    gardens.keptPrefix = 'vizidev-unsaved ';
    gardens.keepForNextVisit = function(path, stamp) {
        try {
            var bytes = FS.readFile(path);
            var parts = [];
            for (var i = 0; i < bytes.length; i += 0x8000) {
                parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
            }
            localStorage.setItem(gardens.keptPrefix + path, stamp + ' ' + parts.join(String()));
        } catch (e) {
            // Too large, or storage turned off: the last save stays.
        }
    };
    gardens.forget = function(path, stamp) {
        try {
            var kept = localStorage.getItem(gardens.keptPrefix + path);
            if (kept !== null && Number(kept.slice(0, kept.indexOf(' '))) <= stamp) {
                localStorage.removeItem(gardens.keptPrefix + path);
            }
        } catch (e) {}
    };
    // A whole garden file: its size and checksum hold.
    gardens.isWhole = function(bytes) {
        if (bytes.length < 20) return false;
        var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
        var stems = view.getUint32(12, true);
        var sum = CRC32.buf(bytes.subarray(20), CRC32.buf(bytes.subarray(0, 16))) >>> 0;
        return bytes.length == 20 + 48 * stems && sum == view.getUint32(16, true);
    };
    // Puts the saves kept on leaving back in the folder, and stores each in
    // IndexedDB unless another tab plays that garden now: its own saves are
    // newer.
    gardens.putBackKept = function() {
        var keys = [];
        try {
            for (var i = 0; i < localStorage.length; ++i) {
                var key = localStorage.key(i);
                if (key.indexOf(gardens.keptPrefix) == 0) keys.push(key);
            }
        } catch (e) {
            return;
        }
        keys.forEach(function(key) {
            var path = key.slice(gardens.keptPrefix.length);
            var name = path.slice('/gardens/'.length);
            var kept = localStorage.getItem(key) || ' ';
            var space = kept.indexOf(' ');
            var stamp = Number(kept.slice(0, space));
            var bytes = new Uint8Array(Math.max(0, kept.length - space - 1));
            for (var j = 0; j < bytes.length; ++j) bytes[j] = kept.charCodeAt(space + 1 + j);
            var inFolder = path.indexOf('/gardens/') == 0 && name.indexOf('/') < 0 &&
                name.length > 7 && name.slice(-7) == '.garden';
            if (!inFolder || space <= 0 || !gardens.isWhole(bytes)) {
                err('A garden kept on leaving the page is damaged and is dropped: ' + path);
                localStorage.removeItem(key);
                return;
            }
            FS.writeFile(path, bytes);
            gardens.known[path] = true;
            function store() { gardens.store(path, stamp, null, function() {}); }
            if (!navigator.locks) {
                store();
                return;
            }
            // Stored only while no tab plays that garden, this one included:
            // a tab that plays it saves it itself. Asked without taking the
            // lock, which this tab may be about to take.
            navigator.locks.query().then(function(state) {
                var name = 'vizidev ' + path;
                if (!state.held.some(function(lock) { return lock.name == name; })) store();
            }, store);
        });
    };

    // Stores one file of the folder in IndexedDB, leaving the others as they
    // are, in a transaction of its own; then done(). A file not read from
    // IndexedDB is new: where another tab, or one since closed, has made a
    // garden of its name meanwhile, nothing is stored and taken() is called.
    gardens.store = function(path, stamp, taken, done) {
        function failed(error) {
            var why = error && error.name == 'QuotaExceededError' ?
                "no space is left for it in the browser's storage (QuotaExceededError)" : String(error);
            out('\nCannot save the garden ' + path + ': ' + why + '; its last save stays as it was.');
        }
        IDBFS.getDB('/gardens', function(error, db) {
            if (error) {
                failed(error);
                done();
                return;
            }
            var transaction;
            try {
                transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
            } catch (e) {
                failed(e);
                done();
                return;
            }
            var reported = false;
            var stored = false;
            function refused(event) {
                if (event) event.preventDefault();
                if (reported) return;
                reported = true;
                failed(transaction.error || 'IndexedDB refused it');
            }
            transaction.onerror = refused;
            // A store over the quota fails as the transaction commits.
            transaction.onabort = function() { refused(null); done(); };
            transaction.oncomplete = function() {
                if (stored) {
                    gardens.known[path] = true;
                    gardens.forget(path, stamp);
                }
                done();
            };
            var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
            IDBFS.loadLocalEntry(path, function(error, entry) {
                if (error) {
                    failed(error);
                    return;
                }
                function put() {
                    IDBFS.storeRemoteEntry(store, path, entry, function(error) {
                        if (error) failed(error);
                        else stored = true;
                    });
                }
                if (gardens.known[path] || !taken) {
                    put();
                    return;
                }
                var probe = store.getKey(path);
                probe.onsuccess = function() {
                    if (probe.result !== undefined) {
                        taken();
                        return;
                    }
                    put();
                };
            });
        });
    };

    // The page goes away (a reload, a closed tab, another address): the
    // garden is saved, and kept for the next visit.
    window.addEventListener('pagehide', function() {
        gardens.leaving = true;
        try {
            _vizidevGardenLeaving();
        } finally {
            gardens.leaving = false;
        }
    });

    FS.mkdir('/gardens');
    FS.mount(IDBFS, {}, '/gardens');
    FS.syncfs(true, function(error) {
        if (error) {
            err('The gardens kept in this browser could not be read: ' + error);
        }
        gardens.noteKnown();
        gardens.putBackKept();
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
        gardens.putBackKept();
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

// Stores one file of the folder in IndexedDB once this tab holds it; as the
// page unloads, keeps it for the next visit first.
EM_JS(void, storeFile, (const char* pathText, int number), {
    var path = UTF8ToString(pathText);
    var gardens = Module['gardens'];
    var stamp = Date.now();
    if (gardens.leaving) gardens.keepForNextVisit(path, stamp);
    if (!gardens.persistAsked) {
        gardens.persistAsked = true;
        // A refusal, or a browser that cannot promise (no persist), is noted
        // for the title page (web/gardens.mjs).
        var note = function(kept) {
            try {
                if (kept) localStorage.removeItem('vizidev-storage-refused');
                else localStorage.setItem('vizidev-storage-refused', '1');
            } catch (e) {}
        };
        if (navigator.storage && navigator.storage.persist) {
            navigator.storage.persist().then(note, function() { note(false); });
        } else {
            note(false);
        }
    }
    gardens.claim(path).then(function(mine) {
        if (!mine) {
            gardens.taken(number);
            return;
        }
        gardens.store(path, stamp, function() { gardens.taken(number); }, function() {});
    });
});
// clang-format on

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

FileWrite writeGardenFile(const std::string& folder, const std::string& name,
                          const std::vector<uint8_t>& bytes, bool replace, std::string& error) {
    const FileWrite result = writeFileAtomically(folder, name, bytes, replace, error);
    if (result == FileWrite::Written) {
        const std::string path = folder + "/" + name;
        storeFile(path.c_str(), pathNumber(path));
    }
    return result;
}
