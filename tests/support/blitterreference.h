/*
 * Works out, one pixel at a time, what a blit in a given mode should leave behind, and supplies
 * the images, targets and sprites to try it on. RefApply is the centre: it skips the key colour,
 * picks the alpha and hands the pixel to one of the small blend functions. Random feeds the test
 * images, targets and run-length pictures, which fill their own buffers and then hand out frame or
 * surface descriptions pointing into them. Those descriptions are valid only while the object they
 * came from lives and its buffers keep their size.
 */
#pragma once
// Plain per-channel reference versions of the blitters, written from the rules rather
// than from the packed arithmetic, and random test material with canary borders.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/blit/blitflags.h"
#include "engine/blit/blitrle.h"
#include "engine/blit/blitter.h"
#include "engine/files/filemanager.h"
#include "engine/image/image.h"
#include "engine/image/imagecache.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritedef.h"
#include "engine/sprite/spritedefcache.h"
#include "support/filefixture.h"

namespace blittest {

using engine::BlitJob;
using engine::PixelFrame;
using engine::Rect;
using engine::RleFrame;

// Red and blue full, green zero; in TRANS_COLOR modes a source pixel of this value leaves the
// target alone.
constexpr uint16_t KEY = 0xF81F;

struct Channels {
    int r, g, b;
};
// Red and blue have 5 bits (0 to 31), green has 6 (0 to 63).
inline Channels Split(uint16_t p) { return {p >> 11, (p >> 5) & 0x3F, p & 0x1F}; }
// Nothing is masked, so a channel beyond its range would spill into its neighbour; callers must
// clamp first.
inline uint16_t Join(int r, int g, int b) { return static_cast<uint16_t>(r << 11 | g << 5 | b); }

// The alpha runs from 0 to 32, and both ends return a pixel unchanged. In between, each channel
// rounds down: 31 over 0 at alpha 16 gives 31 * 16 / 32 = 15.
inline uint16_t RefBlend(uint16_t s, uint16_t d, int a) {
    if (a >= 32) return s;
    if (a <= 0) return d;
    const Channels x = Split(s), y = Split(d);
    return Join((x.r * a + y.r * (32 - a)) / 32, (x.g * a + y.g * (32 - a)) / 32, (x.b * a + y.b * (32 - a)) / 32);
}
// Each side is halved before the sum, so odd channels lose their low bit: 31 and 31 give 30, not
// 31.
inline uint16_t RefHalf(uint16_t s, uint16_t d) {
    const Channels x = Split(s), y = Split(d);
    return Join(x.r / 2 + y.r / 2, x.g / 2 + y.g / 2, x.b / 2 + y.b / 2);
}
// The target comes first here and in RefDarken, unlike in the blends above. Low bits are dropped
// before adding, and the sum stops at the highest even value: red 21 and 12 become 20 + 12 = 32,
// cut to 30. A black source returns early, so the target keeps its low bits.
inline uint16_t RefLighten(uint16_t d, uint16_t s) {
    if (s == 0) return d;
    const Channels x = Split(s), y = Split(d);
    auto add = [](int a, int b, int top) { int v = (a & ~1) + (b & ~1); return v > top ? top : v; };
    return Join(add(y.r, x.r, 30), add(y.g, x.g, 62), add(y.b, x.b, 30));
}
// Low bits are dropped as in RefLighten, and the result stops at zero: 9 minus 4 becomes 8 - 4 =
// 4, and 5 minus 9 becomes 0.
inline uint16_t RefDarken(uint16_t d, uint16_t s) {
    if (s == 0) return d;
    const Channels x = Split(s), y = Split(d);
    auto sub = [](int a, int b) { int v = (a & ~1) - (b & ~1); return v < 0 ? 0 : v; };
    return Join(sub(y.r, x.r), sub(y.g, x.g), sub(y.b, x.b));
}
// The source of an alpha-scaled lighten or darken; 0 leaves the target.
inline uint16_t RefScale(uint16_t s, int a) {
    if (a >= 32) return s;
    // A result of 0 makes RefLighten and RefDarken return the target exactly, low bits included.
    if (s == 0 || a <= 0) return 0;
    const Channels x = Split(s);
    return Join(x.r * a / 32, x.g * a / 32, x.b * a / 32);
}

// The alpha a mode uses: level, plane value, or both combined.
inline int RefAlpha(uint32_t mode, int pixelAlpha, int level) {
    const bool layer = mode & engine::ALPHA_LAYER, pixel = mode & engine::ALPHA_PIXEL;
    // Both values are on the 0 to 32 scale, so the product is divided by 32: 16 and 16 give 8, and
    // a full 32 leaves the other unchanged.
    if (layer && pixel) return (pixelAlpha * level) >> 5;
    if (layer) return level;
    if (pixel) return pixelAlpha;
    return 32;
}

// One pixel of mode over d; the key skip included.
inline uint16_t RefApply(uint32_t mode, uint16_t s, uint16_t d, int pixelAlpha, int level) {
    // The key test looks at the source as stored, before any scaling could change its value.
    if ((mode & engine::TRANS_COLOR) && s == KEY) return d;
    const int a = RefAlpha(mode, pixelAlpha, level);
    const bool alpha = mode & (engine::ALPHA_LAYER | engine::ALPHA_PIXEL);
    // The order decides when several bits are set: lighten wins over darken, both win over the
    // half blend, and a plain alpha blend comes last. Lighten and darken still use the alpha, by
    // scaling the source first.
    if (mode & engine::BLT_LIGHTEN) return RefLighten(d, alpha ? RefScale(s, a) : s);
    if (mode & engine::BLT_DARKEN) return RefDarken(d, alpha ? RefScale(s, a) : s);
    if (mode & engine::ALPHA_SEMI) return RefHalf(s, d);
    if (alpha) return RefBlend(s, d, a);
    return s;
}

// Our own seeded generator.
struct Random {
    uint32_t x;
    explicit Random(uint32_t seed) : x(seed) {}
    int Next() {
        // The 32-bit state wraps around, so a seed always gives the same sequence. The result is
        // taken from the upper half and lies between 0 and 32767.
        x = x * 214013 + 2531011;
        return static_cast<int>((x >> 16) & 0x7FFF);
    }
    // hi must not be below lo: with hi one less than lo the divisor would be zero.
    int Range(int lo, int hi) { return lo + Next() % (hi - lo + 1); }  // inclusive
    uint16_t Pixel() {
        // Three draws in ten give the key, black or white, values that a purely random pixel would
        // seldom hit.
        const int kind = Next() % 10;
        if (kind == 0) return KEY;
        if (kind == 1) return 0;
        if (kind == 2) return 0xFFFF;
        // One draw has only 15 bits; the shifted one supplies the top bit.
        return static_cast<uint16_t>(Next() << 1 ^ Next());
    }
    uint8_t Alpha() {
        // Gives 0 and 32 extra weight, because the blend rules treat both ends as special cases.
        const int kind = Next() % 6;
        if (kind == 0) return 0;
        if (kind == 1) return 32;
        return static_cast<uint8_t>(Next() % 33);
    }
};

// A random image with an alpha plane, split into frames of frameHeight rows.
struct TestImage {
    int width = 0, height = 0, frameHeight = 0;
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> alpha;

