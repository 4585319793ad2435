// Writes garden files on a thread of its own, so that a save never holds a
// frame up while the disk flushes: the main thread only copies the stems into
// bytes (bench/garden_bench measures both parts). One save waits at most; a
// newer one takes the place of a save not yet begun. Where the target writes
// to memory only (gardenWritesOnAThread), a save is written at once.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/GardenDisk.h"
#include "app/JobThread.h"

class GardenWriter {
  public:
    struct Save {
        std::string folder;
        // The garden's file; for a new garden, its name before any "-2"
        // that makes it unique, such as "2025-01-31T12-00-00Z".
        std::string name;
        bool isNew = false;  // never replace another file: take the next free name
        bool first = false;  // a new garden's first save: never the name an earlier one took
        std::vector<uint8_t> bytes;  // from encodeGardenStems; sealed on the thread
    };

    GardenWriter() = default;
    // Finishes the saves under way and waiting.
    ~GardenWriter() { finish(); }
    GardenWriter(const GardenWriter&) = delete;
    GardenWriter& operator=(const GardenWriter&) = delete;

    void submit(Save save);
    // Returns once every save handed over has been written or has failed.
    void wait() { jobs.wait(); }
    // wait, then ends the thread; a later submit starts it again.
    void finish() { jobs.finish(); }

    // A new garden's file name once its first save has placed it ("" before).
    std::string placedName(const std::string& name);

  private:
    void write(Save& save);

    // The name each new garden got at its first save: its later saves
    // replace that file. Only the thread touches it outside of placedName.
    std::mutex placedMutex;
    std::string placedFor;
    std::string placed;
    JobThread<Save> jobs{[this](Save& save) { write(save); }};
};
