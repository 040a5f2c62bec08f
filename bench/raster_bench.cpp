// Benchmarks of the triangle fillers on the 480 x 640 target: a seeded, fixed set of
// triangles covering every filler, texture width and dither mode, drawn whole (ms per set)
// and filler kind by filler kind (ns per pixel), and a fill-rate case of 20 overlapping
// full-view textured quads drawn back to front, so that every pixel passes.
//
// With --dump_work=FOLDER the program also writes what it drew, so that another renderer can
// be timed on the same work: "raster_set.txt" and "raster_fillrate.txt" in the text format of
// bench/README.md, and the material files the triangles name (the data set's generated
// materials, by their data-set names).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib/materialgenerator.h"
#include "lib/materialwriter.h"
#include "render3d/assets/materialfile.h"
#include "render3d/raster/rasterizer.h"
#include "render3d/raster/specialfill.h"
#include "render3d/raster/triangle.h"
#include "benchmain.h"

namespace {

using namespace render3d;

enum class Filler { Flat, Gouraud, Textured, LitTextured, Glow };

const char *FillerName(Filler filler) {
    switch (filler) {
    case Filler::Flat: return "flat";
    case Filler::Gouraud: return "gouraud";
    case Filler::Textured: return "tex";
    case Filler::LitTextured: return "littex";
    case Filler::Glow: return "glow";
    }
    return "?";
}

struct BenchTriangle {
    Filler filler;
    uint16_t colour;  // the glow's colour unit; 0 for the textured fillers
    int texture;      // index into Work::textures, -1 for none
    RasterVertex v[3];
};

// One run of triangles under one setting of the dither flag.
struct Pass {
    int32_t dither;
    std::vector<BenchTriangle> triangles;
};

struct Material {
    std::string name;
    std::vector<uint8_t> file;
    std::unique_ptr<PalettedTexture> texture;
};

// The project's generator: x = x * 214013 + 2531011, 15 bits from bit 16.
class Random {
public:
    explicit Random(uint32_t seed) : x_(seed) {}
    int32_t Next() {
        x_ = x_ * 214013u + 2531011u;
        return static_cast<int32_t>((x_ >> 16) & 0x7FFF);
    }
    int32_t Range(int32_t lo, int32_t hi) { return lo + (Next() << 15 | Next()) % (hi - lo + 1); }

private:
    uint32_t x_;
};

constexpr ClipRectangle FULL_VIEW = {0, 0, TARGET_WIDTH, TARGET_HEIGHT};
constexpr int TRIANGLES_PER_GROUP = 60;
constexpr int FILL_RATE_QUADS = 20;

struct Work {
    std::vector<Material> materials;
    std::vector<Pass> set;
    std::vector<Pass> fillRate;
};

// Hull, panel and rock in every width: index = kind * 5 + (log2 width - 4).
std::vector<Material> MakeMaterials() {
    std::vector<Material> materials;
    for (tools::MaterialKind kind : {tools::MaterialKind::Hull, tools::MaterialKind::Panel, tools::MaterialKind::Rock})
        for (int width = 16; width <= 256; width *= 2) {
            Material m;
            m.name = tools::MaterialName(kind, width);
            m.file = tools::WriteMaterial(tools::GenerateMaterial(kind, width));
            m.texture = ParseMaterial(m.file, m.name);
            materials.push_back(std::move(m));
        }
    return materials;
}

uint32_t LightWord(Random &random) {
    return static_cast<uint32_t>(random.Range(56, 255)) << 24 | static_cast<uint32_t>(random.Range(56, 255)) << 16 |
           static_cast<uint32_t>(random.Range(56, 255)) << 8;
}

// Mostly model-face sizes, some larger faces, a few reaching past the view.
BenchTriangle RandomTriangle(Random &random, Filler filler, int texture, int width) {
    BenchTriangle t{filler, 0, texture, {}};
    const int roll = random.Range(0, 99);
    const int32_t size = roll < 70 ? random.Range(3, 40) : roll < 95 ? random.Range(40, 160) : random.Range(160, 500);
    const int32_t cx = random.Range(-20, TARGET_WIDTH + 20);
    const int32_t cy = random.Range(-20, TARGET_HEIGHT + 20);
    const Fixed z = random.Range(0x80000, 0x3000000);
    for (RasterVertex &v : t.v) {
        v.x = cx + random.Range(-size, size);
        v.y = cy + random.Range(-size, size);
        v.u = static_cast<uint32_t>(random.Range(0, 2 * width));
        v.v = static_cast<uint32_t>(random.Range(0, 2 * width));
        v.z = z + random.Range(-0x40000, 0x40000);
        v.light = LightWord(random);
    }
    if (filler == Filler::Glow) {
        t.colour = static_cast<uint16_t>(random.Range(1, 4) * 0x0841);
        for (RasterVertex &v : t.v) v.v = static_cast<uint32_t>(random.Range(0, 255));
    } else if (filler == Filler::Flat || filler == Filler::Gouraud) {
        t.colour = static_cast<uint16_t>(random.Next() << 1 | (random.Next() & 1));
    }
    return t;
}

// Groups of triangles per filler (and per texture for the textured ones), shuffled so that
// the fillers interleave as a scene's faces do.
std::vector<BenchTriangle> MakePass(Random &random, const std::vector<Material> &materials, bool untextured) {
    std::vector<BenchTriangle> triangles;
    if (untextured)
        for (Filler filler : {Filler::Flat, Filler::Gouraud, Filler::Glow})
            for (int i = 0; i < 5 * TRIANGLES_PER_GROUP; ++i) triangles.push_back(RandomTriangle(random, filler, -1, 0));
    for (Filler filler : {Filler::Textured, Filler::LitTextured})
        for (int m = 0; m < static_cast<int>(materials.size()); ++m)
            for (int i = 0; i < TRIANGLES_PER_GROUP / 3; ++i)
                triangles.push_back(RandomTriangle(random, filler, m, materials[m].texture->width));
    for (size_t i = triangles.size(); i > 1; --i) std::swap(triangles[i - 1], triangles[random.Next() % i]);
    return triangles;
}

// 20 quads over the whole view, nearest last, a 256-wide texture magnified across each.
std::vector<BenchTriangle> MakeFillRate() {
    const int texture = 4;  // hull_256.bmp
    std::vector<BenchTriangle> triangles;
    for (int q = 0; q < FILL_RATE_QUADS; ++q) {
        const Fixed z = 0x2000000 - q * 0x100000;
        const uint32_t shift = static_cast<uint32_t>(q * 7);
        const RasterVertex topLeft = {0, 0, shift, shift, z, 0x00FF0000};
        const RasterVertex topRight = {TARGET_WIDTH, 0, 255 + shift, shift, z, 0x00FF0000};
        const RasterVertex bottomRight = {TARGET_WIDTH, TARGET_HEIGHT, 255 + shift, 340 + shift, z, 0x00FF0000};
        const RasterVertex bottomLeft = {0, TARGET_HEIGHT, shift, 340 + shift, z, 0x00FF0000};
        triangles.push_back({Filler::Textured, 0, texture, {topLeft, topRight, bottomRight}});
        triangles.push_back({Filler::Textured, 0, texture, {topLeft, bottomRight, bottomLeft}});
    }
    return triangles;
}

const Work &TheWork() {
    static const Work work = [] {
        Work w;
        w.materials = MakeMaterials();
        Random random(20240601);
        w.set.push_back({0, MakePass(random, w.materials, true)});
        w.set.push_back({1, MakePass(random, w.materials, false)});
        w.fillRate.push_back({0, MakeFillRate()});
        return w;
    }();
    return work;
}

void Draw(const BenchTriangle &t, const Work &work) {
    switch (t.filler) {
    case Filler::Flat: DrawFlatTriangle(t.v[0], t.v[1], t.v[2], t.colour); break;
    case Filler::Gouraud: DrawGouraudTriangle(t.v[0], t.v[1], t.v[2], t.colour); break;
    case Filler::Textured:
        DrawTexturedTriangle(t.v[0], t.v[1], t.v[2], *work.materials[t.texture].texture, DitherTexturesFlag);
        break;
    case Filler::LitTextured:
        DrawLitTexturedTriangle(t.v[0], t.v[1], t.v[2], *work.materials[t.texture].texture, DitherTexturesFlag);
        break;
    case Filler::Glow: DrawGlowTriangle(t.v[0], t.v[1], t.v[2], t.colour); break;
    }
}

// Which triangles of a pass a case draws.
struct Selection {
    bool all = true;
    Filler filler = Filler::Flat;
    int dither = -1;  // -1: both passes
};

bool Selected(const Selection &s, const Pass &pass, const BenchTriangle &t) {
    if (s.dither >= 0 && pass.dither != s.dither) return false;
    return s.all || t.filler == s.filler;
}

// The target and depth buffer of the benchmarks.
struct Frame {
    Frame() : pixels(TARGET_PIXELS, 0) {
        InitRasterizer();
        RenderTarget = pixels.data();
        ClipRect = FULL_VIEW;
    }
    void Clear() {
        ClearZBuffer();
        ClearScreenRows(0);
    }
    std::vector<uint16_t> pixels;
};

Frame &TheFrame() {
    static Frame frame;
    return frame;
}

// Pixels each selected triangle covers when drawn alone over a cleared depth buffer.
int64_t CoveredPixels(const std::vector<Pass> &passes, const Selection &s, const Work &work) {
    int64_t covered = 0;
    for (const Pass &pass : passes) {
        DitherTexturesFlag = pass.dither;
        for (const BenchTriangle &t : pass.triangles) {
            if (!Selected(s, pass, t)) continue;
            ClearZBuffer();
            Draw(t, work);
            for (int i = 0; i < TARGET_PIXELS; ++i) covered += ZBuffer[i] != DEPTH_CLEAR;
        }
    }
    return covered;
}

// One case's triangles, in order, onto the frame as it stands.
void DrawCase(const std::vector<Pass> &passes, const Selection &s, const Work &work) {
    for (const Pass &pass : passes) {
        DitherTexturesFlag = pass.dither;
        for (const BenchTriangle &t : pass.triangles)
            if (Selected(s, pass, t)) Draw(t, work);
    }
}

void RunCase(benchmark::State &state, const std::vector<Pass> *passes, Selection s) {
    const Work &work = TheWork();
    Frame &frame = TheFrame();
    const int64_t pixels = CoveredPixels(*passes, s, work);
    double seconds = 0;
    for (auto _ : state) {
        frame.Clear();
        const auto start = std::chrono::steady_clock::now();
        DrawCase(*passes, s, work);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms_per_set"] = seconds * 1e3 / iterations;
    state.counters["ns_per_pixel"] = pixels > 0 ? seconds * 1e9 / (iterations * static_cast<double>(pixels)) : 0;
    state.counters["pixels"] = static_cast<double>(pixels);
}

struct CaseOfSet {
    std::string name;
    const std::vector<Pass> *passes;
    Selection selection;
};

std::vector<CaseOfSet> Cases() {
    const Work &work = TheWork();
    std::vector<CaseOfSet> cases;
    auto add = [&](const std::string &name, const std::vector<Pass> *passes, Selection s) {
        cases.push_back({name, passes, s});
    };
    add("raster/set", &work.set, Selection{});
    for (Filler filler : {Filler::Flat, Filler::Gouraud, Filler::Glow})
        add(std::string("raster/") + FillerName(filler), &work.set, Selection{false, filler, 0});
    for (Filler filler : {Filler::Textured, Filler::LitTextured})
        for (int dither = 0; dither < 2; ++dither)
            add(std::string("raster/") + FillerName(filler) + (dither ? "_dithered" : ""), &work.set,
                Selection{false, filler, dither});
    add("raster/fillrate_20_quads", &work.fillRate, Selection{});
    return cases;
}

void RegisterCases() {
    for (const CaseOfSet &c : Cases())
        benchmark::RegisterBenchmark(c.name.c_str(), RunCase, c.passes, c.selection)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

// Each case drawn once over a cleared frame: the checksum of its colours and depths.
bench::FrameChecksums Checksums() {
    bench::FrameChecksums sums;
    Frame &frame = TheFrame();
    for (const CaseOfSet &c : Cases()) {
        frame.Clear();
        DrawCase(*c.passes, c.selection, TheWork());
        sums.emplace_back(c.name, bench::Fnv1a(ZBuffer, TARGET_PIXELS, bench::Fnv1a(frame.pixels.data(), frame.pixels.size())));
    }
    DitherTexturesFlag = 0;
    return sums;
}

void WriteTriangles(std::ofstream &out, const std::vector<Pass> &passes, const Work &work) {
    for (const Pass &pass : passes) {
        out << "# target " << TARGET_WIDTH << ' ' << TARGET_HEIGHT << " clip " << FULL_VIEW.x0 << ' ' << FULL_VIEW.y0
            << ' ' << FULL_VIEW.x1 << ' ' << FULL_VIEW.y1 << " dither " << pass.dither << '\n';
        for (const BenchTriangle &t : pass.triangles) {
            char colour[8];
            std::snprintf(colour, sizeof colour, "%04X", t.colour);
            out << FillerName(t.filler) << ' ' << colour << ' '
                << (t.texture >= 0 ? work.materials[t.texture].name : std::string("-"));
            for (const RasterVertex &v : t.v)
                out << ' ' << v.x << ' ' << v.y << ' ' << v.u << ' ' << v.v << ' ' << v.z << ' ' << v.light;
            out << '\n';
        }
    }
}

bool DumpWork(const std::filesystem::path &folder) {
    const Work &work = TheWork();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::ofstream set(folder / "raster_set.txt");
    WriteTriangles(set, work.set, work);
    std::ofstream fillRate(folder / "raster_fillrate.txt");
    WriteTriangles(fillRate, work.fillRate, work);
    bool ok = static_cast<bool>(set.flush()) && static_cast<bool>(fillRate.flush());
    for (const Material &m : work.materials) {
        std::ofstream file(folder / m.name, std::ios::binary);
        file.write(reinterpret_cast<const char *>(m.file.data()), static_cast<std::streamsize>(m.file.size()));
        ok = ok && static_cast<bool>(file.flush());
    }
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    RegisterCases();
    return bench::RunBenchmarks(argc, argv, "raster_bench",
                                [](const char *folder) { return DumpWork(folder); }, Checksums);
}
