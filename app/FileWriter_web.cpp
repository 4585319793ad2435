// PLATFORM: a web browser, through Emscripten's file system.
// LIMITATIONS: the files live in memory (app/GardenDisk_web.cpp stores them
//   in IndexedDB), so there is no fsync to call, and a temporary file never
//   outlives the page: there are none to remove.
// DEPENDENCIES: Emscripten's file system.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/FileWriter.h"

namespace {

std::string failed(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

}  // namespace

FileWrite writeFileAtomically(const std::string& folder, const std::string& name,
                              const std::vector<uint8_t>& bytes, bool replace, std::string& error) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (!replace && stat(path.c_str(), &info) == 0) {
        return FileWrite::NameTaken;
    }
    const std::string temp = folder + "/." + name + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        error = failed("making a temporary file", errno);
        return FileWrite::Failed;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    if (std::fclose(file) != 0 || !written) {
        error = failed("writing", written ? errno : writeError);
        unlink(temp.c_str());
        return FileWrite::Failed;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = failed("renaming", errno);
        unlink(temp.c_str());
        return FileWrite::Failed;
    }
    return FileWrite::Written;
}

void removeStaleTemporaries(const std::string&) {}
