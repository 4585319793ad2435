// What the cases of the game played share: the gardens they start from, and
// reading the gardens the game leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/GameProcess.h"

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

// A case's game, started (with options, when given); the case stops at once
// when it does not start.
#define START_GAME(game) ASSERT_TRUE((game).start()) << (game).problem
#define START_GAME_WITH(game, options) ASSERT_TRUE((game).start(options)) << (game).problem

}  // namespace played
