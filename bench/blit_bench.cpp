// Benchmarks of the blitters on a 480 x 640 RGB565 target: every blit mode the game leans
// on for a 128 x 128 sprite, the zoomed, averaging and rotated blits, a 256 x 256
// run-length image and the fade, next to a plain per-pixel copy loop measured in the same
// run; and a menu-like frame (a backdrop, 40 sprites and a fade in a layer stack) redrawn
// whole and with one moving 32 x 32 sprite. Pixels per second are reported as items per
// second and as Mpixel/s.
//
// With --dump_work=FILE the program also writes the work it measured, so that another
// renderer can be timed on exactly the same pixels (all numbers little-endian):
//   "MVBLITW1"
//   u32 target width, u32 target height, width x height u16: the target before each case
//   u32 asset count, then per asset:
//     u32 kind (0 plain image, 1 run-length image), u32 width, u32 height,
//     plain: u32 has alpha, width x height u16 pixels, then with alpha width x height u8
//            alpha levels (0 to 32)
//     run-length: u32 colours, u32 palette has alpha, u32 block size, the block,
//                 u32 row count, row count u32 offsets of each row's first code in the block
//   u32 case count, then per case:
//     u32 name length, the name, u32 blitter (0 per-pixel loop, 1 plain, 2 zoomed,
//     3 averaging zoom, 4 rotated, 5 run-length, 6 fade), u32 asset, u32 blit flags,
//     i32 x, i32 y (anchor in the target), i32 level, i32 zoom (1024 = 1.0),
//     i32 angle (16.16 degrees), u32 fade colour, u32 pixels per call,
//     u64 FNV-1a hash of the target after one call on the target above.
//   u32 frame count, then per frame:
//     u32 name length, the name, u32 sprite count, then per sprite (lowest z first, drawn
//     by a sprite layer over the backdrop asset drawn at (0, 0)): u32 asset, u32 blit
//     flags, i32 x, i32 y, i32 level, i32 zoom, i32 angle;
//     u32 fade colour, i32 fade level (a fade layer over the sprites),
//     i32 moving sprite (-1: none; else it moves 1 pixel right each frame, every frame a
//     redraw of its dirty cells only; with none every frame redraws everything),
//     u64 FNV-1a hash of the target after the first frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/blit/blitflags.h"
#include "engine/blit/blitplain.h"
#include "engine/blit/blitrle.h"
#include "engine/blit/blitrotozoom.h"
#include "engine/blit/blitzoom.h"
#include "engine/layers/fadelayer.h"
#include "engine/files/filemanager.h"
#include "engine/image/image.h"
#include "engine/image/imagecache.h"
#include "engine/layers/layerstack.h"
#include "engine/sprite/spriteanim.h"
#include "engine/sprite/spritedefcache.h"
#include "engine/sprite/spritelayer.h"
#include "lib/rlewriter.h"
#include "benchmain.h"

