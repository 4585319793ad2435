// The player's gardens: the last one brought back on request, and the one
// being played saved every 30 seconds of play, a second of play after the
// player buds or cuts, and when the game ends. Each
// garden is a file of its own, named by the time it was begun; the game never
// overwrites or deletes another garden's file. The format is
// plant/GardenFile's, the disk app/GardenDisk's, the writing GardenWriter's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/GardenWriter.h"

#include <ctime>

class Plant;

// The wall clock that names new gardens; the system's unless a test swaps it.
extern time_t (*gWallClock)();

// "2025-01-31T12-00-00Z": a time in UTC, as gardens and photos are named, so
// that names sort by time in every time zone.
std::string timeName(time_t when);

class Garden {
  public:
    static Garden& instance();

    // Gardens are kept in folder from now on: the entry point opens the
    // player's (gardenFolder). Until then, as in tests and benchmarks,
    // nothing is read or written. A garden begun before (a click on the title
    // page while a browser still reads its stored gardens) goes on, and is
    // saved into folder at the next frame of play; otherwise no garden is
    // chosen yet.
    void open(const std::string& folder);

    enum class Continued {
        NothingSaved,  // no garden to go on with: nothing changed
        Continued,     // the last garden's stems are the plant's now
        NewPlant,  // the last garden could not be read (said on the console): the plant stays new
    };
    // The title page's c.
    Continued continueLast(Plant& plant);
    // A garden file the player gave (the desktop's command line, the page's
    // Open a garden file): its stems become the plant's as a new garden of
    // this game, begun now and saved at once.
    // The garden played until then is saved first. The file given is never
    // written to. false with problem when the bytes are not a garden: then
    // nothing changed.
    bool continueCopy(const std::vector<uint8_t>& bytes, Plant& plant, std::string& problem);
    // The same, reading the file at path first.
    bool continueFile(const std::string& path, Plant& plant, std::string& problem);
    // Whether c has a garden to go on with (the page offers Continue then).
    bool hasSaved() const;
    // The title page's click: the plant is a new garden, begun now.
    void beginNew();
    // Another copy of the game keeps the file this garden is saved in (a
    // second browser tab): the garden goes on as a new one, saved at once.
    void fileTaken(const std::string& file, Plant& plant);
    // Every playing frame: counts the time played and saves every 30 seconds
    // of it, and a second after the player's changes (Plant::changes).
    void played(double seconds, Plant& plant);
    // Saves the garden being played, on the writer's thread: here only the
    // stems are copied.
    void save(Plant& plant);
    // Saves the garden if it has been played (in the browser, when the page
    // is hidden).
    void saveIfPlayed(Plant& plant);
    // The game ends: saves the garden if it was played, and returns once the
    // save is on the disk or has failed. Later calls do nothing.
    void end(Plant& plant);
    // Returns once every save handed to the writer is on the disk or has failed.
    void waitForSaves();

    // A garden is being played: begun or continued on the title page.
    bool isChosen() const { return chosen; }
    // The player has budded, cut or undone since the last save was handed
    // to the writer.
    bool hasUnsavedChanges(const Plant& plant) const;
    // The folder the last garden was looked for in, or "" while closed.
    const std::string& folderPath() const { return folder; }
    // The file of the garden being played, once it has one ("" before).
    std::string fileName();

  private:
    std::string folder;
    std::string name;       // the continued garden's file, or the new one's time
    bool isNew = false;     // its file is named at its first save
    bool unplaced = false;  // a new garden not yet saved: it takes a name of its own
    bool chosen = false;    // by a click or c on the title page
    bool playing = false;
    bool ended = false;
    double sincePlayedSave = 0;      // s
    double sinceChange = 0;          // s of play since a change not yet saved
    unsigned long savedChanges = 0;  // Plant::changes at the last save
    GardenWriter writer;
};
