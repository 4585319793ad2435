#include "app/GardenWriter.h"

#include <cstdio>
#include <utility>

#include "app/GardenDisk.h"
#include "plant/GardenFile.h"

namespace {

constexpr int kMostFilesInOneSecond = 1000;

}  // namespace

void GardenWriter::submit(Save save) {
    if (!gardenWritesOnAThread()) {
        write(save);
        return;
    }
    jobs.submit(std::move(save), true);  // a newer save takes the place of one not yet begun
}

std::string GardenWriter::placedName(const std::string& name) {
    std::lock_guard<std::mutex> lock(placedMutex);
    return placedFor == name ? placed : "";
}

void GardenWriter::write(Save& save) {
    sealGarden(save.bytes);
    std::string error;
    std::string file = save.name;
    GardenWrite result = GardenWrite::Failed;
    if (!save.isNew) {
        result = writeGardenFile(save.folder, file, save.bytes, true, error);
    } else {
        const std::string already = save.first ? "" : placedName(save.name);
        if (!already.empty()) {
            file = already;
            result = writeGardenFile(save.folder, file, save.bytes, true, error);
        } else {
            result = writeUnderFreeName(save.folder, save.name, ".garden", save.bytes, file, error);
            if (result == GardenWrite::Written) {
                std::lock_guard<std::mutex> lock(placedMutex);
                placedFor = save.name;
                placed = file;
            }
        }
    }
    if (result != GardenWrite::Written) {
        std::printf("\nCannot save the garden %s/%s: %s; its last save stays as it was.",
                    save.folder.c_str(), file.c_str(), error.c_str());
        std::fflush(stdout);
    } else if (!error.empty()) {
        std::printf("\nSaved the garden %s/%s, but %s: a power cut may still lose it.",
                    save.folder.c_str(), file.c_str(), error.c_str());
        std::fflush(stdout);
    }
}

GardenWrite writeUnderFreeName(const std::string& folder, const std::string& name,
                               const char* extension, const std::vector<uint8_t>& bytes,
                               std::string& file, std::string& error) {
    for (int n = 1; n <= kMostFilesInOneSecond; ++n) {
        file = n == 1 ? name + extension : name + "-" + std::to_string(n) + extension;
        const GardenWrite result = writeGardenFile(folder, file, bytes, false, error);
        if (result != GardenWrite::NameTaken) {
            return result;
        }
    }
    file = name + extension;
    error = "every name for its time is taken";
    return GardenWrite::NameTaken;
}