namespace {

using namespace engine;

constexpr int TARGET_WIDTH = 480;
constexpr int TARGET_HEIGHT = 640;

uint32_t g_seed = 1;
int NextRandom() {
    g_seed = g_seed * 214013 + 2531011;
    return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

enum class Blitter : uint32_t { PerPixelLoop, Plain, Zoomed, ZoomedHQ, RotoZoom, Rle, Fade };

struct Case {
    const char *name;
    Blitter blitter;
    int asset;          // index into Work::assets
    uint32_t flags;
    int level = 32;
    int zoom = 1024;
    int angle = 0;
    uint32_t fadeColour = 0;
};

const Case CASES[] = {
    {"PerPixelLoop/copy128", Blitter::PerPixelLoop, 0, 0},
    {"Plain/copy", Blitter::Plain, 0, 0},
    {"Plain/colourKey", Blitter::Plain, 0, TRANS_COLOR},
    {"Plain/blendLevel16", Blitter::Plain, 0, ALPHA_LAYER, 16},
    {"Plain/keyBlendLevel16", Blitter::Plain, 0, TRANS_COLOR | ALPHA_LAYER, 16},
    {"Plain/half", Blitter::Plain, 0, TRANS_COLOR | ALPHA_SEMI},
    {"Plain/lighten", Blitter::Plain, 0, BLT_LIGHTEN},
    {"Plain/darken", Blitter::Plain, 0, BLT_DARKEN},
    {"Plain/lightenLevel16", Blitter::Plain, 0, BLT_LIGHTEN | ALPHA_LAYER, 16},
    {"Plain/alphaPixel", Blitter::Plain, 0, ALPHA_PIXEL},
    {"Plain/alphaPixelLayer16", Blitter::Plain, 0, ALPHA_PIXEL | ALPHA_LAYER, 16},
    {"Zoomed/0.5", Blitter::Zoomed, 0, TRANS_COLOR, 32, 512},
    {"Zoomed/1.5", Blitter::Zoomed, 0, TRANS_COLOR, 32, 1536},
    {"Zoomed/2", Blitter::Zoomed, 0, TRANS_COLOR, 32, 2048},
    {"ZoomedHQ/0.75", Blitter::ZoomedHQ, 0, TRANS_COLOR, 32, 768},
    {"RotoZoom/30deg", Blitter::RotoZoom, 0, TRANS_COLOR, 32, 1024, 30 << 16},
    {"RotoZoom/30deg-zoom1.5", Blitter::RotoZoom, 0, TRANS_COLOR, 32, 1536, 30 << 16},
    {"Rle/256", Blitter::Rle, 1, 0},
    {"Rle/256-level16", Blitter::Rle, 1, ALPHA_LAYER, 16},
    {"Fade/black16", Blitter::Fade, -1, 0, 16},
    {"Fade/colour16", Blitter::Fade, -1, 0, 16, 1024, 0, 0xF800},
};

// Assets, in dump order.
enum Asset { SPRITE128, RLE256, BACKDROP, BUTTON, MOVER32, ASSET_COUNT };

std::unique_ptr<Image> PlainImage(int w, int h, bool alpha) {
    auto image = std::make_unique<Image>();
    image->width = w;
    image->height = h;
    image->pixels.resize(static_cast<size_t>(w) * h);
    if (alpha) image->alpha.resize(image->pixels.size());
    return image;
}

// A disc of picture on a key background, alpha falling off toward the rim.
std::unique_ptr<Image> DiscImage(int size) {
    auto image = PlainImage(size, size, true);
    const int c = size / 2, r = size * 15 / 32;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - c, dy = y - c, r2 = dx * dx + dy * dy;
            const bool inside = r2 < r * r;
            image->pixels[y * size + x] = inside ? static_cast<uint16_t>(NextRandom() << 1 | 1) : COLOR_KEY;
            image->alpha[y * size + x] = inside ? static_cast<uint8_t>(32 - r2 * 32 / (r * r)) : 0;
        }
    return image;
}

struct Work {
    std::vector<uint16_t> background;  // the target before each case
    std::unique_ptr<Image> assets[ASSET_COUNT];

    Work() {
        background.resize(TARGET_WIDTH * TARGET_HEIGHT);
        for (int y = 0; y < TARGET_HEIGHT; ++y)
            for (int x = 0; x < TARGET_WIDTH; ++x)
                background[y * TARGET_WIDTH + x] = static_cast<uint16_t>((x * 7 + y * 3) ^ (x * y) ^ NextRandom());

        assets[SPRITE128] = DiscImage(128);

        // A 256 x 256 picture of diagonal bands and key gaps from a small palette.
        std::vector<uint16_t> picture(256 * 256);
        const uint16_t palette[] = {0x001F, 0x07E0, 0xF800, 0xFFE0, 0x7BEF, 0x0000, 0xFFFF, 0x39E7};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int band = (x / 9 + y / 5) % 11;
                picture[y * 256 + x] = band >= 8 ? COLOR_KEY : palette[(band + (NextRandom() % 7 == 0)) % 8];
            }
        const std::vector<uint8_t> file = tools::WriteRle(256, 256, picture);
        assets[RLE256] = LoadImageFile(file, 0);
        if (!assets[RLE256]) std::fprintf(stderr, "blit_bench: the run-length image did not load\n");

