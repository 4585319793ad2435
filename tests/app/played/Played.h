// What the cases of the game played share: the gardens they start from and
// reading those the game leaves behind, res/ copies with a file changed,
// where a world point is on screen (from the state's camera), the world's
// edges, scrolling to one of them, zoom, a cut from the root's base, and
// xdotool on the case's display.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "plant/GardenFile.h"
#include "plant/Stem.h"
#include "support/GameProcess.h"
#include "support/Pictures.h"
#include "support/TgaFiles.h"

namespace played {

namespace fs = std::filesystem;

// GLUT's codes, as the game's callbacks take them.
constexpr int kLeft = 0;
constexpr int kMiddle = 1;
constexpr int kRight = 2;
constexpr int kEnter = 13;
constexpr int kDelete = 127;
constexpr int kCtrlZ = 26;
constexpr int kKeyLeft = 100;
constexpr int kKeyUp = 101;
constexpr int kKeyRight = 102;
constexpr int kKeyDown = 103;
constexpr int kKeyHome = 106;
constexpr int kKeyF5 = 5;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kWheelUp = 3;  // GLUT's buttons for the wheel's steps
constexpr int kWheelDown = 4;

// Seconds the game may take to end when told to (a signal, its window
// closed, its display gone): enough for a loaded machine and the sanitizer
// build, far less than a game that does not end.
constexpr int kPromptly = 20;

// The world the game sets at start-up (Game::init): the camera's visible
// rectangle lies within it.
struct WorldBounds {
    double left, right, bottom, top;
};
constexpr WorldBounds kWorld{-16, 16, 0, 32};
// A hair for the camera's doubles: a view at the world's edge is within it.
constexpr double kAtEdge = 1e-6;

// The window pixel (origin top-left, y down) that shows the world point
// (x, y), from the visible rectangle the state gives: the camera's own
// reading, not a copy of its projection.
struct Pixel {
    int x, y;
};
inline Pixel pixelOf(const Json& state, double x, double y) {
    const Json& c = state["camera"];
    const double width = state["window"]["width"].number();
    const double height = state["window"]["height"].number();
    const double column = (x - c["left"].number()) / (c["right"].number() - c["left"].number());
    const double row = (c["top"].number() - y) / (c["top"].number() - c["bottom"].number());
    return {static_cast<int>(std::floor(column * width)),
            static_cast<int>(std::floor(row * height))};
}
// Window pixels a world unit spans, across.
inline double pixelsPerUnit(const Json& state) {
    const Json& c = state["camera"];
    return state["window"]["width"].number() / (c["right"].number() - c["left"].number());
}

// A garden the cases start from (tests/fixtures/make-gardens.sh).
inline std::string fixture(const std::string& name) {
    return GameProcess::sourceDir() + "/tests/fixtures/gardens/" + name + ".garden";
}

// Puts a fixture among the game's kept gardens, as the last one, so that c
// on the title page continues it. Returns its path there.
inline std::string keepGarden(const GameProcess& game, const std::string& name,
                              const std::string& as = "2026-01-01T00-00-00Z.garden") {
    fs::create_directories(game.gardenFolder());
    const std::string path = game.gardenFolder() + "/" + as;
    fs::copy_file(fixture(name), path, fs::copy_options::overwrite_existing);
    return path;
}

inline std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The checksum a garden file carries, as the game's state gives a plant's.
inline std::string gardenChecksum(const std::string& path) {
    const std::vector<uint8_t> bytes = fileBytes(path);
    if (bytes.size() < 20) {
        return "(not a garden)";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", bytes[19], bytes[18], bytes[17],
                  bytes[16]);
    return text;
}

// The stems a garden file holds, from its header.
inline int gardenStems(const std::string& path) {
    const std::vector<uint8_t> bytes = fileBytes(path);
    if (bytes.size() < 20) {
        return -1;
    }
    return bytes[12] | bytes[13] << 8 | bytes[14] << 16 | bytes[15] << 24;
}

// Whether a garden file loads as the game reads it; its stems, or -1 with
// problem.
inline int loadedStems(const std::string& path, std::string& problem) {
    const std::vector<uint8_t> bytes = fileBytes(path);
    std::vector<Stem*> roots;
    if (!decodeGarden(bytes.data(), bytes.size(), roots, problem)) {
        return -1;
    }
    int stems = 0;
    std::vector<const Stem*> pending(roots.begin(), roots.end());
    while (!pending.empty()) {
        const Stem* stem = pending.back();
        pending.pop_back();
        ++stems;
        pending.insert(pending.end(), stem->children.begin(), stem->children.end());
    }
    for (Stem* root : roots) {
        delete root;
    }
    return stems;
}

// A name as the game gives gardens and photos: the UTC time, then a dot and
// the extension.
inline bool namedByTime(const std::string& name, const std::string& extension) {
    return std::regex_match(
        name, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}Z\\." + extension));
}

// The names in a folder, sorted; none when it does not exist.
inline std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of the case's own holding a res/ of the shipped files, each a
// link to the source tree's, for a case to change one or two of: the game
// started there reads its images and sounds from it. Returns the folder.
inline std::string resCopy(const std::string& name) {
    const std::string folder = GameProcess::caseFolder() + "/" + name;
    for (const char* kind : {"images", "audio"}) {
        const fs::path from = fs::path(GameProcess::sourceDir()) / "res" / kind;
        const fs::path to = fs::path(folder) / "res" / kind;
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) {
            fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    }
    return folder;
}
// The path of one of its files, taken away from it.
inline std::string removeFromRes(const std::string& folder, const std::string& file) {
    const std::string path = folder + "/res/" + file;
    fs::remove(path);
    return path;
}

// The plain backdrop that shows where the world's edges are on screen: one
// colour with a frame of another, 8 texels of its 512 (half a world unit)
// wide along every edge.
constexpr Colour kBackdrop{0x3c, 0x96, 0xd2};
constexpr Colour kFrame{0xd2, 0x3c, 0x3c};
constexpr int kBackdropSize = 512;  // texels
constexpr int kFrameTexels = 8;
constexpr double kFrameUnits = kFrameTexels * 32.0 / kBackdropSize;
inline void writePlainBackdrop(const std::string& folder) {
    const std::string path = removeFromRes(folder, "images/background2.tga");
    TgaHeader header;
    header.width = kBackdropSize;
    header.height = kBackdropSize;
    std::vector<uint8_t> body;
    for (int y = 0; y < kBackdropSize; ++y) {
        for (int x = 0; x < kBackdropSize; ++x) {
            const bool framed =
                std::min({x, y, kBackdropSize - 1 - x, kBackdropSize - 1 - y}) < kFrameTexels;
            const Colour c = framed ? kFrame : kBackdrop;
            body.insert(body.end(), {static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.g),
                                     static_cast<uint8_t>(c.r)});
        }
    }
    writeBytes(path, tgaFile(header, body));
}