    TestImage(Random &rnd, int w, int h, int frames) : width(w), height(h * frames), frameHeight(h) {
        // Frames lie one below the other in a single buffer, so height is that of all frames
        // together.
        pixels.resize(static_cast<size_t>(width) * height);
        alpha.resize(pixels.size());
        for (auto &p : pixels) p = rnd.Pixel();
        for (auto &a : alpha) a = rnd.Alpha();
    }
    PixelFrame Frame(int frame, bool withAlpha) const {
        PixelFrame f;
        f.image = pixels.data();
        f.alpha = withAlpha ? alpha.data() : nullptr;
        f.stride = width;
        f.imagePixels = width * height;
        // Frame 2 of an image 10 wide with frames of 4 rows starts at pixel 10 * 4 * 2 = 80.
        f.frameOffset = width * frameHeight * frame;
        f.width = width;
        f.height = frameHeight;
        return f;
    }
};

// A target whose rows carry padding pixels beyond its width; the padding and everything
// outside the clip are canaries that no blit may touch.
struct TestTarget {
    int width, height, stride;
    std::vector<uint16_t> pixels;

    // Five extra pixels per row make the stride differ from the width, so code that confuses the
    // two writes in the wrong place.
    TestTarget(Random &rnd, int w, int h) : width(w), height(h), stride(w + 5) {
        pixels.resize(static_cast<size_t>(stride) * height);
        for (auto &p : pixels) p = rnd.Pixel();
    }
    engine::SurfaceDesc Surface(const Rect &clip) {
        engine::SurfaceDesc s;
        s.bitsPerPixel = 16;
        s.xPitch = 2;
        // Pitches are in bytes, while stride counts 16-bit pixels.
        s.yPitch = stride * 2;
        s.pixels = reinterpret_cast<uint8_t *>(pixels.data());
        s.clip = clip;
        return s;
    }
    // Takes no account of the clip, and x may run up to stride - 1 to reach the padding.
    uint16_t &At(int x, int y) { return pixels[static_cast<size_t>(y) * stride + x]; }
};

// A run-length image built from palette indices per pixel (-1 transparent), with every kind
// of code chosen at random where it can stand.
struct TestRle {
    int width = 0, height = 0, frameHeight = 0;
    std::vector<uint16_t> palette;
    std::vector<uint8_t> paletteAlpha;   // empty: none
    std::vector<int> indices;            // width x height
    // Palette, optional palette alpha, row length table and row codes, in that order.
    std::vector<uint8_t> block;
    // Where the codes of each row start, counted in bytes from the start of block.
    std::vector<uint32_t> rows;

