// The photograph: the same picture as the window at twice its size with no
// seam where its tiles meet, the PNG it makes, and where the desktop keeps it.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/InputController.h"
#include "app/Photo.h"
#include "app/PhotoAlbum.h"
#include "app/PhotoPng.h"
#include "app/Screen.h"
#include "plant/Plant.h"
#include "plant/Random.h"
#include "plant/Stem.h"
#include "plant/World.h"
#include "render/PlantDrawing.h"
#include "render/WorldImages.h"
#include "support/GlTestContext.h"
#include "support/TallPlant.h"
#include "support/TestImages.h"
#include "view/Camera.h"

namespace {

constexpr int kWindow = 800;  // px
constexpr int kPhoto = 1600;

// Window pixels, top row first, RGBA.
std::vector<uint8_t> frame(bool showRing) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera::instance().apply();
    WorldImages::instance().drawBackground();
    PlantDrawing::instance().draw(gPlant, showRing);
    glFinish();
    std::vector<uint8_t> bottomUp(kWindow * kWindow * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindow, kWindow, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> pixels(bottomUp.size());
    for (int y = 0; y < kWindow; ++y) {
        std::copy_n(bottomUp.begin() + (kWindow - 1 - y) * kWindow * 4, kWindow * 4,
                    pixels.begin() + y * kWindow * 4);
    }
    return pixels;
}

// The photo's 2 by 2 blocks averaged: the window's size.
std::vector<uint8_t> halved(const PhotoImage& photo) {
    std::vector<uint8_t> out(kWindow * kWindow * 4);
    for (int y = 0; y < kWindow; ++y) {
        for (int x = 0; x < kWindow; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        sum += photo.rgba[((2 * y + dy) * kPhoto + 2 * x + dx) * 4 + c];
                    }
                }
                out[(y * kWindow + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

bool apart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int pixel) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(a[pixel * 4 + c] - b[pixel * 4 + c]) > 8) {
            return true;
        }
    }
    return false;
}

// Mean difference between photo column x and the one left of it (or, across,
// row y and the one above it).
double lineStep(const PhotoImage& photo, int at, bool column) {
    long sum = 0;
    for (int i = 0; i < kPhoto; ++i) {
        const int here = column ? i * kPhoto + at : at * kPhoto + i;
        const int before = column ? here - 1 : here - kPhoto;
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(photo.rgba[here * 4 + c] - photo.rgba[before * 4 + c]);
        }
    }
    return static_cast<double>(sum) / (kPhoto * 3);
}

// A plant as a player grows one in a few minutes: buds asked for at random,
// a frame at a time, until it holds target stems, then grown to full size.
std::size_t growPlant(Plant& plant, std::size_t target) {
    randomInt(1);  // the one-time seeding from the clock, so that ours holds
    std::srand(11);
    Stem* root = new Stem();
    root->attach(nullptr, 0);
    root->y = 3.75f;
    plant.addRoot(root);
    std::vector<Stem*> stems = tall_plant::stems(plant);
    while (stems.size() < target) {
        for (std::size_t i = 0; i < stems.size() / 20 + 1; ++i) {
            stems[static_cast<std::size_t>(std::rand()) % stems.size()]->bud();
        }
        for (int frame = 0; frame < 7; ++frame) {
            plant.update(1.0f / 60);
        }
        stems = tall_plant::stems(plant);
    }
    for (int frame = 0; frame < 120; ++frame) {
        plant.update(1.0f / 60);
    }
    return tall_plant::stems(plant).size();
}

struct View {
    const char* name;
    double centreX, centreY, offsetZ;
    bool ringInView;
};

// A browser's canvas may have any size: the photo is a whole number of its
// tiles each way, with a longer side of at least 1600 pixels, and no more
// tiles than that takes.
TEST(PhotoTiles, TheLongerSideIsAtLeast1600PixelsInWholeTiles) {
    struct Case {
        int width, height, tiles;
    };
    const Case cases[] = {{800, 800, 2},   {1170, 2532, 1}, {2532, 1170, 1},
                          {390, 844, 2},   {799, 100, 3},   {1600, 900, 1},
                          {1599, 1599, 2}, {1, 1, 1600},    {0, 0, 1}};
    for (const Case& c : cases) {
        const int tiles = Photo::tilesFor(c.width, c.height);
        EXPECT_EQ(tiles, c.tiles) << c.width << " by " << c.height;
        if (c.width > 0) {
            EXPECT_GE(std::max(c.width, c.height) * tiles, 1600);
            EXPECT_LT(std::max(c.width, c.height) * (tiles - 1), 1600);
        }
    }
}

