// PLATFORM: desktop (Linux, POSIX files).
// LIMITATIONS: a temporary file left by a process killed mid-save is removed
//   by a later save only once it is an hour old, so that no live save loses
//   its file; on a file system without renameat2 nor hard links a new
//   garden's name is checked and then taken, not in one step.
// DEPENDENCIES: glibc (renameat2, fsync), the XDG base directory variables.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/GardenDisk.h"
#include "app/HomeFolder.h"

namespace {

constexpr const char* kTemporarySuffix = ".tmp";
constexpr time_t kStaleSeconds = 3600;

std::string failed(const char* step, int error) {
    return std::string(step) + ": " + std::strerror(error);
}

// mkdir -p, flushing each parent that gained a folder so the new entry lasts.
bool makeFolders(const std::string& folder, std::string& error) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return true;
        }
        error = failed("making the folder", ENOTDIR);
        return false;
    }
    for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0777) == 0) {
            const std::string parent = part.substr(0, part.rfind('/'));
            const int fd =
                open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                fsync(fd);
                close(fd);
            }
        } else if (errno != EEXIST) {
            error = failed("making the folder", errno);
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool syncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Temporary files of saves that never finished: ".NAME.garden.PID.tmp".
void removeStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() < 2 || name[0] != '.' || !endsWith(name, kTemporarySuffix) ||
            name.find(".garden.") == std::string::npos) {
            continue;
        }
        struct stat info;
        if (fstatat(dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && now - info.st_mtime > kStaleSeconds) {
            unlinkat(dirfd(dir), name.c_str(), 0);
        }
    }
    closedir(dir);
}

// Gives temp the name path unless a file has it: renameat2 does it in one
// step; where the file system cannot, a hard link does; where that cannot
// either, a look and then a rename.
GardenWrite placeNew(const std::string& temp, const std::string& path, std::string& error) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return GardenWrite::Written;
    }
    if (errno == EEXIST) {
        return GardenWrite::NameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = failed("renaming", errno);
        return GardenWrite::Failed;
    }
    if (link(temp.c_str(), path.c_str()) == 0) {
        unlink(temp.c_str());
        return GardenWrite::Written;
    }
    if (errno == EEXIST) {
        return GardenWrite::NameTaken;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        return GardenWrite::NameTaken;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = failed("renaming", errno);
        return GardenWrite::Failed;
    }
    return GardenWrite::Written;
}

}  // namespace

void openGardenFolder(void (*ready)(const std::string& folder)) {
    ready(gardenFolder());
}

bool gardenWritesOnAThread() {
    return true;
}

std::string gardenFolder() {
    const std::string base = xdgFolder("XDG_DATA_HOME", "/.local/share");
    return base.empty() ? "" : base + "/vizidev/gardens";
}

GardenWrite writeGardenFile(const std::string& folder, const std::string& name,
                            const std::vector<uint8_t>& bytes, bool replace, std::string& error) {
    if (!makeFolders(folder, error)) {
        return GardenWrite::Failed;
    }
    removeStaleTemporaries(folder);
    const std::string path = folder + "/" + name;
    const std::string temp =
        folder + "/." + name + "." + std::to_string(getpid()) + kTemporarySuffix;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failed("making a temporary file", errno);
        return GardenWrite::Failed;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    if (!ok) {
        error = failed("writing", errno);
    } else if (fsync(fd) != 0) {
        ok = false;
        error = failed("flushing to the disk", errno);
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        error = failed("closing", errno);
    }
    if (!ok) {
        unlink(temp.c_str());
        return GardenWrite::Failed;
    }

    GardenWrite result = GardenWrite::Written;
    if (replace) {
        if (rename(temp.c_str(), path.c_str()) != 0) {
            error = failed("renaming", errno);
            result = GardenWrite::Failed;
        }
    } else {
        result = placeNew(temp, path, error);
    }
    if (result != GardenWrite::Written) {
        unlink(temp.c_str());
        return result;
    }
    // The rename is done; only its lasting through a power cut is in doubt.
    if (!syncFolder(folder)) {
        error = failed("flushing the folder", errno);
    }
    return GardenWrite::Written;
}

void refreshGardenFolder(void (*done)()) {
    done();
}

void claimGardenFile(const std::string&) {}
