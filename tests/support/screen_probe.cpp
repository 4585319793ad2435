// A small tool for the script tests that play the real game: it takes
// screenshots of the game's window, measures them, asks the window to close
// the way a window manager does, and measures captured sound. Every command
// prints one line of key=value pairs that a shell script can read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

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
    "  close WINDOW                   send WM_DELETE_WINDOW, as a window manager would\n"
    "  resize WINDOW W H              ask for another size; prints the size the server gave\n"
    "  match SHOT.ppm REF.ppm         SHOT averaged down to REF's size, compared block by block\n"
    "  dark SHOT.ppm [X0 Y0 X1 Y1]    dark pixels (the plant) in [X0,X1) x [Y0,Y1)\n"
    "  diff A.ppm B.ppm [X0 Y0 X1 Y1] pixels that differ between two shots\n"
    "  kept A.ppm B.ppm               A's dark pixels, and how many of them B has dark\n"
    "                                 within 2 pixels\n"
    "  share SHOT.ppm RRGGBB          fraction of pixels close to a colour\n"
    "  edges SHOT.ppm RRGGBB          black and frame-coloured bands along each side\n"
    "  sound FILE                     a WAV file, or raw 16-bit stereo at 44100 Hz\n";

// Pixels with no channel above this are the plant: its stalks, joints and
// ring are drawn black through their images' alpha.
const int kDarkLimit = 64;
// The clear colour is pure black; a little slack for rounding.
const int kBlackLimit = 16;
// Two shots differ at a pixel when a channel moves by more than this.
const int kDiffLimit = 32;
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

bool isBlack(const uint8_t* p) {
    return p[0] <= kBlackLimit && p[1] <= kBlackLimit && p[2] <= kBlackLimit;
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

// What a window manager sends when the user closes a window that takes part
// in WM_DELETE_WINDOW: a ClientMessage of type WM_PROTOCOLS.
int closeWindow(Window window) {
    Display* display = openDisplay();
    XSetErrorHandler(recordXError);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    Atom* offered = nullptr;
    int count = 0;
    bool takesPart = false;
    if (XGetWMProtocols(display, window, &offered, &count)) {
        takesPart = std::find(offered, offered + count, deleteWindow) != offered + count;
        XFree(offered);
    }

    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (gXError != 0) {
        die("no such window");
    }
    std::printf("sent=1 offered=%d\n", takesPart ? 1 : 0);
    return 0;
}

// Asks for another size and prints the size that the server then reports
// for the window (its ConfigureNotify), which the game cannot have undone
// yet, whatever it does next.
int resize(Window window, int width, int height) {
    Display* display = openDisplay();
    XSetErrorHandler(recordXError);
    XSelectInput(display, window, StructureNotifyMask);
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
    if (gXError != 0) {
        die("no such window");
    }
    // The event follows the request at once; the count only bounds the wait.
    for (int tries = 0; tries < 500; ++tries) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ConfigureNotify && event.xconfigure.window == window) {
                std::printf("width=%d height=%d\n", event.xconfigure.width,
                            event.xconfigure.height);
                XCloseDisplay(display);
                return 0;
            }
        }
        usleep(10000);
    }
    die("the server reported no new size");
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

// What of one shot's plant another still shows, a little swayed: the dark
// pixels of a, and those with a dark pixel of b within kKeptRadius.
const int kKeptRadius = 2;
int kept(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) {
        die("the shots differ in size");
    }
    long count = 0;
    long keptCount = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!isDark(a.at(x, y))) {
                continue;
            }
            ++count;
            bool found = false;
            for (int dy = -kKeptRadius; dy <= kKeptRadius && !found; ++dy) {
                for (int dx = -kKeptRadius; dx <= kKeptRadius && !found; ++dx) {
                    const int bx = x + dx;
                    const int by = y + dy;
                    found =
                        bx >= 0 && by >= 0 && bx < b.width && by < b.height && isDark(b.at(bx, by));
                }
            }
            keptCount += found ? 1 : 0;
        }
    }
    std::printf("count=%ld kept=%ld share=%.4f\n", count, keptCount,
                count > 0 ? static_cast<double>(keptCount) / static_cast<double>(count) : 0.0);
    return 0;
}