TEST(PhotoPicture, IsTheWindowsPictureAtTwiceItsSizeWithoutTheRingOrASeam) {
    REQUIRE_GL_CONTEXT();
    resetGameView();
    WorkingFolder folder;
    for (const char* name :
         {"background2.tga", "vizidevStalk_green.tga", "circle_black.tga", "selector.tga"}) {
        std::filesystem::copy_file(std::string(VIZIDEV_SOURCE_DIR) + "/res/images/" + name,
                                   folder.image(name));
    }
    testing::internal::CaptureStdout();
    WorldImages::instance().loadImages();
    PlantDrawing::instance().init();
    const std::size_t stems = growPlant(gPlant, 1500);
    testing::internal::GetCapturedStdout();
    // The ring on a branch of middle width with its tip high up, over the
    // backdrop, where it shows.
    for (Stem* stem : tall_plant::stems(gPlant)) {
        if (stem->width > 0.2f && stem->width < 0.6f &&
            (gPlant.hovered == nullptr || stem->y > gPlant.hovered->y)) {
            gPlant.hovered = stem;
        }
    }
    ASSERT_NE(gPlant.hovered, nullptr);
    // Closest, the root's stalk, the plant's thickest, fills most of the view.
    const Stem& root = *gPlant.roots.front();
    ASSERT_GT(root.width, 1.0f);

    Camera& camera = Camera::instance();
    for (const View& view :
         {View{"the whole world", 0, 16, -16, true}, View{"as play begins", 0, 10, -10, true},
          View{"closest, over the trunk", root.x + root.width * 0.4, root.y + 1.5, -1, false}}) {
        SCOPED_TRACE(view.name);
        camera.offsetX = -view.centreX;
        camera.offsetY = -view.centreY;
        camera.offsetZ = view.offsetZ;
        const std::vector<uint8_t> withRing = frame(true);
        const std::vector<uint8_t> window = frame(false);
        const PhotoImage photo = Photo::instance().take(Game::drawPlayingScene);
        ASSERT_EQ(photo.width, kPhoto);
        ASSERT_EQ(photo.height, kPhoto);
        EXPECT_EQ(photo.stems, stems);
        const std::vector<uint8_t> small = halved(photo);
        // Drawn at its own size, not the window's picture enlarged: edges
        // fall inside 2 by 2 blocks.
        int mixedBlocks = 0;
        for (int y = 0; y < kPhoto; y += 2) {
            for (int x = 0; x < kPhoto; x += 2) {
                const uint8_t* p = &photo.rgba[(y * kPhoto + x) * 4];
                mixedBlocks +=
                    !std::equal(p, p + 4, p + 4) || !std::equal(p, p + 8, p + kPhoto * 4);
            }
        }
        EXPECT_GE(mixedBlocks, 1000);

        // The photo takes four samples where the window takes one, so where
        // an edge of the plant crosses a pixel the two differ, by up to half
        // the contrast: those pixels are checked on their own. Elsewhere,
        // away from the seams (checked below), the pictures agree.
        int counted = 0;
        int different = 0;
        int edges = 0;
        int edgesOutside = 0;
        int ringPixels = 0;
        int ringInPhoto = 0;
        int dark = 0;
        double weight[2] = {0, 0};  // the window's darkness, then the photo's
        double sumX[2] = {0, 0};
        double sumY[2] = {0, 0};
        for (int y = 1; y < kWindow - 1; ++y) {
            for (int x = 1; x < kWindow - 1; ++x) {
                const int pixel = y * kWindow + x;
                dark += window[pixel * 4] < 64 && window[pixel * 4 + 1] < 64;
                for (int i = 0; i < 2; ++i) {
                    const double darkness = 255 - (i == 0 ? window : small)[pixel * 4 + 1];
                    weight[i] += darkness;
                    sumX[i] += darkness * x;
                    sumY[i] += darkness * y;
                }
                if (apart(withRing, window, pixel)) {
                    ++ringPixels;
                    ringInPhoto += !apart(small, withRing, pixel);
                }
                if (std::abs(x - kWindow / 2) <= 2 || std::abs(y - kWindow / 2) <= 2) {
                    continue;
                }
                bool edge = false;
                bool inside = true;
                for (int c = 0; c < 3; ++c) {
                    int low = 255;
                    int high = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int v = window[((y + dy) * kWindow + x + dx) * 4 + c];
                            low = std::min(low, v);
                            high = std::max(high, v);
                        }
                    }
                    edge = edge || high - low > 16;
                    const int v = small[pixel * 4 + c];
                    inside = inside && v >= low - 8 && v <= high + 8;
                }
                if (edge) {
                    ++edges;
                    edgesOutside += !inside;
                } else {
                    ++counted;
                    different += apart(small, window, pixel);
                }
            }
        }
        std::printf(
            "%s: %d of %d pixels off the plant's edges differ by more than 8/255; "
            "%d of %d on its edges lie outside what is around them in the window\n",
            view.name, different, counted, edgesOutside, edges);
        // A plant in view, and backdrop beside it.
        EXPECT_GT(dark, kWindow * kWindow / 50);
        EXPECT_LT(dark, kWindow * kWindow * 49 / 50);
        EXPECT_LE(different, counted / 200) << different << " of " << counted << " pixels differ";
        // On an edge the photo's pixel blends what lies around it in the
        // window: not darker or lighter than all of that.
        EXPECT_LE(edgesOutside, edges / 100) << edgesOutside << " of " << edges;
        // As dark in all, and in the same place to a tenth of a pixel: the
        // photo is not shifted against the window.
        EXPECT_NEAR(weight[1] / weight[0], 1, 0.01);
        EXPECT_NEAR(sumX[1] / weight[1], sumX[0] / weight[0], 0.1);
        EXPECT_NEAR(sumY[1] / weight[1], sumY[0] / weight[0], 0.1);
        // The ring shows in the window, not in the photo.
        if (view.ringInView) {
            EXPECT_GE(ringPixels, 20);
            EXPECT_LE(ringInPhoto, ringPixels / 10);
        }
        // The picture changes smoothly across the tile edges, column 800 and
        // row 800, as across the lines around them.
        for (const bool column : {true, false}) {
            double around = 0;
            for (int at = kPhoto / 2 - 12; at <= kPhoto / 2 + 12; ++at) {
                if (at != kPhoto / 2) {
                    around = std::max(around, lineStep(photo, at, column));
                }
            }
            EXPECT_LE(lineStep(photo, kPhoto / 2, column), around + 0.5)
                << (column ? "column" : "row") << " 800 stands out";
        }
        // The photo leaves the window's projection as it was.
        EXPECT_EQ(frame(false), window);
    }
    expectDrawStateRestored();
}

