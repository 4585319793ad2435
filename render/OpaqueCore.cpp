#include "render/OpaqueCore.h"

#include <cstddef>
#include <map>
#include <vector>

#include "render/TextureCache.h"
#include "render/TgaImage.h"

namespace {

struct TexelBlock {
    int left = 0, top = 0, width = 0, height = 0;  // texels
};

// The largest rectangle of texels whose alpha is 255: for each row, the
// opaque run ending there in each column is a histogram, and the largest
// rectangle under a histogram comes from one pass with a stack.
TexelBlock largestOpaqueBlock(const unsigned char* rgba, int width, int height) {
    TexelBlock best;
    std::vector<int> run(static_cast<std::size_t>(width) + 1, 0);  // the last stays 0
    std::vector<int> stack;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char alpha = rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
            run[x] = alpha == 255 ? run[x] + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= width; ++x) {
            while (!stack.empty() && run[stack.back()] >= run[x]) {
                const int tall = run[stack.back()];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                if (tall * (x - left) > best.width * best.height) {
                    best = {left, y - tall + 1, x - left, tall};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

// Linear filtering mixes a texel with its eight neighbours at most, and the
// border GL_CLAMP adds is transparent black: a colour shows only where some
// alpha in reach is above 0.
bool drawsBlack(const unsigned char* rgba, int width, int height) {
    auto at = [rgba, width](int x, int y) {
        return rgba + (static_cast<std::size_t>(y) * width + x) * 4;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* texel = at(x, y);
            if (texel[0] == 0 && texel[1] == 0 && texel[2] == 0) {
                continue;
            }
            for (int ny = y - 1; ny <= y + 1; ++ny) {
                for (int nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height && at(nx, ny)[3] > 0) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace

OpaqueCore findOpaqueCore(const unsigned char* rgba, int width, int height) {
    OpaqueCore core;
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return core;
    }
    core.black = drawsBlack(rgba, width, height);
    const TexelBlock block = largestOpaqueBlock(rgba, width, height);
    // Texel x spans [x, x + 1] in texel units; linear filtering at u reads
    // the texels whose centres lie within one texel of u.
    const int left = block.left + kOpaqueCoreMargin;
    const int right = block.left + block.width - kOpaqueCoreMargin;
    const int top = block.top + kOpaqueCoreMargin;
    const int bottom = block.top + block.height - kOpaqueCoreMargin;
    if (left < right && top < bottom) {
        core.s0 = static_cast<float>(left) / static_cast<float>(width);
        core.s1 = static_cast<float>(right) / static_cast<float>(width);
        core.t0 = static_cast<float>(top) / static_cast<float>(height);
        core.t1 = static_cast<float>(bottom) / static_cast<float>(height);
    }
    return core;
}

const OpaqueCore& opaqueCoreOf(int texture) {
    static std::map<int, OpaqueCore> found;
    const auto known = found.find(texture);
    if (known != found.end()) {
        return known->second;
    }
    OpaqueCore& core = found[texture];
    for (const TextureCacheEntry& entry : gTextureCache.entries) {
        if (entry.id != texture || texture <= 0) {
            continue;
        }
        TgaImage image;
        // As loadTexture reads it for a sprite: top row first, 32 bits.
        if (image.read(entry.path.c_str(), false) && image.bitsPerPixel == 32) {
            core = findOpaqueCore(image.pixels, image.imageWidth, image.imageHeight);
        }
        image.freePixels();
        break;
    }
    return core;
}