        // A menu backdrop: soft vertical gradient with noise.
        assets[BACKDROP] = PlainImage(TARGET_WIDTH, TARGET_HEIGHT, false);
        for (int y = 0; y < TARGET_HEIGHT; ++y)
            for (int x = 0; x < TARGET_WIDTH; ++x)
                assets[BACKDROP]->pixels[y * TARGET_WIDTH + x] =
                    static_cast<uint16_t>((y / 21) << 11 | ((x / 8) & 0x3F) << 5 | (NextRandom() & 7));

        // A 96 x 32 button with rounded, half-transparent ends.
        assets[BUTTON] = PlainImage(96, 32, true);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 96; ++x) {
                const int edge = std::min(x, 95 - x);
                assets[BUTTON]->pixels[y * 96 + x] = static_cast<uint16_t>(0x39E7 + (y << 6));
                assets[BUTTON]->alpha[y * 96 + x] = static_cast<uint8_t>(edge >= 16 ? 32 : edge * 2);
            }

        assets[MOVER32] = DiscImage(32);
    }

    const Image &Asset(int asset) const { return *assets[asset]; }
};

Work &TheWork() {
    static Work work;
    return work;
}

SurfaceDesc Surface(std::vector<uint16_t> &pixels) {
    SurfaceDesc s;
    s.bitsPerPixel = 16;
    s.xPitch = 2;
    s.yPitch = TARGET_WIDTH * 2;
    s.pixels = reinterpret_cast<uint8_t *>(pixels.data());
    s.clip = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};
    return s;
}

// Where each case's sprite is anchored: the middle of the target.
constexpr int ANCHOR_X = 240, ANCHOR_Y = 320;

BlitJob JobFor(const Case &c) {
    BlitJob job;
    job.flags = c.flags | (c.blitter == Blitter::RotoZoom ? 0 : GRAB_CENTER);
    job.x = ANCHOR_X;
    job.y = ANCHOR_Y;
    job.level = c.level;
    job.zoom = c.zoom;
    job.angle = c.angle;
    job.clip = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};
    return job;
}

// The plain loop every figure is compared with: one pixel at a time, no blit machinery.
void PerPixelCopy(std::vector<uint16_t> &target, const Image &image) {
    const int left = ANCHOR_X - image.width / 2, top = ANCHOR_Y - image.height / 2;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            target[(top + y) * TARGET_WIDTH + left + x] = image.pixels[y * image.width + x];
}

// One call of the case's blitter on target.
void Apply(const Case &c, std::vector<uint16_t> &target, FadeLayer &fade) {
    const Work &work = TheWork();
    const SurfaceDesc surface = Surface(target);
    const BlitJob job = JobFor(c);
    if (c.blitter == Blitter::Fade) {
        fade.Draw(surface);
        return;
    }
    const Image &image = work.Asset(c.asset);
    switch (c.blitter) {
        case Blitter::PerPixelLoop: PerPixelCopy(target, image); break;
        case Blitter::Plain: BlitPlainFrame(surface, FrameOf(image, 0, image.width, image.height), job); break;
        case Blitter::Zoomed: BlitZoomedFrame(surface, FrameOf(image, 0, image.width, image.height), job); break;
        case Blitter::ZoomedHQ: BlitZoomedHQFrame(surface, FrameOf(image, 0, image.width, image.height), job); break;
        case Blitter::RotoZoom: BlitRotoZoomFrame(surface, FrameOf(image, 0, image.width, image.height), job); break;
        case Blitter::Rle: BlitRleFrame(surface, RleFrameOf(image, 0, image.width, image.height), job); break;
        case Blitter::Fade: break;
    }
}

