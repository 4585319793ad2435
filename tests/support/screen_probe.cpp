// A small tool for the script tests that play the real game: it takes
// screenshots of the game's window and measures them. Every command prints
// one line of key=value pairs that a shell script can read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: screen_probe COMMAND ...\n"
    "  grab WINDOW OUT.ppm            screenshot of the window\n"
    "  match SHOT.ppm REF.ppm         SHOT averaged down to REF's size, compared block by block\n"
    "  dark SHOT.ppm [X0 Y0 X1 Y1]    dark pixels (the plant) in [X0,X1) x [Y0,Y1)\n"
    "  share SHOT.ppm RRGGBB          fraction of pixels close to a colour\n";

// Pixels with no channel above this are the plant: its stalks, joints and
// ring are drawn black through their images' alpha.
const int kDarkLimit = 64;
// A pixel has a given colour when every channel is within this of it.
const int kColourTolerance = 40;

[[noreturn]] void die(const std::string& message) {
    std::fprintf(stderr, "screen_probe: %s\n", message.c_str());
    std::exit(2);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // top row first, three bytes a pixel

    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

struct Rgb {
    int r, g, b;
};

Rgb parseColour(const char* hex) {
    unsigned value = 0;
    if (std::strlen(hex) != 6 || std::sscanf(hex, "%6x", &value) != 1) {
        die(std::string("not a colour RRGGBB: ") + hex);
    }
    return {static_cast<int>(value >> 16 & 0xff), static_cast<int>(value >> 8 & 0xff),
            static_cast<int>(value & 0xff)};
}

// Whole pixels; a script's arithmetic may hand over fractions, which round.
int parseInt(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(std::fabs(value) < 1e9)) {
        die(std::string("not a number: ") + text);
    }
    return static_cast<int>(std::lround(value));
}

bool isDark(const uint8_t* p) {
    return p[0] <= kDarkLimit && p[1] <= kDarkLimit && p[2] <= kDarkLimit;
}

bool isColour(const uint8_t* p, Rgb c) {
    return std::abs(p[0] - c.r) <= kColourTolerance && std::abs(p[1] - c.g) <= kColourTolerance &&
           std::abs(p[2] - c.b) <= kColourTolerance;
}

// Binary PPM (P6, maxval 255), as written by grab and by ImageMagick.
Image readPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        die("cannot open " + path);
    }
    std::string magic;
    int maxval = 0;
    Image image;
    in >> magic >> image.width >> image.height >> maxval;
    if (!in || magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0 ||
        image.width > 16384 || image.height > 16384) {
        die(path + " is not an 8-bit binary PPM");
    }
    in.get();  // the single whitespace before the pixels
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
    if (!in) {
        die(path + " is cut short");
    }
    return image;
}

void writePpm(const std::string& path, const Image& image) {
    const std::string partial = path + ".part";
    std::ofstream out(partial, std::ios::binary);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()),
              static_cast<std::streamsize>(image.rgb.size()));
    out.close();
    // Renamed into place, so a reader never sees half a shot.
    if (!out || std::rename(partial.c_str(), path.c_str()) != 0) {
        die("cannot write " + path);
    }
}

Display* openDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        die("cannot open the display");
    }
    return display;
}

// A window that is gone or unmapped raises an X error; report it as a
// failure of this command instead of ending in Xlib's default handler.
int gXError = 0;
int recordXError(Display*, XErrorEvent* event) {
    gXError = event->error_code;
    return 0;
}

Window parseWindow(const char* text) {
    return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

unsigned channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    const unsigned value = static_cast<unsigned>((pixel >> shift) & mask);
    return mask == 255 ? value : value * 255 / static_cast<unsigned>(mask);
}

