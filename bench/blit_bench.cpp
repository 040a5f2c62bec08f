// Benchmarks of the blitters on a 480 x 640 RGB565 target: every blit mode the game leans
// on for a 128 x 128 sprite, the zoomed, averaging and rotated blits, a 256 x 256
// run-length image and the fade, next to a plain per-pixel copy loop measured in the same
// run. Pixels per second are reported as items per second.
//
// With --dump_work=FILE the program also writes the work it measured, so that another
// renderer can be timed on exactly the same pixels (all numbers little-endian):
//   "MVBLITW1"
//   u32 target width, u32 target height, width x height u16: the target before each case
//   u32 asset count, then per asset:
//     u32 kind (0 plain image, 1 run-length image), u32 width, u32 height,
//     plain: width x height u16 pixels, width x height u8 alpha levels (0 to 32)
//     run-length: u32 colours, u32 palette has alpha, u32 block size, the block,
//                 u32 row count, row count u32 offsets of each row's first code in the block
//   u32 case count, then per case:
//     u32 name length, the name, u32 blitter (0 per-pixel loop, 1 plain, 2 zoomed,
//     3 averaging zoom, 4 rotated, 5 run-length, 6 fade), u32 asset, u32 blit flags,
//     i32 x, i32 y (anchor in the target), i32 level, i32 zoom (1024 = 1.0),
//     i32 angle (16.16 degrees), u32 fade colour, u32 pixels per call,
//     u64 FNV-1a hash of the target after one call on the target above.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/blitflags.h"
#include "engine/blitplain.h"
#include "engine/blitrle.h"
#include "engine/blitrotozoom.h"
#include "engine/blitzoom.h"
#include "engine/fadelayer.h"
#include "engine/image.h"
#include "lib/rlewriter.h"

namespace {

using namespace engine;

constexpr int kTargetWidth = 480;
constexpr int kTargetHeight = 640;

uint32_t g_seed = 1;
int NextRandom() {
    g_seed = g_seed * 214013 + 2531011;
    return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

enum class Blitter : uint32_t { PerPixelLoop, Plain, Zoomed, ZoomedHQ, RotoZoom, Rle, Fade };

struct Case {
    const char *name;
    Blitter blitter;
    int asset;          // 0 the 128 x 128 sprite, 1 the 256 x 256 run-length image
    uint32_t flags;
    int level = 32;
    int zoom = 1024;
    int angle = 0;
    uint32_t fadeColour = 0;
};

const Case kCases[] = {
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

struct Work {
    std::vector<uint16_t> background;  // the target before each case
    std::unique_ptr<Image> sprite;     // 128 x 128 with keys and an alpha plane
    std::unique_ptr<Image> rle;        // 256 x 256 run-length

    Work() {
        background.resize(kTargetWidth * kTargetHeight);
        for (int y = 0; y < kTargetHeight; ++y)
            for (int x = 0; x < kTargetWidth; ++x)
                background[y * kTargetWidth + x] = static_cast<uint16_t>((x * 7 + y * 3) ^ (x * y) ^ NextRandom());

        sprite = std::make_unique<Image>();
        sprite->width = sprite->height = 128;
        sprite->pixels.resize(128 * 128);
        sprite->alpha.resize(128 * 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // A disc of picture on a key background, alpha falling off toward the rim.
                const int dx = x - 64, dy = y - 64, r2 = dx * dx + dy * dy;
                const bool inside = r2 < 60 * 60;
                sprite->pixels[y * 128 + x] = inside ? static_cast<uint16_t>(NextRandom() << 1 | 1) : COLOR_KEY;
                sprite->alpha[y * 128 + x] = inside ? static_cast<uint8_t>(32 - r2 * 32 / 3600) : 0;
            }

        // A 256 x 256 picture of horizontal bands and key gaps from a small palette.
        std::vector<uint16_t> picture(256 * 256);
        const uint16_t palette[] = {0x001F, 0x07E0, 0xF800, 0xFFE0, 0x7BEF, 0x0000, 0xFFFF, 0x39E7};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int band = (x / 9 + y / 5) % 11;
                picture[y * 256 + x] = band >= 8 ? COLOR_KEY : palette[(band + (NextRandom() % 7 == 0)) % 8];
            }
        const std::vector<uint8_t> file = tools::WriteRle(256, 256, picture);
        rle = LoadImageFile(file, 0);
        if (!rle) std::fprintf(stderr, "blit_bench: the run-length image did not load\n");
    }

    const Image &Asset(int asset) const { return asset == 0 ? *sprite : *rle; }
};

Work &TheWork() {
    static Work work;
    return work;
}

SurfaceDesc Surface(std::vector<uint16_t> &pixels) {
    SurfaceDesc s;
    s.bitsPerPixel = 16;
    s.xPitch = 2;
    s.yPitch = kTargetWidth * 2;
    s.pixels = reinterpret_cast<uint8_t *>(pixels.data());
    s.clip = {0, 0, kTargetWidth, kTargetHeight};
    return s;
}

// Where each case's sprite is anchored: the middle of the target.
constexpr int kAnchorX = 240, kAnchorY = 320;

BlitJob JobFor(const Case &c) {
    BlitJob job;
    job.flags = c.flags | (c.blitter == Blitter::RotoZoom ? 0 : GRAB_CENTER);
    job.x = kAnchorX;
    job.y = kAnchorY;
    job.level = c.level;
    job.zoom = c.zoom;
    job.angle = c.angle;
    job.clip = {0, 0, kTargetWidth, kTargetHeight};
    return job;
}

// The plain loop every figure is compared with: one pixel at a time, no blit machinery.
void PerPixelCopy(std::vector<uint16_t> &target, const Image &image) {
    const int left = kAnchorX - image.width / 2, top = kAnchorY - image.height / 2;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            target[(top + y) * kTargetWidth + left + x] = image.pixels[y * image.width + x];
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
    if (c.blitter == Blitter::Fade) return int64_t{kTargetWidth} * kTargetHeight;
    const Image &image = TheWork().Asset(c.asset);
    if (c.blitter == Blitter::Zoomed || c.blitter == Blitter::ZoomedHQ)
        return int64_t{ZoomedSize(c.zoom, image.width)} * ZoomedSize(c.zoom, image.height);
    if (c.blitter == Blitter::RotoZoom) {
        // The rotated picture's pixels: drawn once, opaque white on black, and counted.
        std::vector<uint16_t> white(static_cast<size_t>(image.width) * image.height, 0xFFFF);
        std::vector<uint16_t> target(kTargetWidth * kTargetHeight, 0);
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
    fade.SetSize(kTargetWidth, kTargetHeight);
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
    Put32(f, kTargetWidth);
    Put32(f, kTargetHeight);
    std::fwrite(work.background.data(), 2, work.background.size(), f);
    Put32(f, 2);
    for (int asset = 0; asset < 2; ++asset) {
        const Image &image = work.Asset(asset);
        Put32(f, image.IsRle() ? 1 : 0);
        Put32(f, static_cast<uint32_t>(image.width));
        Put32(f, static_cast<uint32_t>(image.height));
        if (!image.IsRle()) {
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
    Put32(f, sizeof(kCases) / sizeof(kCases[0]));
    for (const Case &c : kCases) {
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
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    const char *dumpPath = nullptr;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dump_work=", 12) == 0) dumpPath = argv[i] + 12;
        else args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    for (const Case &c : kCases) benchmark::RegisterBenchmark(c.name, RunCase, &c);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (dumpPath && !DumpWork(dumpPath)) {
        std::fprintf(stderr, "blit_bench: cannot write %s\n", dumpPath);
        return 1;
    }
    return 0;
}
