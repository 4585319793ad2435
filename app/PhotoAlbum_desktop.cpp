// PLATFORM: desktop (Linux, POSIX files).
// LIMITATIONS: none.
// DEPENDENCIES: the XDG user directories (user-dirs.dirs), stb_image_write
//   and zlib (app/PhotoPng.cpp).
//
// Photos are encoded and written on a thread of their own, as gardens are
// (app/GardenWriter.h), so that a frame never waits on the encoder or the
// disk: bench/frame_bench measures both sides. The thread starts with the
// first photo and lives until the game ends.

#include <cstdio>
#include <fstream>
#include <utility>

#include "app/FileWriter.h"
#include "app/Garden.h"
#include "app/HomeFolder.h"
#include "app/JobThread.h"
#include "app/PhotoAlbum.h"
#include "app/PhotoPng.h"

namespace {

constexpr std::size_t kMostWaiting = 3;  // photos: 10 MB each until encoded

// XDG_PICTURES_DIR from user-dirs.dirs: a line XDG_PICTURES_DIR="$HOME/..."
// or "/...", the only two forms the file may hold. Empty when it has none.
std::string userPicturesFolder(const std::string& home) {
    const std::string configFolder = xdgFolder("XDG_CONFIG_HOME", "/.config");
    if (configFolder.empty()) {
        return "";
    }
    std::ifstream dirs(configFolder + "/user-dirs.dirs");
    std::string line;
    std::string found;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(dirs, line)) {
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 ||
            line.back() != '"') {
            continue;
        }
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            value = home.empty() ? "" : home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;
        }
        found = value;  // the last line wins, as when the file is sourced
    }
    trimTrailingSlashes(found);
    // Set to the home folder itself, the directory is turned off.
    return found == home ? "" : found;
}

void write(const PhotoImage& photo) {
    const std::string folder = photoFolder();
    if (folder.empty()) {
        std::printf("\nCannot save the photo: there is no home folder to keep it in.");
        std::fflush(stdout);
        return;
    }
    const std::vector<uint8_t> png = encodePhotoPng(photo);
    if (png.empty()) {
        std::printf("\nCannot save the photo: it could not be encoded.");
        std::fflush(stdout);
        return;
    }
    const std::string name = timeName(photo.takenAt);
    std::string error;
    std::string file;
    const FileWrite result =
        writeUnderFreeName(folder, name, ".png", png, file, error, writeFileAtomically);
    if (result != FileWrite::Written) {
        std::printf("\nCannot save the photo in %s: %s.", folder.c_str(), error.c_str());
    } else {
        std::printf("\nSaved a photo to %s/%s", folder.c_str(), file.c_str());
    }
    std::fflush(stdout);
}

// The photos waiting and the thread that keeps them.
JobThread<PhotoImage>& album() {
    static JobThread<PhotoImage> instance(write);
    return instance;
}

}  // namespace

void keepPhoto(PhotoImage photo) {
    album().submit(std::move(photo), false);
}

bool photoAlbumHasRoom() {
    return album().pending() < kMostWaiting;
}

void waitForPhotos() {
    album().wait();
}

std::string photoFolder() {
    const std::string home = homeFolder();
    std::string pictures = userPicturesFolder(home);
    if (pictures.empty()) {
        if (home.empty()) {
            return "";
        }
        pictures = home + "/Pictures";
    }
    return pictures + "/The Vizidev";
}