// Chunk by chunk: type, data, and whether its CRC holds.
struct Chunk {
    std::string type;
    std::string data;
    bool crcHolds;
};

std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
    std::vector<Chunk> out;
    auto big = [&png](std::size_t at) {
        return uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 |
               png[at + 3];
    };
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = big(at);
        if (at + 12 + length > png.size()) {
            break;
        }
        const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + at + 4, length + 4);
        out.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                       std::string(png.begin() + at + 8, png.begin() + at + 8 + length),
                       crc == big(at + 8 + length)});
        at += 12 + length;
    }
    return out;
}

TEST(PhotoPng, DecodesToTheSamePixelsAndNamesTheGameAndItsStems) {
    PhotoImage photo;
    photo.width = 37;  // odd sizes: no row padding to hide behind
    photo.height = 23;
    photo.stems = 1234;
    for (int i = 0; i < photo.width * photo.height; ++i) {
        photo.rgba.insert(photo.rgba.end(),
                          {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i / 3),
                           static_cast<uint8_t>(255 - i % 256), 255});
    }
    const std::vector<uint8_t> png = encodePhotoPng(photo);
    ASSERT_FALSE(png.empty());

    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width,
                                             &height, &channels, 4);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(width, photo.width);
    EXPECT_EQ(height, photo.height);
    EXPECT_EQ(channels, 3);  // opaque: no alpha stored
    EXPECT_TRUE(std::equal(photo.rgba.begin(), photo.rgba.end(), decoded));
    stbi_image_free(decoded);

    const std::vector<Chunk> list = chunks(png);
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list.front().type, "IHDR");
    EXPECT_EQ(list.back().type, "IEND");
    for (const Chunk& chunk : list) {
        EXPECT_TRUE(chunk.crcHolds) << chunk.type;
    }
    const auto text =
        std::find_if(list.begin(), list.end(), [](const Chunk& c) { return c.type == "tEXt"; });
    ASSERT_NE(text, list.end());
    EXPECT_EQ(text->data,
              std::string("Description\0A plant of 1234 stems, grown in The Vizidev", 55));
    EXPECT_EQ(photoDescription(1), "A plant of 1 stem, grown in The Vizidev");

    std::vector<uint8_t> notPng(png.begin() + 1, png.end());
    const std::vector<uint8_t> before = notPng;
    EXPECT_FALSE(addPngText(notPng, "Description", "x"));
    EXPECT_EQ(notPng, before);
}

