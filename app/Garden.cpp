#include "app/Garden.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "app/GardenDisk.h"
#include "plant/GardenFile.h"
#include "plant/Plant.h"

namespace {

constexpr double kSaveEvery = 30;  // s of play
// A bud or a cut is kept within about this much play, so that a game killed
// (or, in a browser, a page closed) soon after loses seconds, not half a
// minute; a long drag is saved once each such span, not at every step.
constexpr double kSaveAfterChange = 1;  // s of play

// "2025-01-31T12-00-00Z", in UTC so that names sort by time in every time zone.
constexpr std::size_t kTimeLength = 20;

bool isDigits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// A garden's file name, "TIME.garden" or "TIME-N.garden": its time and N (1
// without). Other names are not the game's and are left alone.
bool parseGardenName(const std::string& file, std::string& time, long& n) {
    const std::string end = ".garden";
    if (file.size() < kTimeLength + end.size() ||
        file.compare(file.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    time = file.substr(0, kTimeLength);
    const char* pattern = "dddd-dd-ddTdd-dd-ddZ";
    for (std::size_t i = 0; i < kTimeLength; ++i) {
        if (pattern[i] == 'd' ? !isDigits(time, i, 1) : time[i] != pattern[i]) {
            return false;
        }
    }
    const std::string rest = file.substr(kTimeLength, file.size() - end.size() - kTimeLength);
    if (rest.empty()) {
        n = 1;
        return true;
    }
    if (rest.size() < 2 || rest.size() > 6 || rest[0] != '-' ||
        !isDigits(rest, 1, rest.size() - 1) || rest[1] == '0') {
        return false;
    }
    n = std::stol(rest.substr(1));
    return true;
}

// The newest garden's file name in folder: "" when there is none. false with
// error when the folder cannot be read; a missing folder holds no garden.
bool findLastGarden(const std::string& folder, std::string& last, std::string& error) {
    last.clear();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        if (errno == ENOENT) {
            return true;
        }
        error = std::strerror(errno);
        return false;
    }
    std::string lastTime;
    long lastN = 0;
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        std::string time;
        long n = 0;
        if (parseGardenName(entry->d_name, time, n) &&
            (last.empty() || time > lastTime || (time == lastTime && n > lastN))) {
            last = entry->d_name;
            lastTime = time;
            lastN = n;
        }
    }
    const int readError = errno;
    closedir(dir);
    if (readError != 0) {
        error = std::strerror(readError);
        return false;
    }
    return true;
}

// The whole file, refusing before reading what is too large to be a garden.
bool readGardenFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem) {
    // Not blocking: a pipe with a garden's name would otherwise wait for a
    // writer for ever. On a file it changes nothing.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        problem = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a file";
        close(fd);
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > kGardenMaxFileSize) {
        problem = "too large to be a garden (" + std::to_string(info.st_size) + " bytes)";
        close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) {
            break;  // cut while read: what is there is checked as it is
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    close(fd);
    return true;
}

time_t readWallClock() {
    return std::time(nullptr);
}

}  // namespace

time_t (*gWallClock)() = readWallClock;

std::string timeName(time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%SZ", &parts);
    return text;
}

Garden& Garden::instance() {
    // Never destroyed, like the other singletons: its writer's thread ends
    // with Garden::end, not with the static objects.
    static Garden* garden = new Garden();
    return *garden;
}

void Garden::open(const std::string& folder_) {
    writer.finish();
    folder = folder_;
    ended = false;
    sinceChange = 0;
    if (chosen && isNew) {
        // Begun before the folder was read (a browser reads its stored
        // gardens a moment after the title page shows, and a click may come
        // first): the garden is kept, and saved at the next frame of play,
        // since the saves it missed went nowhere.
        sincePlayedSave = kSaveEvery;
        return;
    }
    name.clear();
    isNew = false;
    unplaced = false;
    chosen = false;
    playing = false;
    sincePlayedSave = 0;
}

