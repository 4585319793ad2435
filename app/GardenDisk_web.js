// The browser's side of the gardens' storage (app/GardenDisk_web.cpp): the
// gardens folder mounted on IndexedDB, each save stored in a transaction of
// its own, the save made as the page unloads kept in local storage too, and
// each tab's files held with a Web Lock. Given to the web build as a
// JavaScript library (--js-library).
//
// PLATFORM: a web browser with IndexedDB, through Emscripten's file system.
// LIMITATIONS: see app/GardenDisk_web.cpp. The state lives in
//   Module.gardens, which the page's tests read (mounted).
// DEPENDENCIES: Emscripten's FS and IDBFS (-lidbfs.js); the crc-32 package
//   (the global CRC32, --pre-js); the game's exported vizidevGardensRead,
//   vizidevGardensRefreshed, vizidevFileTaken and vizidevGardenLeaving
//   (app/GardenDisk_web.cpp), which this calls back.

mergeInto(LibraryManager.library, {
  // Mounts /gardens on IndexedDB and reads it into memory; then
  // vizidevGardensRead.
  webGardensMount__deps: ['$FS', '$IDBFS'],
  webGardensMount__sig: 'v',
  webGardensMount: function() {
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
  },

  // Reads the folder from IndexedDB again; then vizidevGardensRefreshed.
  webGardensReadAgain__deps: ['$FS'],
  webGardensReadAgain__sig: 'v',
  webGardensReadAgain: function() {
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
  },

  // Holds the file at pathText for this tab; another tab's: vizidevFileTaken(number).
  webGardensClaim__sig: 'vii',
  webGardensClaim: function(pathText, number) {
    var path = UTF8ToString(pathText);
    var gardens = Module['gardens'];
    gardens.claim(path).then(function(mine) {
        if (!mine) gardens.taken(number);
    });
  },

  // Stores one file of the folder in IndexedDB once this tab holds it; as
  // the page unloads, keeps it for the next visit first.
  webGardensStore__sig: 'vii',
  webGardensStore: function(pathText, number) {
    var path = UTF8ToString(pathText);
    var gardens = Module['gardens'];
    var stamp = Date.now();
    if (gardens.leaving) gardens.keepForNextVisit(path, stamp);
    if (!gardens.persistAsked) {
        gardens.persistAsked = true;
        // A refusal, or a browser that cannot promise (no persist), is noted
        // for the title page (web/gardens.mjs).
        var remember = function(kept) {
            try {
                if (kept) localStorage.removeItem('vizidev-storage-refused');
                else localStorage.setItem('vizidev-storage-refused', '1');
            } catch (e) {}
        };
        if (navigator.storage && navigator.storage.persist) {
            navigator.storage.persist().then(remember, function() { remember(false); });
        } else {
            remember(false);
        }
    }
    gardens.claim(path).then(function(mine) {
        if (!mine) {
            gardens.taken(number);
            return;
        }
        gardens.store(path, stamp, function() { gardens.taken(number); }, function() {});
    });
  },
});