// Sets the environment for one case and puts it back.
class Environment {
  public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~Environment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->had) {
                setenv(it->name, it->value.c_str(), 1);
            } else {
                unsetenv(it->name);
            }
        }
    }

  private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved;
};

TEST(PhotoFolder, IsThePlayersPicturesFolderFromTheirUserDirectories) {
    ScratchFolder scratch;
    const std::string home = scratch.path("home");
    std::filesystem::create_directories(home + "/.config");
    std::filesystem::create_directories(scratch.path("config"));
    struct Case {
        const char* what;
        const char* configHome;  // nullptr: unset
        const char* userDirs;    // nullptr: no file
        std::string expected;
    };
    const Case cases[] = {
        {"no user-dirs.dirs", nullptr, nullptr, home + "/Pictures/The Vizidev"},
        {"under the home folder", nullptr,
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         home + "/Bilder/The Vizidev"},
        {"an absolute path, slash at the end", nullptr, "XDG_PICTURES_DIR=\"/srv/photos/\"\n",
         "/srv/photos/The Vizidev"},
        {"turned off: the home folder itself", nullptr, "XDG_PICTURES_DIR=\"$HOME/\"\n",
         home + "/Pictures/The Vizidev"},
        {"a relative path is not allowed", nullptr, "XDG_PICTURES_DIR=\"Pictures2\"\n",
         home + "/Pictures/The Vizidev"},
        {"the last line wins", nullptr,
         "XDG_PICTURES_DIR=\"$HOME/One\"\nXDG_PICTURES_DIR=\"$HOME/Two\"\n",
         home + "/Two/The Vizidev"},
        {"XDG_CONFIG_HOME holds the file", "config", "XDG_PICTURES_DIR=\"/elsewhere\"\n",
         "/elsewhere/The Vizidev"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string configFolder =
            c.configHome != nullptr ? scratch.path(c.configHome) : home + "/.config";
        std::filesystem::remove(home + "/.config/user-dirs.dirs");
        std::filesystem::remove(scratch.path("config/user-dirs.dirs"));
        if (c.userDirs != nullptr) {
            std::ofstream(configFolder + "/user-dirs.dirs") << c.userDirs;
        }
        Environment environment;
        environment.set("HOME", home.c_str());
        environment.set("XDG_CONFIG_HOME",
                        c.configHome != nullptr ? configFolder.c_str() : nullptr);
        EXPECT_EQ(photoFolder(), c.expected);
    }
}

PhotoImage smallPhoto(time_t when) {
    PhotoImage photo;
    photo.width = 16;
    photo.height = 16;
    photo.rgba.assign(16 * 16 * 4, 200);
    photo.stems = 3;
    photo.takenAt = when;
    return photo;
}

TEST(PhotoAlbum, KeepsPhotosInThePicturesFolderNamedByTheirTimeAndSaysWhere) {
    ScratchFolder scratch;
    Environment environment;
    environment.set("HOME", scratch.path("home").c_str());
    environment.set("XDG_CONFIG_HOME", nullptr);
    const std::string folder = scratch.path("home") + "/Pictures/The Vizidev";

    testing::internal::CaptureStdout();
    // Two in one second, and a third in the next.
    keepPhoto(smallPhoto(1767225600));  // 2026-01-01T00:00:00Z
    keepPhoto(smallPhoto(1767225600));
    keepPhoto(smallPhoto(1767225601));
    waitForPhotos();
    const std::string console = testing::internal::GetCapturedStdout();
    for (const char* name :
         {"2026-01-01T00-00-00Z.png", "2026-01-01T00-00-00Z-2.png", "2026-01-01T00-00-01Z.png"}) {
        const std::string path = folder + "/" + name;
        EXPECT_NE(console.find("\nSaved a photo to " + path), std::string::npos) << console;
        int width = 0;
        int height = 0;
        int channels = 0;
        stbi_uc* decoded = stbi_load(path.c_str(), &width, &height, &channels, 3);
        ASSERT_NE(decoded, nullptr) << path;
        EXPECT_EQ(width, 16);
        EXPECT_EQ(decoded[0], 200);
        stbi_image_free(decoded);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              3);
}

// A game killed while it wrote a photo leaves its temporary file; the next
// photo removes it once it is an hour old, and leaves a younger one, which may
// be another game's photo under way.
TEST(PhotoAlbum, APhotoRemovesTheTemporaryFileAKilledGameLeft) {
    ScratchFolder scratch;
    Environment environment;
    environment.set("HOME", scratch.path("home").c_str());
    environment.set("XDG_CONFIG_HOME", nullptr);
    const std::string folder = scratch.path("home") + "/Pictures/The Vizidev";
    std::filesystem::create_directories(folder);
    const std::string old = ".2025-06-01T10-00-00Z.png.4242.tmp";
    const std::string young = ".2025-06-01T10-00-00Z-2.png.4243.tmp";
    const auto now = std::filesystem::file_time_type::clock::now();
    std::ofstream(folder + "/" + old) << "cut short";
    std::ofstream(folder + "/" + young) << "under way";
    std::filesystem::last_write_time(folder + "/" + old, now - std::chrono::hours(2));
    std::filesystem::last_write_time(folder + "/" + young, now - std::chrono::minutes(10));

    testing::internal::CaptureStdout();
    keepPhoto(smallPhoto(1767225600));
    waitForPhotos();
    testing::internal::GetCapturedStdout();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{young, "2026-01-01T00-00-00Z.png"}));
}