int diff(const Image& a, const Image& b, Region region) {
    if (a.width != b.width || a.height != b.height) {
        die("the shots differ in size");
    }
    Box box;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            if (std::abs(p[0] - q[0]) > kDiffLimit || std::abs(p[1] - q[1]) > kDiffLimit ||
                std::abs(p[2] - q[2]) > kDiffLimit) {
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

// Along each side, over the middle half of it: how many lines from the edge
// inwards are (nearly) all black, where the first line of the frame colour
// lies within 80 lines of the edge (-1 if none), and how many frame lines
// follow from there.
int edges(const Image& image, Rgb frame) {
    struct Side {
        const char* name;
        bool vertical;  // its lines are columns
        bool fromEnd;
    };
    const Side sides[] = {{"left", true, false},
                          {"right", true, true},
                          {"top", false, false},
                          {"bottom", false, true}};
    for (const Side& side : sides) {
        const int depth = side.vertical ? image.width : image.height;
        const int length = side.vertical ? image.height : image.width;
        const int from = length / 4;
        const int to = length * 3 / 4;
        auto fractions = [&](int line, double& black, double& framed) {
            const int index = side.fromEnd ? depth - 1 - line : line;
            int blackCount = 0, frameCount = 0;
            for (int i = from; i < to; ++i) {
                const uint8_t* p = side.vertical ? image.at(index, i) : image.at(i, index);
                blackCount += isBlack(p) ? 1 : 0;
                frameCount += isColour(p, frame) ? 1 : 0;
            }
            black = static_cast<double>(blackCount) / (to - from);
            framed = static_cast<double>(frameCount) / (to - from);
        };
        const int lookAt = std::min(80, depth);
        int blackLines = 0;
        int frameStart = -1;
        int frameWidth = 0;
        bool stillBlack = true;
        for (int line = 0; line < lookAt; ++line) {
            double black = 0, framed = 0;
            fractions(line, black, framed);
            if (stillBlack && black >= 0.9) {
                ++blackLines;
            } else {
                stillBlack = false;
            }
            if (framed >= 0.9) {
                if (frameStart < 0) {
                    frameStart = line;
                }
                if (line == frameStart + frameWidth) {
                    ++frameWidth;
                }
            }
        }
        std::printf("%s_black=%d %s_frame_start=%d %s_frame_width=%d ", side.name, blackLines,
                    side.name, frameStart, side.name, frameWidth);
    }
    std::printf("\n");
    return 0;
}

uint32_t readLe(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    }
    return value;
}

// Length, when the sound first rises above a whisper (first 10 ms stretch
// with an RMS over 200 of 32767, about -44 dBFS), the peak and the overall RMS.
int sound(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        die("cannot open " + path);
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    int channels = 2;
    int rate = 44100;
    size_t start = 0;
    size_t end = bytes.size();
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
        size_t at = 12;
        bool found = false;
        while (at + 8 <= bytes.size()) {
            const uint32_t size = readLe(bytes, at + 4, 4);
            if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 8 + 16 <= bytes.size()) {
                channels = static_cast<int>(readLe(bytes, at + 10, 2));
                rate = static_cast<int>(readLe(bytes, at + 12, 4));
                if (readLe(bytes, at + 22, 2) != 16) {
                    die("only 16-bit WAV files are read");
                }
            } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
                start = at + 8;
                // Decoders that stream their output leave the size unset.
                end = std::min(bytes.size(),
                               size == 0 || size == 0xffffffffu ? bytes.size() : start + size);
                found = true;
                break;
            }
            at += 8 + size + (size & 1);
        }
        if (!found || channels <= 0 || rate <= 0) {
            die(path + " has no 16-bit sound in it");
        }
    }
    const size_t frameBytes = static_cast<size_t>(channels) * 2;
    const size_t frames = (end - start) / frameBytes;
    const size_t window = static_cast<size_t>(rate) / 100;
    double onset = -1;
    double sumSquares = 0;
    int peak = 0;
    double windowSquares = 0;
    size_t inWindow = 0;
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const size_t at = start + f * frameBytes + static_cast<size_t>(c) * 2;
            const int v = static_cast<int16_t>(readLe(bytes, at, 2));
            peak = std::max(peak, std::abs(v));
            sumSquares += static_cast<double>(v) * v;
            windowSquares += static_cast<double>(v) * v;
        }
        if (++inWindow == window) {
            if (onset < 0 && std::sqrt(windowSquares / (window * channels)) > 200) {
                onset = static_cast<double>(f + 1 - window) / rate;
            }
            windowSquares = 0;
            inWindow = 0;
        }
    }
    const double rms =
        frames == 0 ? 0 : std::sqrt(sumSquares / (static_cast<double>(frames) * channels));
    std::printf("seconds=%.3f onset=%.3f peak=%d rms=%.0f\n", static_cast<double>(frames) / rate,
                onset, peak, rms);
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
    if (command == "close" && argc == 3) {
        return closeWindow(parseWindow(argv[2]));
    }
    if (command == "resize" && argc == 5) {
        return resize(parseWindow(argv[2]), parseInt(argv[3]), parseInt(argv[4]));
    }
    if (command == "match" && argc == 4) {
        return match(readPpm(argv[2]), readPpm(argv[3]));
    }
    if (command == "dark" && (argc == 3 || argc == 7)) {
        const Image image = readPpm(argv[2]);
        return dark(image, regionArgs(argc, argv, 3, image));
    }
    if (command == "diff" && (argc == 4 || argc == 8)) {
        const Image a = readPpm(argv[2]);
        return diff(a, readPpm(argv[3]), regionArgs(argc, argv, 4, a));
    }
    if (command == "kept" && argc == 4) {
        return kept(readPpm(argv[2]), readPpm(argv[3]));
    }
    if (command == "share" && argc == 4) {
        return share(readPpm(argv[2]), parseColour(argv[3]));
    }
    if (command == "edges" && argc == 4) {
        return edges(readPpm(argv[2]), parseColour(argv[3]));
    }
    if (command == "sound" && argc == 3) {
        return sound(argv[2]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
