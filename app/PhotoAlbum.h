// Where photographs go, what differs between targets, one file each, chosen
// by the build: on the desktop a PNG in the player's pictures folder, encoded
// and written on a thread of its own (app/PhotoAlbum_desktop.cpp); in the
// browser a download (app/PhotoAlbum_web.cpp).
#pragma once

#include <string>

#include "app/PhotoImage.h"

// Takes the photo over; says on the console where it went, or why it could not.
void keepPhoto(PhotoImage photo);
// False while so many photos wait to be kept that another would hold too much
// memory (each is 10 MB until encoded).
bool photoAlbumHasRoom();
// Returns once every photo handed over has been kept or has failed.
void waitForPhotos();
// The folder photos are kept in: "PICTURES/The Vizidev", PICTURES being the
// player's XDG user directory (user-dirs.dirs under XDG_CONFIG_HOME), else
// ~/Pictures. Empty where there is none (no home folder, or the browser,
// which downloads them).
std::string photoFolder();