// What start-up prints, all of it, for a game started in folder: a line for
// each image in the order the game loads them, with its size as the file
// gives it (or "cannot read." for a file that is no image), then the sound
// line, which closes it.
inline std::string startUpLines(const std::string& folder) {
    std::string lines;
    for (const char* name : {"background2", "titlescreen", "instructions", "selector",
                             "vizidevStalk_green", "circle_black"}) {
        const std::string file = std::string("./res/images/") + name + ".tga";
        const Picture image = tgaPicture(folder + "/" + file);
        lines += "\nLoading texture " + file + "...";
        lines += image.width > 0
                     ? std::to_string(image.width) + "x" + std::to_string(image.height) + ":4"
                     : std::string("cannot read.");
    }
    return lines + "\nLoading sounds...done.";
}

// Continues a fixture with the keys alone, as a player does: c on the title
// page, Enter on the instructions, then a frame of play. No pointer moved,
// so no stem is ringed.
inline Json playGarden(GameProcess& game, const std::string& fixtureName) {
    keepGarden(game, fixtureName);
    game.step(1);
    game.key('c');
    game.key(kEnter);
    return game.step(1);
}

// The camera's visible rectangle on one side, and the world's edge there.
inline double viewEdge(const Json& state, Side side) {
    return state["camera"][sideName(side)].number();
}
inline double worldEdge(Side side) {
    switch (side) {
        case Side::Left:
            return kWorld.left;
        case Side::Right:
            return kWorld.right;
        case Side::Top:
            return kWorld.top;
        case Side::Bottom:
            return kWorld.bottom;
    }
    return 0;
}
inline bool meetsWorldEdge(const Json& state, Side side) {
    return std::fabs(viewEdge(state, side) - worldEdge(side)) <= kAtEdge;
}
// The view shows nothing beyond the world on any side.
inline bool insideWorld(const Json& state) {
    const Json& c = state["camera"];
    return c["left"].number() >= kWorld.left - kAtEdge &&
           c["right"].number() <= kWorld.right + kAtEdge &&
           c["bottom"].number() >= kWorld.bottom - kAtEdge &&
           c["top"].number() <= kWorld.top + kAtEdge;
}
// Where the pointer rests in the edge band on a side: a pixel from the
// window's edge, half way along it.
inline Pixel inEdgeBand(Side side) {
    switch (side) {
        case Side::Left:
            return {2, 400};
        case Side::Right:
            return {797, 400};
        case Side::Top:
            return {400, 2};
        case Side::Bottom:
            return {400, 797};
    }
    return {400, 400};
}
// The pointer rests in the band on side until the view meets the world's
// edge there (at most frames), then goes back to the middle of the window.
// Returns the state at the edge; a case checks that it got there.
inline Json scrollToEdge(GameProcess& game, Side side, int frames = 500) {
    const Pixel band = inEdgeBand(side);
    game.move(band.x, band.y);
    const Json there =
        game.stepUntil([side](const Json& now) { return meetsWorldEdge(now, side); }, frames);
    game.move(400, 400);
    return there;
}
// Presses key (w or s) until the half extent of the view reaches limit or
// stops changing; returns the state after the last press's frame.
inline Json zoomUntil(GameProcess& game, int key, double limit, int presses = 40) {
    Json now = game.step(1);
    for (int i = 0; i < presses; ++i) {
        const double before = now["camera"]["halfExtent"].number();
        if (key == 's' ? before <= limit : before >= limit) {
            break;
        }
        game.key(key);
        now = game.step(1);
        if (now["camera"]["halfExtent"].number() == before) {
            break;
        }
    }
    return now;
}