    TestRle(Random &rnd, int w, int h, int frames, bool withAlpha) : width(w), height(h * frames), frameHeight(h) {
        const int colours = rnd.Range(1, 256);
        for (int i = 0; i < colours; ++i) {
            uint16_t p = rnd.Pixel();
            if (p == KEY) p = 0x1234;  // the decoded picture uses the key for transparency
            palette.push_back(p);
            if (withAlpha) paletteAlpha.push_back(rnd.Alpha());
        }
        indices.resize(static_cast<size_t>(width) * height);
        for (size_t i = 0; i < indices.size();) {
            // Stretches of one value, so that runs and skips occur.
            const int value = rnd.Next() % 4 == 0 ? -1 : rnd.Next() % colours;
            // A third of the stretches may reach 300 pixels, more than one code can hold.
            // Stretches run on across row ends, but Encode works on each row by itself.
            const int n = rnd.Next() % 3 == 0 ? rnd.Range(1, 300) : rnd.Range(1, 4);
            for (int k = 0; k < n && i < indices.size(); ++k, ++i) indices[i] = value;
        }
        Encode(rnd);
    }

    void Encode(Random &rnd) {
        for (uint16_t p : palette) {
            block.push_back(static_cast<uint8_t>(p));
            block.push_back(static_cast<uint8_t>(p >> 8));
        }
        block.insert(block.end(), paletteAlpha.begin(), paletteAlpha.end());
        std::vector<std::vector<uint8_t>> codes(height);
        for (int y = 0; y < height; ++y) {
            std::vector<uint8_t> &c = codes[y];
            for (int x = 0; x < width;) {
                // The run is counted up to the row's end and at most 255, the largest count that
                // fits in its byte.
                const int value = indices[y * width + x];
                int n = 1;
                while (x + n < width && n < 255 && indices[y * width + x + n] == value) ++n;
                if (value < 0) {
                    // A single 0 byte is one transparent pixel. Longer gaps are sometimes written
                    // this way too; n = 1 makes the loop come back for the rest.
                    if (n == 1 || rnd.Next() % 4 == 0) {
                        c.push_back(0);
                        n = 1;
                    } else {
                        // 255 and a count skip that many pixels at once.
                        c.insert(c.end(), {255, static_cast<uint8_t>(n)});
                    }
                } else if (value >= 1 && value <= 253 && (n == 1 || rnd.Next() % 3 == 0)) {
                    // An index from 1 to 253 can stand for itself, since 0, 254 and 255 are taken
                    // as codes.
                    c.push_back(static_cast<uint8_t>(value));
                    n = 1;
                } else {
                    // 254, index and count make a run. Indices 0, 254 and 255 have to use it even
                    // for one pixel.
                    c.insert(c.end(), {254, static_cast<uint8_t>(value), static_cast<uint8_t>(n)});
                }
                x += n;
            }
        }
        // Row length table, then the rows.
        for (const auto &c : codes) {
            if (c.size() < 255) {
                block.push_back(static_cast<uint8_t>(c.size()));
            } else {
                // 255 announces a two-byte length, high byte first: a row of 300 bytes is stored
                // as 255, 1, 44.
                block.insert(block.end(), {255, static_cast<uint8_t>(c.size() >> 8), static_cast<uint8_t>(c.size())});
            }
        }
        for (const auto &c : codes) {
            // Taken before the row is added, and valid because palette and length table are
            // already complete.
            rows.push_back(static_cast<uint32_t>(block.size()));
            block.insert(block.end(), c.begin(), c.end());
        }
    }

