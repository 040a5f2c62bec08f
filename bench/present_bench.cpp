// The present of a 480 x 640 back buffer into a device frame buffer: everything at once,
// 30 dirty rectangles one by one, and the whole picture turned a quarter.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/layers/display.h"

namespace {

using namespace engine;

// Times DisplayPresent into plain memory used as the device. Each benchmark builds one Bench,
// which opens and fills a back buffer and registers its own vector as the frame buffer; the timed
// loop then marks the grid and presents, so marking is part of the measured time.
struct Bench {
    explicit Bench(int orientation) : device(480 * 640, 0) {
        DisplayOpen(&surface, orientation, 480, 640);
        // The cast keeps the low 16 bits, so the pattern wraps: i = 1772 gives 65564, stored as
        // 28.
        for (int i = 0; i < 480 * 640; ++i) surface.pixels[i] = static_cast<uint16_t>(i * 37);
        const bool turned = orientation != 1;
        info.frame = reinterpret_cast<uint8_t *>(device.data());
        info.width = turned ? 640 : 480;
        info.height = turned ? 480 : 640;
        info.xStride = 2;
        // Strides are in bytes, two per pixel: 640 * 2 = 1280 when turned, 480 * 2 = 960
        // otherwise.
        info.yStride = turned ? 1280 : 960;
        SetDisplayDevice(&info);
        grid.Init({0, 0, 480, 640});
    }
    ~Bench() {
        // Members are destroyed after this body, so info and device still exist while the device
        // is unset.
        SetDisplayDevice(nullptr);
        DisplayClose(&surface);
    }
    DisplaySurface surface;
    std::vector<uint16_t> device;
    RawFrameBufferInfo info;
    DirtyGrid grid;
};

void BM_PresentFull(benchmark::State &state) {
    Bench b(1);
    for (auto _ : state) {
        b.grid.MarkAll();
        DisplayPresent(&b.surface, &b.grid);
        benchmark::DoNotOptimize(b.device.data());
    }
    state.SetBytesProcessed(state.iterations() * 480 * 640 * 2);
}
BENCHMARK(BM_PresentFull);

void BM_Present30Rects(benchmark::State &state) {
    Bench b(1);
    int64_t pixels = 0;
    for (auto _ : state) {
        // 30 single cells, two columns apart in two bands: 30 rectangles of 16 x 20
        for (int i = 0; i < 30; ++i) b.grid.MarkRect({(i % 15) * 32 + 1, (i / 15) * 200 + 1, (i % 15) * 32 + 2, (i / 15) * 200 + 2});
        DisplayPresent(&b.surface, &b.grid);
        benchmark::DoNotOptimize(b.device.data());
        // 9600 pixels per iteration, worked out from the cell size, so it must change if the cells
        // do.
        pixels += 30 * 16 * 20;
    }
    state.SetBytesProcessed(pixels * 2);
}
BENCHMARK(BM_Present30Rects);

void BM_PresentFullTurned(benchmark::State &state) {
    Bench b(2);
    for (auto _ : state) {
        b.grid.MarkAll();
        DisplayPresent(&b.surface, &b.grid);
        benchmark::DoNotOptimize(b.device.data());
    }
    state.SetBytesProcessed(state.iterations() * 480 * 640 * 2);
}
BENCHMARK(BM_PresentFullTurned);

}  // namespace
