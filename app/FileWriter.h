// Writing the game's files, gardens and photos alike, so that a crash at any
// instant leaves either the file that was there or the new one; taking the
// next free name for a new file; removing what a killed write left behind.
// The writing differs between targets, one file each (app/FileWriter_desktop.cpp,
// app/FileWriter_web.cpp); the names are the same everywhere (app/FileWriter.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FileWrite {
    Written,    // the file holds the bytes (error may still tell of a late flush that failed)
    NameTaken,  // without replace, another file has the name: nothing was changed
    Failed,     // error says why; whatever file had the name is as it was
};

// Writes bytes as folder/name through a temporary file in the same folder
// (on the desktop ".NAME.PID.tmp"), flushed to the disk, then renamed over
// name, then the folder flushed. Without replace, an existing file of that
// name is never touched (NameTaken). On the desktop it makes the folder when
// it is missing and first removes the folder's stale temporaries
// (removeStaleTemporaries). error is a short phrase for the console
// ("writing: No space left on device").
FileWrite writeFileAtomically(const std::string& folder, const std::string& name,
                              const std::vector<uint8_t>& bytes, bool replace, std::string& error);

// writeFileAtomically, or a write that does more (app/GardenDisk.h's, which
// in the browser also stores the file).
using FileWriteFunction = FileWrite (*)(const std::string& folder, const std::string& name,
                                        const std::vector<uint8_t>& bytes, bool replace,
                                        std::string& error);

// A new file named by its time: name + extension, else name-2 + extension
// and on, for files begun in the same second; never over another file. file:
// the name written, or the first one tried when every name is taken.
FileWrite writeUnderFreeName(const std::string& folder, const std::string& name,
                             const char* extension, const std::vector<uint8_t>& bytes,
                             std::string& file, std::string& error, FileWriteFunction write);

// ".NAME.PID.tmp": the desktop's temporary file for a write of name.
std::string temporaryName(const std::string& name, long pid);

// Whether a file's name is that of a temporary file of this game's write:
// ".NAME.garden.PID.tmp" or ".NAME.png.PID.tmp".
bool isTemporaryName(const std::string& name);

// Removes the folder's temporary files (isTemporaryName) of writes that
// never finished: those not written to for an hour, whose process was
// killed; a younger one may be another game's write under way. Nothing in
// the browser, whose temporaries live in memory.
void removeStaleTemporaries(const std::string& folder);