    RleFrame Frame(int frame) const {
        RleFrame f;
        f.block = block.data();
        f.blockSize = block.size();
        f.rows = rows.data();
        f.rowCount = static_cast<int>(rows.size());
        f.colours = static_cast<int>(palette.size());
        f.paletteAlpha = !paletteAlpha.empty();
        // All frames share the block and the row table; only the first row differs.
        f.firstRow = frame * frameHeight;
        f.width = width;
        f.height = frameHeight;
        return f;
    }

    // The whole "RL" file: header, then the block.
    std::vector<uint8_t> File() const {
        // The header has 12 bytes, with width, height and palette size stored low byte first: 256
        // colours become 0, 1.
        std::vector<uint8_t> f = {'R', 'L', static_cast<uint8_t>(paletteAlpha.empty() ? 0 : 1), 0,
                                  static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                  static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8),
                                  static_cast<uint8_t>(palette.size()), static_cast<uint8_t>(palette.size() >> 8), 0, 0};
        f.insert(f.end(), block.begin(), block.end());
        return f;
    }

    // The picture the codes describe: transparent pixels as the key.
    std::vector<uint16_t> Decoded() const {
        std::vector<uint16_t> out;
        for (int v : indices) out.push_back(v < 0 ? KEY : palette[v]);
        return out;
    }
    std::vector<uint8_t> DecodedAlpha() const {
        std::vector<uint8_t> out;
        // Transparent pixels give 0, and so does every pixel when the palette has no alpha.
        for (int v : indices) out.push_back(v < 0 || paletteAlpha.empty() ? 0 : paletteAlpha[v]);
        return out;
    }
};

