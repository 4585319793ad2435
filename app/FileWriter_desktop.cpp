// PLATFORM: desktop (Linux, POSIX files).
// LIMITATIONS: a temporary file left by a process killed mid-write is removed
//   by a later write into its folder only once it is an hour old, so that no
//   live write loses its file; on a file system without renameat2 nor hard
//   links a new file's name is checked and then taken, not in one step.
// DEPENDENCIES: glibc (renameat2, fsync).
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "app/FileWriter.h"

namespace {

constexpr time_t kStaleSeconds = 3600;  // a write takes seconds at most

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

// Gives temp the name path unless a file has it: renameat2 does it in one
// step; where the file system cannot, a hard link does; where that cannot
// either, a look and then a rename.
FileWrite placeNew(const std::string& temp, const std::string& path, std::string& error) {
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return FileWrite::Written;
    }
    if (errno == EEXIST) {
        return FileWrite::NameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        error = failed("renaming", errno);
        return FileWrite::Failed;
    }
    if (link(temp.c_str(), path.c_str()) == 0) {
        unlink(temp.c_str());
        return FileWrite::Written;
    }
    if (errno == EEXIST) {
        return FileWrite::NameTaken;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        return FileWrite::NameTaken;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = failed("renaming", errno);
        return FileWrite::Failed;
    }
    return FileWrite::Written;
}

}  // namespace

FileWrite writeFileAtomically(const std::string& folder, const std::string& name,
                              const std::vector<uint8_t>& bytes, bool replace, std::string& error) {
    if (!makeFolders(folder, error)) {
        return FileWrite::Failed;
    }
    removeStaleTemporaries(folder);
    const std::string path = folder + "/" + name;
    const std::string temp = folder + "/" + temporaryName(name, getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = failed("making a temporary file", errno);
        return FileWrite::Failed;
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
        return FileWrite::Failed;
    }

    FileWrite result = FileWrite::Written;
    if (replace) {
        if (rename(temp.c_str(), path.c_str()) != 0) {
            error = failed("renaming", errno);
            result = FileWrite::Failed;
        }
    } else {
        result = placeNew(temp, path, error);
    }
    if (result != FileWrite::Written) {
        unlink(temp.c_str());
        return result;
    }
    // The rename is done; only its lasting through a power cut is in doubt.
    if (!syncFolder(folder)) {
        error = failed("flushing the folder", errno);
    }
    return FileWrite::Written;
}

void removeStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name)) {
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