// The window pixel just above the root's base, where a right drag cuts all
// that grew from the root.
inline Pixel aboveRootBase(const Json& state) {
    const Json& root = state["plant"]["root"];
    const Pixel base = pixelOf(state, root["x"].number(), root["y"].number());
    return {base.x, base.y - 4};
}
// A right drag from just above the root's base, the button still held:
// pressed there, moved a pixel away and back, with no frame run. Returns
// where it was pressed.
inline Pixel cutFromRootBase(GameProcess& game, const Json& state) {
    const Pixel at = aboveRootBase(state);
    game.move(at.x, at.y);
    game.press(kRight, at.x, at.y);
    game.drag(at.x + 1, at.y - 1);
    game.drag(at.x, at.y - 2);
    return at;
}

// Runs xdotool on the case's display with these arguments; its exit status.
inline int xdotool(const GameProcess& game, const std::string& arguments) {
    const std::string line = "DISPLAY=" + game.display() + " xdotool " + arguments;
    return std::system(line.c_str());
}

// A case's game, started (with options, when given); the case stops at once
// when it does not start.
#define START_GAME(game) ASSERT_TRUE((game).start()) << (game).problem
#define START_GAME_WITH(game, options) ASSERT_TRUE((game).start(options)) << (game).problem

}  // namespace played
