// Where gardens live and how one reaches the disk: what differs between
// targets, one file each (app/GardenDisk_desktop.cpp), chosen by the build.
// Reading and listing are plain POSIX calls, the same everywhere (app/Garden.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The gardens folder: "$XDG_DATA_HOME/vizidev/gardens", under ~/.local/share
// when XDG_DATA_HOME is unset, empty or not an absolute path. Empty when no
// home folder can be found either: then gardens are not kept.
std::string gardenFolder();

// Gets the gardens folder ready to read, then calls ready with it (empty when
// gardens cannot be kept): at once on the desktop; in the browser once the
// gardens stored in IndexedDB are in the file system. The entry point calls it
// once, and opens Garden with the folder.
void openGardenFolder(void (*ready)(const std::string& folder));

// Whether saves are written on a thread of their own (GardenWriter): true
// where a write waits on a disk's flush, which must never hold a frame up.
bool gardenWritesOnAThread();

enum class GardenWrite {
    Written,    // the file holds the bytes (error may still tell of a late flush that failed)
    NameTaken,  // a new garden's name is another garden's: nothing was changed
    Failed,     // error says why; whatever file had the name is as it was
};

// Writes bytes as folder/name so that a crash at any instant leaves either
// the file that was there or the new one: a temporary file in the same
// folder, flushed to the disk, then renamed over name, then the folder
// flushed. Without replace, an existing file of that name is never touched
// (NameTaken). Makes the folder when it is missing. error is a short phrase
// for the console ("writing: No space left on device").
GardenWrite writeGardenFile(const std::string& folder, const std::string& name,
                            const std::vector<uint8_t>& bytes, bool replace, std::string& error);
