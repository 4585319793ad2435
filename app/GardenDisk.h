// Where gardens live and how one reaches the disk: what differs between
// targets, one file each (app/GardenDisk_desktop.cpp), chosen by the build.
// Reading and listing are plain POSIX calls, the same everywhere (app/Garden.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/FileWriter.h"

// The gardens folder: "$XDG_DATA_HOME/vizidev/gardens", under ~/.local/share
// when XDG_DATA_HOME is unset, empty or not an absolute path. Empty when no
// home folder can be found either: then gardens are not kept.
std::string gardenFolder();

// Gets the gardens folder ready to read, then calls ready with it (empty when
// gardens cannot be kept): at once on the desktop; in the browser once the
// gardens stored in IndexedDB are in the file system. The entry point calls it
// once, and opens Garden with the folder.
void openGardenFolder(void (*ready)(const std::string& folder));

// Calls done once the gardens folder holds what other copies of the game have
// saved in it meanwhile: at once on the desktop, where they share the disk;
// in the browser, once the folder has been read (openGardenFolder) and read
// again from IndexedDB, where another tab may have saved since.
void refreshGardenFolder(void (*done)());

// This copy of the game saves the garden in path from now on. In the browser,
// where several tabs may play at once, the tab holds the file (a Web Lock) so
// that no other tab saves over it; if another tab holds it already, the entry
// point hears so (Garden::fileTaken). Nothing on the desktop.
void claimGardenFile(const std::string& path);

// Whether saves are written on a thread of their own (GardenWriter): true
// where a write waits on a disk's flush, which must never hold a frame up.
bool gardenWritesOnAThread();

// Writes a garden's file atomically (writeFileAtomically); in the browser it
// is then stored in IndexedDB.
FileWrite writeGardenFile(const std::string& folder, const std::string& name,
                          const std::vector<uint8_t>& bytes, bool replace, std::string& error);