// Pixels one call covers.
int64_t PixelsPerCall(const Case &c) {
    if (c.blitter == Blitter::Fade) return int64_t{TARGET_WIDTH} * TARGET_HEIGHT;
    const Image &image = TheWork().Asset(c.asset);
    if (c.blitter == Blitter::Zoomed || c.blitter == Blitter::ZoomedHQ)
        return int64_t{ZoomedSize(c.zoom, image.width)} * ZoomedSize(c.zoom, image.height);
    if (c.blitter == Blitter::RotoZoom) {
        // The rotated picture's pixels: drawn once, opaque white on black, and counted.
        std::vector<uint16_t> white(static_cast<size_t>(image.width) * image.height, 0xFFFF);
        std::vector<uint16_t> target(TARGET_WIDTH * TARGET_HEIGHT, 0);
        PixelFrame frame{white.data(), nullptr, image.width, static_cast<int>(white.size()), 0, image.width, image.height};
        BlitJob job = JobFor(c);
        job.flags = 0;
        BlitRotoZoomFrame(Surface(target), frame, job);
        int64_t n = 0;
        for (uint16_t p : target) n += p == 0xFFFF;
        return n;
    }
    return int64_t{image.width} * image.height;
}

void PrepareFade(const Case &c, FadeLayer &fade) {
    fade.SetSize(TARGET_WIDTH, TARGET_HEIGHT);
    fade.SetColor(c.fadeColour);
    fade.SetLevel(c.level);
}