int grab(Window window, const std::string& path) {
    Display* display = openDisplay();
    XSetErrorHandler(recordXError);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || gXError != 0) {
        die("no such window");
    }
    XImage* ximage = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                               static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(display, False);
    if (ximage == nullptr || gXError != 0) {
        die("cannot read the window's pixels");
    }
    Image image;
    image.width = ximage->width;
    image.height = ximage->height;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(ximage, x, y);
            *out++ = static_cast<uint8_t>(channel(pixel, ximage->red_mask));
            *out++ = static_cast<uint8_t>(channel(pixel, ximage->green_mask));
            *out++ = static_cast<uint8_t>(channel(pixel, ximage->blue_mask));
        }
    }
    XDestroyImage(ximage);
    XCloseDisplay(display);
    writePpm(path, image);
    std::printf("width=%d height=%d\n", image.width, image.height);
    return 0;
}

struct Region {
    int x0, y0, x1, y1;
};

Region regionArgs(int argc, char** argv, int first, const Image& image) {
    Region region{0, 0, image.width, image.height};
    if (argc >= first + 4) {
        region = {parseInt(argv[first]), parseInt(argv[first + 1]), parseInt(argv[first + 2]),
                  parseInt(argv[first + 3])};
    }
    region.x0 = std::clamp(region.x0, 0, image.width);
    region.x1 = std::clamp(region.x1, 0, image.width);
    region.y0 = std::clamp(region.y0, 0, image.height);
    region.y1 = std::clamp(region.y1, 0, image.height);
    return region;
}

// Count and bounding box (inclusive) of the pixels that pass a test; -1 for none.
struct Box {
    long count = 0;
    int left = -1, top = -1, right = -1, bottom = -1;

    void add(int x, int y) {
        if (count++ == 0) {
            left = right = x;
            top = bottom = y;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void print() const {
        std::printf("count=%ld left=%d top=%d right=%d bottom=%d\n", count, left, top, right,
                    bottom);
    }
};

int dark(const Image& image, Region region) {
    Box box;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            if (isDark(image.at(x, y))) {
                box.add(x, y);
            }
        }
    }
    box.print();
    return 0;
}

int share(const Image& image, Rgb colour) {
    long count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            count += isColour(image.at(x, y), colour) ? 1 : 0;
        }
    }
    std::printf("share=%.4f\n",
                static_cast<double>(count) / (static_cast<double>(image.width) * image.height));
    return 0;
}

// The shot averaged over blocks down to the reference's size (the page as
// ImageMagick scaled it), then the mean and the largest block difference, per
// channel, on the 0 to 255 scale. Averaging over blocks makes the comparison
// blind to how the game filters the image and sensitive to anything drawn
// over it.
int match(const Image& shot, const Image& ref) {
    if (ref.width > shot.width || ref.height > shot.height) {
        die("the reference is larger than the shot");
    }
    double total = 0;
    double largest = 0;
    int worstX = 0, worstY = 0;
    for (int by = 0; by < ref.height; ++by) {
        const int y0 = by * shot.height / ref.height;
        const int y1 = (by + 1) * shot.height / ref.height;
        for (int bx = 0; bx < ref.width; ++bx) {
            const int x0 = bx * shot.width / ref.width;
            const int x1 = (bx + 1) * shot.width / ref.width;
            double sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += shot.at(x, y)[c];
                    }
                }
            }
            const double n = static_cast<double>(x1 - x0) * (y1 - y0);
            double difference = 0;
            for (int c = 0; c < 3; ++c) {
                difference += std::fabs(sum[c] / n - ref.at(bx, by)[c]) / 3;
            }
            total += difference;
            if (difference > largest) {
                largest = difference;
                worstX = (x0 + x1) / 2;
                worstY = (y0 + y1) / 2;
            }
        }
    }
    std::printf("mean=%.1f max=%.1f worst_x=%d worst_y=%d\n", total / (ref.width * ref.height),
                largest, worstX, worstY);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "grab" && argc == 4) {
        return grab(parseWindow(argv[2]), argv[3]);
    }
    if (command == "match" && argc == 4) {
        return match(readPpm(argv[2]), readPpm(argv[3]));
    }
    if (command == "dark" && (argc == 3 || argc == 7)) {
        const Image image = readPpm(argv[2]);
        return dark(image, regionArgs(argc, argv, 3, image));
    }
    if (command == "share" && argc == 4) {
        return share(readPpm(argv[2]), parseColour(argv[3]));
    }
    std::fputs(kUsage, stderr);
    return 2;
}
