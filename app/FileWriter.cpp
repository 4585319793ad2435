/*
 * Chooses names for new files and builds and recognises the names of temporary ones, leaving the
 * disk to the write function passed in. temporaryName and isTemporaryName must change together, or
 * leftovers would no longer be recognised.
 */
#include "app/FileWriter.h"

namespace {

constexpr int kMostFilesInOneSecond = 1000;
constexpr const char* kTemporarySuffix = ".tmp";
// What the game writes: gardens and photos.
constexpr const char* kExtensions[] = {".garden", ".png"};

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a shorter text.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

FileWrite writeUnderFreeName(const std::string& folder, const std::string& name,
                             const char* extension, const std::vector<uint8_t>& bytes,
                             std::string& file, std::string& error, FileWriteFunction write) {
    for (int n = 1; n <= kMostFilesInOneSecond; ++n) {
        file = n == 1 ? name + extension : name + "-" + std::to_string(n) + extension;
        // Passing false for replace makes the write itself detect a taken name: "a.png", then
        // "a-2.png", up to "a-1000.png". A failure ends the search at once.
        const FileWrite result = write(folder, file, bytes, false, error);
        if (result != FileWrite::NameTaken) {
            return result;
        }
    }
    file = name + extension;
    error = "every name for its time is taken";
    return FileWrite::NameTaken;
}

std::string temporaryName(const std::string& name, long pid) {
    return "." + name + "." + std::to_string(pid) + kTemporarySuffix;
}

bool isTemporaryName(const std::string& name) {
    if (name.size() < 2 || name[0] != '.' || !endsWith(name, kTemporarySuffix)) {
        return false;
    }
    // ".NAME.EXT.PID.tmp": the PID's digits, then one of the game's files.
    const std::string inner =
        name.substr(1, name.size() - 1 - std::string(kTemporarySuffix).size());
    // ".a.png.42.tmp" leaves "a.png.42" here: the last dot splits off "42", and "a.png" is checked
    // below.
    const std::size_t dot = inner.rfind('.');
    if (dot == std::string::npos || dot + 1 == inner.size() ||
        inner.find_first_not_of("0123456789", dot + 1) != std::string::npos) {
        return false;
    }
    const std::string file = inner.substr(0, dot);
    for (const char* extension : kExtensions) {
        // Strictly longer, so a bare ".png" with no name before it is refused.
        if (file.size() > std::string(extension).size() && endsWith(file, extension)) {
            return true;
        }
    }
    return false;
}