// The right and bottom edges lie outside, so an empty rectangle contains no pixel.
inline bool InRect(const Rect &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A random clip inside (or reaching past) a w by h target, clamped to it.
inline Rect RandomClip(Random &rnd, int w, int h) {
    Rect r{rnd.Range(-5, w / 2), rnd.Range(-5, h / 2), 0, 0};
    // Uses the left edge before it is clamped, so a small target can get an empty clip: with w =
    // 8, edges -5 and -3 become 0 and -3.
    r.right = rnd.Range(r.left + w / 4, w + 5);
    r.bottom = rnd.Range(r.top + h / 4, h + 5);
    r.left = r.left < 0 ? 0 : r.left;
    r.top = r.top < 0 ? 0 : r.top;
    r.right = r.right > w ? w : r.right;
    r.bottom = r.bottom > h ? h : r.bottom;
    return r;
}

inline void RefAnchor(uint32_t flags, int x, int y, int w, int h, int &left, int &top) {
    left = x;
    top = y;
    // Within each pair of bits, one alone shifts by the full size and the other by half; both or
    // neither leave the coordinate. With w = 9, 0x4000000 moves left by 4.
    if ((flags & 0x6000000) == 0x2000000) left -= w;
    if ((flags & 0x6000000) == 0x4000000) left -= w / 2;
    if ((flags & 0x9000000) == 0x1000000) top -= h;
    if ((flags & 0x9000000) == 0x8000000) top -= h / 2;
}

inline uint32_t RefMeanBrightness(TestTarget &t, const Rect &area) {
    uint64_t sum = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const Channels c = Split(t.At(x, y));
            // Brings the channels to an 8-bit scale. White gives 248 + 252 + 248 = 748, a mean of
            // 249 after the division, which needs an area that is not empty.
            sum += (c.r << 3) + (c.g << 2) + (c.b << 3);
        }
    return static_cast<uint32_t>(sum / (3ull * area.Width() * area.Height()));
}

inline bool Listed(const std::vector<uint32_t> &modes, uint32_t mode) {
    for (uint32_t m : modes)
        if (m == mode) return true;
    return false;
}

// An image made in code: w x (h * frames) random pixels, with or without an alpha plane.
inline engine::Image *NewImage(Random &rnd, int w, int h, bool withAlpha) {
    // The caller owns the image until NewSprite takes it over.
    auto *image = new engine::Image;
    image->width = w;
    image->height = h;
    image->pixels.resize(static_cast<size_t>(w) * h);
    for (auto &p : image->pixels) p = rnd.Pixel();
    if (withAlpha) {
        image->alpha.resize(image->pixels.size());
        for (auto &a : image->alpha) a = rnd.Alpha();
    }
    return image;
}

// A sprite showing image (which it then owns), cut into frames of frameHeight rows.
inline engine::SpriteAnimation *NewSprite(engine::Image *image, int frameHeight = 0) {
    auto *sprite = new engine::SpriteAnimation();
    sprite->WrapImage(image);
    // With 0 the height that WrapImage set stays. Otherwise the definition and the sprite are
    // changed together so that they agree.
    if (frameHeight > 0) {
        sprite->Definition()->frameHeight = frameHeight;
        sprite->h = frameHeight;
    }
    return sprite;
}

// The engine's file manager and caches over a throw-away program folder, for sprites.
struct EngineCaches {
    // As a member, the folder is ready before Install runs and is removed only after the
    // destructor has dropped the caches.
    testing_files::ProgramFolderScope folder;

    EngineCaches() { Install(); }
    ~EngineCaches() {
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        engine::SetEngineFileManager(nullptr);
    }
    // Remakes the caches after files were written into the folder.
    void Install() {
        // The caches were built on the file manager, so they go before it is replaced; the new
        // ones are then made in the opposite order.
        engine::SetEngineSpriteDefCache(nullptr);
        engine::SetEngineImageCache(nullptr);
        engine::SetEngineFileManager(std::make_unique<engine::FileManager>());
        engine::SetEngineImageCache(std::make_unique<engine::ImageCache>(*engine::EngineFileManager()));
        engine::SetEngineSpriteDefCache(
            std::make_unique<engine::SpriteDefCache>(*engine::EngineFileManager(), *engine::EngineImageCache()));
    }
};

}  // namespace blittest