bool Garden::hasSaved() const {
    std::string last, error;
    return !folder.empty() && findLastGarden(folder, last, error) && !last.empty();
}

Garden::Continued Garden::continueLast(Plant& plant) {
    if (folder.empty()) {
        return Continued::NothingSaved;
    }
    std::string last, error;
    if (!findLastGarden(folder, last, error)) {
        std::printf("\nCannot read the gardens folder %s: %s; a new plant is started.",
                    folder.c_str(), error.c_str());
        std::fflush(stdout);
        beginNew();
        return Continued::NewPlant;
    }
    if (last.empty()) {
        return Continued::NothingSaved;
    }
    const std::string path = folder + "/" + last;
    std::vector<uint8_t> bytes;
    std::vector<Stem*> roots;
    std::string problem;
    if (!readGardenFile(path, bytes, problem) ||
        !decodeGarden(bytes.data(), bytes.size(), roots, problem)) {
        std::printf("\nCannot continue the garden %s: %s; a new plant is started.", path.c_str(),
                    problem.c_str());
        std::fflush(stdout);
        beginNew();
        return Continued::NewPlant;
    }
    claimGardenFile(path);
    plant.replaceRoots(std::move(roots));
    name = last;
    isNew = false;
    unplaced = false;
    chosen = true;
    return Continued::Continued;
}

bool Garden::continueCopy(const std::vector<uint8_t>& bytes, Plant& plant, std::string& problem) {
    std::vector<Stem*> roots;
    if (!decodeGarden(bytes.data(), bytes.size(), roots, problem)) {
        return false;
    }
    saveIfPlayed(plant);
    plant.replaceRoots(std::move(roots));
    beginNew();
    playing = false;
    save(plant);
    return true;
}

bool Garden::continueFile(const std::string& path, Plant& plant, std::string& problem) {
    std::vector<uint8_t> bytes;
    return readGardenFile(path, bytes, problem) && continueCopy(bytes, plant, problem);
}

void Garden::beginNew() {
    name = timeName(gWallClock());
    isNew = true;
    unplaced = true;
    chosen = true;
}

void Garden::fileTaken(const std::string& file, Plant& plant) {
    const std::string ours = fileName();
    if (ours.empty() || folder + "/" + ours != file) {
        return;
    }
    std::printf(
        "\nThe garden %s is kept by another copy of the game: this one goes on as a new garden.",
        file.c_str());
    std::fflush(stdout);
    beginNew();
    save(plant);
}

void Garden::played(double seconds, Plant& plant) {
    if (!chosen || ended || folder.empty()) {
        return;
    }
    playing = true;
    sincePlayedSave += seconds;
    if (plant.changes != savedChanges) {
        sinceChange += seconds;
    }
    if (sincePlayedSave >= kSaveEvery || sinceChange >= kSaveAfterChange) {
        save(plant);
    }
}

void Garden::save(Plant& plant) {
    if (!chosen || folder.empty()) {
        return;
    }
    sincePlayedSave = 0;
    sinceChange = 0;
    savedChanges = plant.changes;
    GardenWriter::Save job;
    job.folder = folder;
    job.name = name;
    job.isNew = isNew;
    job.first = unplaced;
    unplaced = false;
    encodeGardenStems(plant.stemList(), job.bytes);
    writer.submit(std::move(job));
}

bool Garden::hasUnsavedChanges(const Plant& plant) const {
    return chosen && plant.changes != savedChanges;
}

void Garden::saveIfPlayed(Plant& plant) {
    if (playing && !ended) {
        save(plant);
    }
}

void Garden::end(Plant& plant) {
    if (ended) {
        return;
    }
    saveIfPlayed(plant);
    ended = true;
    writer.finish();
}

void Garden::waitForSaves() {
    writer.wait();
}

std::string Garden::fileName() {
    return isNew ? writer.placedName(name) : name;
}