TEST(PhotoAlbum, AFileWhereTheFolderShouldBeGivesOneLineAndNothingElse) {
    ScratchFolder scratch;
    Environment environment;
    environment.set("HOME", scratch.path("home").c_str());
    environment.set("XDG_CONFIG_HOME", nullptr);
    std::filesystem::create_directories(scratch.path("home") + "/Pictures");
    std::ofstream(scratch.path("home") + "/Pictures/The Vizidev") << "not a folder";

    testing::internal::CaptureStdout();
    keepPhoto(smallPhoto(1767225600));
    waitForPhotos();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "\nCannot save the photo in " + scratch.path("home") +
                           "/Pictures/The Vizidev: making the folder: Not a directory.");
    // The next photo is kept once the folder can be made.
    std::filesystem::remove(scratch.path("home") + "/Pictures/The Vizidev");
    testing::internal::CaptureStdout();
    keepPhoto(smallPhoto(1767225600));
    waitForPhotos();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Saved a photo to"), std::string::npos);
}

}  // namespace

namespace {

TEST(PhotoKey, PTakesAPhotoWhilePlayingOnly) {
    for (const int screen : {Title, Instructions}) {
        gScreen = screen;
        InputController::instance().pressKey('p');
        EXPECT_FALSE(Photo::instance().isRequested()) << "on screen " << screen;
    }
    gScreen = Playing;
    InputController::instance().pressKey('P');
    EXPECT_FALSE(Photo::instance().isRequested());
    InputController::instance().pressKey('p');
    EXPECT_TRUE(Photo::instance().isRequested());
}

}  // namespace
