/*
 * Routes each save to the job thread or, where gardenWritesOnAThread is false, straight through
 * write on the caller's thread. There the bytes are sealed and the file they go to is settled. The
 * name a new garden's save lands under is kept in placedFor and placed, so its later saves replace
 * that file.
 */
#include "app/GardenWriter.h"

#include <cstdio>
#include <utility>

#include "app/FileWriter.h"
#include "app/GardenDisk.h"
#include "plant/GardenFile.h"

void GardenWriter::submit(Save save) {
    if (!gardenWritesOnAThread()) {
        write(save);
        return;
    }
    jobs.submit(std::move(save), true);  // a newer save takes the place of one not yet begun
}

// Remembers one garden only: once another is placed, an earlier name gives "".
std::string GardenWriter::placedName(const std::string& name) {
    std::lock_guard<std::mutex> lock(placedMutex);
    return placedFor == name ? placed : "";
}

void GardenWriter::write(Save& save) {
    sealGarden(save.bytes);
    std::string error;
    std::string file = save.name;
    FileWrite result = FileWrite::Failed;
    if (!save.isNew) {
        result = writeGardenFile(save.folder, file, save.bytes, true, error);
    } else {
        // Two new gardens can share a name; without this test the second's first save would find
        // the earlier one's file and replace it.
        const std::string already = save.first ? "" : placedName(save.name);
        if (!already.empty()) {
            file = already;
            result = writeGardenFile(save.folder, file, save.bytes, true, error);
        } else {
            result = writeUnderFreeName(save.folder, save.name, ".garden", save.bytes, file, error,
                                        writeGardenFile);
            if (result == FileWrite::Written) {
                std::lock_guard<std::mutex> lock(placedMutex);
                placedFor = save.name;
                placed = file;
            }
        }
    }
    if (result != FileWrite::Written) {
        std::printf("\nCannot save the garden %s/%s: %s; its last save stays as it was.",
                    save.folder.c_str(), file.c_str(), error.c_str());
        std::fflush(stdout);
    } else if (!error.empty()) {
        std::printf("\nSaved the garden %s/%s, but %s: a power cut may still lose it.",
                    save.folder.c_str(), file.c_str(), error.c_str());
        std::fflush(stdout);
    }
}
