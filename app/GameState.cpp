/*
 * Builds the state as text from the live singletons. gameStateJson writes the members in order and
 * leaves the plant and the ring to two helpers, which append to the same Json object. That builder
 * holds only the text and a comma flag, so members come out in call order and each open needs its
 * close. The plant is walked and encoded afresh on every call, so the cost grows with its stems.
 */
#include "app/GameState.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/Game.h"
#include "app/Garden.h"
#include "app/InputController.h"
#include "app/Photo.h"
#include "app/PlayerNotice.h"
#include "app/ReducedMotion.h"
#include "app/Screen.h"
#include "audio/SoundSystem.h"
#include "plant/GardenFile.h"
#include "plant/Plant.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/FallingBranches.h"
#include "view/Camera.h"

namespace {

// Appends JSON by hand: the state is flat and small, and the game has no
// other use for a JSON library.
class Json {
  public:
    Json& open(const char* key) {
        field(key);
        text += '{';
        // The new object's first member takes no comma.
        first = true;
        return *this;
    }
    Json& close() {
        text += '}';
        // The closed object is itself a member of the one around it, so whatever follows needs a
        // comma, even if the closed one was empty.
        first = false;
        return *this;
    }
    Json& number(const char* key, double value) {
        field(key);
        // The longest result, such as -1.7976931348623157e+308, is 24 characters and a terminator.
        char digits[32];
        // 17 significant digits give a double back exactly, and so a float.
        std::snprintf(digits, sizeof digits, "%.17g", value);
        text += digits;
        return *this;
    }
    Json& boolean(const char* key, bool value) {
        field(key);
        text += value ? "true" : "false";
        return *this;
    }
    Json& string(const char* key, const std::string& value) {
        field(key);
        text += '"';
        for (const char c : value) {
            if (c == '"' || c == '\\') {
                text += '\\';
                text += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                text += escape;
            } else {
                text += c;
            }
        }
        text += '"';
        return *this;
    }
    // Adds the outermost brace to a copy, leaving text open. Objects begun with open must be
    // closed before this.
    std::string done() { return text + '}'; }

  private:
    // Writes the comma and the key before a value. One flag serves all depths, since open sets it
    // and every member or close clears it: open a, number x 1, close, number b 2 gives
    // {"a":{"x":1},"b":2}. Keys are not escaped, so they must be plain literals.
    void field(const char* key) {
        if (!first) {
            text += ',';
        }
        first = false;
        if (key != nullptr) {
            text += '"';
            text += key;
            text += "\":";
        }
    }

    std::string text = "{";
    bool first = true;
};

// A value outside the three screens still gives a valid string.
const char* screenName(int screen) {
    switch (screen) {
        case Title:
            return "title";
        case Instructions:
            return "instructions";
        case Playing:
            return "playing";
        default:
            return "unknown";
    }
}

void addPlant(Json& json) {
    const std::vector<StemList::Entry>& entries = gPlant.stemList().entries();
    int growing = 0;
    int budding = 0;
    int height = 0;
    float left = 0, right = 0, bottom = 0, top = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Stem& stem = *entries[i].stem;
        growing += stem.state == Growing ? 1 : 0;
        budding += stem.state == Budding ? 1 : 0;
        // Depth counts from 0, so a stem at depth 3 makes the height 4; a plant without stems
        // stays at 0.
        height = std::max(height, stem.depth + 1);
        const float tipX = stem.x + stem.tipOffsetX();
        const float tipY = stem.y + stem.tipOffsetY();
        // The box starts at the first stem's base, not at the origin. Otherwise a new plant, whose
        // root stands at y 3.75, would report a bottom of 0. Without stems all four sides stay 0.
        if (i == 0) {
            left = right = stem.x;
            bottom = top = stem.y;
        }
        left = std::min({left, stem.x, tipX});
        right = std::max({right, stem.x, tipX});
        bottom = std::min({bottom, stem.y, tipY});
        top = std::max({top, stem.y, tipY});
    }
    // The checksum a garden file of the plant as it stands would carry.
    std::vector<uint8_t> bytes;
    // The stems are encoded before sealing, and the checksum is read only from the sealed bytes.
    encodeGardenStems(gPlant.stemList(), bytes);
    sealGarden(bytes);
    char checksum[16];
    // The file holds the checksum lowest byte first, so the bytes are taken in reverse: 78 56 34
    // 12 prints as 12345678.
    std::snprintf(checksum, sizeof checksum, "%02x%02x%02x%02x", bytes[kGardenChecksumAt + 3],
                  bytes[kGardenChecksumAt + 2], bytes[kGardenChecksumAt + 1],
                  bytes[kGardenChecksumAt]);