void RunCase(benchmark::State &state, const Case *c) {
    std::vector<uint16_t> target = TheWork().background;
    FadeLayer fade;
    PrepareFade(*c, fade);
    const int64_t pixels = PixelsPerCall(*c);
    for (auto _ : state) {
        Apply(*c, target, fade);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(pixels) * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
}

// Each kind once over the background: the checksum of the target.
bench::FrameChecksums Checksums() {
    bench::FrameChecksums sums;
    for (const Case &c : CASES) {
        std::vector<uint16_t> target = TheWork().background;
        FadeLayer fade;
        PrepareFade(c, fade);
        Apply(c, target, fade);
        sums.emplace_back(c.name, bench::Fnv1a(target.data(), target.size()));
    }
    return sums;
}

// The menu-like frame: a backdrop sprite layer, 40 sprites of the common kinds in a second
// sprite layer, and a black fade over them, in one 480 x 640 layer stack.
struct FrameSprite {
    int asset;
    uint32_t flags;
    int x, y;
    int level = 32;
    int zoom = 1024;
    int angle = 0;
};

struct FrameCase {
    const char *name;
    int moving;  // index of the sprite that moves, or -1: everything is redrawn every frame
};

const FrameCase FRAMES[] = {{"Frame/menu-full-redraw", -1}, {"Frame/menu-one-moving-32x32", 12}};
constexpr uint32_t FRAME_FADE_COLOUR = 0;
constexpr int FRAME_FADE_LEVEL = 8;

const std::vector<FrameSprite> &MenuSprites() {
    static const std::vector<FrameSprite> sprites = [] {
        std::vector<FrameSprite> list;
        for (int i = 0; i < 12; ++i)  // buttons in two columns
            list.push_back({BUTTON, ALPHA_PIXEL | GRAB_HCENTER, 120 + (i % 2) * 240, 60 + (i / 2) * 48});
        for (int i = 0; i < 10; ++i)  // icons
            list.push_back({MOVER32, TRANS_COLOR, 20 + i * 44, 360});
        for (int i = 0; i < 6; ++i)  // faded icons
            list.push_back({MOVER32, TRANS_COLOR | ALPHA_LAYER, 40 + i * 70, 410, 20});
        for (int i = 0; i < 4; ++i)  // glows
            list.push_back({MOVER32, BLT_LIGHTEN, 60 + i * 100, 450});
        for (int i = 0; i < 4; ++i)  // zoomed icons
            list.push_back({MOVER32, RZ_ZOOMED | TRANS_COLOR, 30 + i * 110, 500, 32, 1536});
        for (int i = 0; i < 2; ++i)  // turned buttons
            list.push_back({BUTTON, RZ_ROTOZOOMED | ALPHA_PIXEL, 140 + i * 200, 590, 32, 1024, (i ? -30 : 30) << 16});
        list.push_back({RLE256, 0, 112, 40});        // a run-length title picture
        list.push_back({SPRITE128, ALPHA_PIXEL, 300, 250});  // a portrait with alpha
        return list;
    }();
    return sprites;
}

SpriteAnimation *SpriteOf(const Image &image) {
    auto *sprite = new SpriteAnimation();
    sprite->WrapImage(new Image(image));  // the sprite's definition owns its copy
    return sprite;
}

struct MenuFrame {
    LayerStack stack;
    std::vector<SpriteAnimation *> sprites;

    MenuFrame() {
        stack.SetSize(TARGET_WIDTH, TARGET_HEIGHT);
        auto *backdrop = new SpriteLayer;
        stack.AddLayer(backdrop, 0);
        backdrop->AddSprite(SpriteOf(TheWork().Asset(BACKDROP)), 0, 0, 0, 0, 0, 0);
        auto *layer = new SpriteLayer;
        stack.AddLayer(layer, 1);
        uint32_t z = 0;
        for (const FrameSprite &f : MenuSprites()) {
            SpriteAnimation *sprite = SpriteOf(TheWork().Asset(f.asset));
            sprite->flags = f.flags;
            sprite->level = static_cast<uint8_t>(f.level);
            sprite->zoom = f.zoom;
            sprite->angle = f.angle;
            layer->AddSprite(sprite, f.x, f.y, z++, 0, 0, 0);
            sprites.push_back(sprite);
        }
        auto *fade = new FadeLayer;
        stack.AddLayer(fade, 2);
        fade->SetColor(FRAME_FADE_COLOUR);
        fade->SetLevel(FRAME_FADE_LEVEL);
    }

    // One frame: the moving sprite steps right (wrapping), then the dirty cells are redrawn.
    void Render(std::vector<uint16_t> &target, int moving) {
        if (moving < 0) {
            stack.InvalidateAll();
        } else {
            SpriteAnimation *s = sprites[static_cast<size_t>(moving)];
            s->SetPosition(s->x >= TARGET_WIDTH - 40 ? 8 : s->x + 1, SPRITE_KEEP, SPRITE_KEEP);
        }
        stack.Draw(Surface(target));
        stack.ClearDirt();
    }
};

void RunFrame(benchmark::State &state, const FrameCase *c) {
    std::vector<uint16_t> target = TheWork().background;
    MenuFrame frame;
    frame.Render(target, -1);
    for (auto _ : state) {
        frame.Render(target, c->moving);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

uint64_t Fnv1a(const void *data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    const auto *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void Put32(std::FILE *f, uint32_t v) { std::fwrite(&v, 4, 1, f); }
void Put64(std::FILE *f, uint64_t v) { std::fwrite(&v, 8, 1, f); }

bool DumpWork(const char *path) {
    std::FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    const Work &work = TheWork();
    std::fwrite("MVBLITW1", 1, 8, f);
    Put32(f, TARGET_WIDTH);
    Put32(f, TARGET_HEIGHT);
    std::fwrite(work.background.data(), 2, work.background.size(), f);
    Put32(f, ASSET_COUNT);
    for (int asset = 0; asset < ASSET_COUNT; ++asset) {
        const Image &image = work.Asset(asset);
        Put32(f, image.IsRle() ? 1 : 0);
        Put32(f, static_cast<uint32_t>(image.width));
        Put32(f, static_cast<uint32_t>(image.height));
        if (!image.IsRle()) {
            Put32(f, image.HasAlphaPlane() ? 1 : 0);
            std::fwrite(image.pixels.data(), 2, image.pixels.size(), f);
            std::fwrite(image.alpha.data(), 1, image.alpha.size(), f);
        } else {
            Put32(f, image.colours);
            Put32(f, image.HasPaletteAlpha() ? 1 : 0);
            Put32(f, static_cast<uint32_t>(image.rle.size()));
            std::fwrite(image.rle.data(), 1, image.rle.size(), f);
            Put32(f, static_cast<uint32_t>(image.rows.size()));
            std::fwrite(image.rows.data(), 4, image.rows.size(), f);
        }
    }
    Put32(f, sizeof(CASES) / sizeof(CASES[0]));
    for (const Case &c : CASES) {
        Put32(f, static_cast<uint32_t>(std::strlen(c.name)));
        std::fwrite(c.name, 1, std::strlen(c.name), f);
        const BlitJob job = JobFor(c);
        Put32(f, static_cast<uint32_t>(c.blitter));
        Put32(f, static_cast<uint32_t>(c.asset));
        Put32(f, job.flags);
        Put32(f, static_cast<uint32_t>(job.x));
        Put32(f, static_cast<uint32_t>(job.y));
        Put32(f, static_cast<uint32_t>(job.level));
        Put32(f, static_cast<uint32_t>(job.zoom));
        Put32(f, static_cast<uint32_t>(job.angle));
        Put32(f, c.fadeColour);
        Put32(f, static_cast<uint32_t>(PixelsPerCall(c)));
        std::vector<uint16_t> target = work.background;
        FadeLayer fade;
        PrepareFade(c, fade);
        Apply(c, target, fade);
        Put64(f, Fnv1a(target.data(), target.size() * 2));
    }
    Put32(f, sizeof(FRAMES) / sizeof(FRAMES[0]));
    for (const FrameCase &c : FRAMES) {
        Put32(f, static_cast<uint32_t>(std::strlen(c.name)));
        std::fwrite(c.name, 1, std::strlen(c.name), f);
        Put32(f, static_cast<uint32_t>(MenuSprites().size()));
        for (const FrameSprite &s : MenuSprites()) {
            Put32(f, static_cast<uint32_t>(s.asset));
            Put32(f, s.flags);
            for (int v : {s.x, s.y, s.level, s.zoom, s.angle}) Put32(f, static_cast<uint32_t>(v));
        }
        Put32(f, FRAME_FADE_COLOUR);
        Put32(f, static_cast<uint32_t>(FRAME_FADE_LEVEL));
        Put32(f, static_cast<uint32_t>(c.moving));
        std::vector<uint16_t> target = work.background;
        MenuFrame frame;
        frame.Render(target, -1);
        Put64(f, Fnv1a(target.data(), target.size() * 2));
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    // Sprites take their definitions from the engine's caches.
    SetEngineFileManager(std::make_unique<FileManager>());
    SetEngineImageCache(std::make_unique<ImageCache>(*EngineFileManager()));
    SetEngineSpriteDefCache(std::make_unique<SpriteDefCache>(*EngineFileManager(), *EngineImageCache()));
    for (const Case &c : CASES) benchmark::RegisterBenchmark(c.name, RunCase, &c);
    for (const FrameCase &c : FRAMES)
        benchmark::RegisterBenchmark(c.name, RunFrame, &c)->Unit(benchmark::kMillisecond);
    const int result = bench::RunBenchmarks(argc, argv, "blit_bench", DumpWork, Checksums);
    SetEngineSpriteDefCache(nullptr);
    SetEngineImageCache(nullptr);
    SetEngineFileManager(nullptr);
    return result;
}
