#include "app/GardenWriter.h"

#include <cstdio>
#include <utility>

#include "app/GardenDisk.h"
#include "plant/GardenFile.h"

namespace {

constexpr int kMostGardensInOneSecond = 1000;

// "NAME.garden", then "NAME-2.garden" and on for gardens begun in the same second.
std::string candidate(const std::string& name, int n) {
    return n == 1 ? name + ".garden" : name + "-" + std::to_string(n) + ".garden";
}

}  // namespace

GardenWriter::~GardenWriter() {
    finish();
}

void GardenWriter::submit(Save save) {
    if (!gardenWritesOnAThread()) {
        write(save);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    waiting = std::move(save);
    if (!thread.joinable()) {
        stopping = false;
        thread = std::thread(&GardenWriter::run, this);
    }
    changed.notify_all();
}

void GardenWriter::wait() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !busy && !waiting; });
}

void GardenWriter::finish() {
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return !busy && !waiting; });
        stopping = true;
        changed.notify_all();
    }
    if (thread.joinable()) {
        thread.join();
    }
}

std::string GardenWriter::placedName(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    return placedFor == name ? placed : "";
}

void GardenWriter::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || waiting; });
        if (!waiting) {
            return;
        }
        Save save = std::move(*waiting);
        waiting.reset();
        busy = true;
        lock.unlock();
        write(save);
        lock.lock();
        busy = false;
        changed.notify_all();
    }
}

void GardenWriter::write(Save& save) {
    sealGarden(save.bytes);
    std::string error;
    std::string file = save.name;
    GardenWrite result = GardenWrite::Failed;
    if (!save.isNew) {
        result = writeGardenFile(save.folder, file, save.bytes, true, error);
    } else {
        std::string already;
        {
            std::lock_guard<std::mutex> lock(mutex);
            already = placedFor == save.name && !save.first ? placed : "";
        }
        if (!already.empty()) {
            file = already;
            result = writeGardenFile(save.folder, file, save.bytes, true, error);
        } else {
            result = GardenWrite::NameTaken;
            for (int n = 1; n <= kMostGardensInOneSecond && result == GardenWrite::NameTaken; ++n) {
                file = candidate(save.name, n);
                result = writeGardenFile(save.folder, file, save.bytes, false, error);
            }
            if (result == GardenWrite::NameTaken) {
                file = candidate(save.name, 1);
                error = "every name for its time is taken";
            } else if (result == GardenWrite::Written) {
                std::lock_guard<std::mutex> lock(mutex);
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