    json.open("plant")
        .number("stems", static_cast<double>(entries.size()))
        .number("growing", growing)
        .number("budding", budding)
        .number("height", height);
    // Without a root the same keys are written with zeros, so a reader finds the same shape for
    // any plant.
    const Stem* root = gPlant.roots.empty() ? nullptr : gPlant.roots.front();
    json.open("root")
        .number("x", root != nullptr ? root->x : 0)
        .number("y", root != nullptr ? root->y : 0)
        .number("length", root != nullptr ? root->length : 0)
        .number("width", root != nullptr ? root->width : 0)
        .number("angle", root != nullptr ? root->angle + root->sway : 0)
        .close();
    json.open("bounds")
        .number("left", left)
        .number("right", right)
        .number("bottom", bottom)
        .number("top", top)
        .close();
    json.string("checksum", checksum).number("changes", static_cast<double>(gPlant.changes));
    // Closes the plant, which has stayed open around root and bounds.
    json.close();
}

void addRing(Json& json) {
    const Stem* ringed = gPlant.hovered;
    // Stays -1 when no stem is ringed, or when the ringed one is not in the list.
    int index = -1;
    if (ringed != nullptr) {
        const std::vector<StemList::Entry>& entries = gPlant.stemList().entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Compared by address, as the index is only a place in the current list and can change
            // when the plant does.
            if (entries[i].stem == ringed) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    // Counts only while a stem is ringed; without one the answer is "none", whatever this flag
    // says.
    const bool keys = InputController::instance().ringFromKeys;
    json.open("ring")
        .number("stem", index)
        .string("by", ringed == nullptr ? "none"
                      : keys            ? "keys"
                                        : "pointer")
        .number("x", ringed != nullptr ? ringed->x + ringed->tipOffsetX() : 0)
        .number("y", ringed != nullptr ? ringed->y + ringed->tipOffsetY() : 0)
        .number("depth", ringed != nullptr ? ringed->depth : 0)
        .number("height", ringed != nullptr ? ringed->height : 0)
        .close();
}

}  // namespace

std::string gameStateJson() {
    const Game& game = Game::instance();
    const Camera& camera = Camera::instance();
    const InputController& input = InputController::instance();
    // Not const like the others, because fileName may ask the writer which name a new garden was
    // given.
    Garden& garden = Garden::instance();
    // The offset moves the world under the view, so the centre is its negative: an offset of 3
    // puts the centre at -3.
    const double centreX = -camera.getOffsetX();
    const double centreY = -camera.getOffsetY();
    // The spans stretch the half extent for each axis. With a half extent of 10, a spanX of 1.5
    // and a centre at 2, the view runs from -13 to 17.
    const double halfX = camera.halfExtent() * camera.spanX();
    const double halfY = camera.halfExtent() * camera.spanY();

    Json json;
    json.string("screen", screenName(gScreen));
    json.open("clock")
        .boolean("stepped", clockStepped())
        .number("ms", gElapsedMillis())
        .number("frames", static_cast<double>(game.frames))
        .close();
    json.open("window")
        .number("width", camera.windowWidth)
        .number("height", camera.windowHeight)
        .close();
    json.open("camera")
        .number("x", centreX)
        .number("y", centreY)
        .number("halfExtent", camera.halfExtent())
        .number("left", centreX - halfX)
        .number("right", centreX + halfX)
        .number("bottom", centreY - halfY)
        .number("top", centreY + halfY)
        .number("scrollX", camera.scrollVelocityX)
        .number("scrollY", camera.scrollVelocityY)
        .close();
    const World& world = World::instance();
    json.open("world")
        .number("left", world.left)
        .number("right", world.right)
        .number("bottom", world.bottom)
        .number("top", world.top)
        .close();
    json.open("pointer").number("x", input.worldX).number("y", input.worldY).close();
    addPlant(json);
    addRing(json);
    const FallingBranches& falling = FallingBranches::instance();
    json.open("falling")
        .number("pieces", static_cast<double>(falling.pieceCount()))
        .number("stalks", static_cast<double>(falling.stalkCount()))
        .number("drop", falling.deepestDrop())
        .close();
    // Counts go through double, the one number type Json takes; it holds whole numbers exactly up
    // to 2 to the power 53.
    json.number("undo", static_cast<double>(gPlant.cutHistory().gestureCount()));
    json.boolean("cutting", input.cuttingShown);
    json.number("keyPresses", input.keyPresses);
    json.number("wheelSteps", input.wheelSteps);
    json.number("snips", SoundSystem::instance().effectsPlayed);
    json.boolean("muted", SoundSystem::instance().isMuted());
    json.boolean("reducedMotion", reducedMotion());
    json.boolean("photoRequested", Photo::instance().isRequested());
    json.string("notice", playerNotice());
    // Unsaved is false until a garden is chosen, and turns false again as soon as a save is handed
    // to the writer, which may be before the file is on the disk.
    json.open("garden")
        .boolean("chosen", garden.isChosen())
        .string("file", garden.fileName())
        .boolean("unsaved", garden.hasUnsavedChanges(gPlant))
        .close();
    return json.done();
}
