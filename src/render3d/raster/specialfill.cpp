// The sky fills and the additive blit. The plasma and the gradient compute one colour per
// cell and dither it over the cell's pixels, which recovers some of the depth RGB565 lacks.

#include "render3d/raster/specialfill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render3d {

// Paints sky backgrounds and adds sprites straight into RenderTarget, with no depth test or write.
// Both sky fills take their extent from ClipRect and walk it in bands of cells: each cell gets one
// colour, from summed cosine waves or from corner interpolation, and a cell filler spreads it over
// the pixels as a repeating 2 x 2 pattern. The blit instead clips against the whole target and
// blends pixel by pixel. PlasmaPhase is the state that persists between calls, so the plasma's
// look depends on how often it has been drawn.
PlasmaPhaseCounters PlasmaPhase = {0, 0, 0};

namespace {

// The table peaks at 255 for i = 0 (floor of 255.5) and bottoms out at 0 for i = 128 (floor of
// 0.5), so every entry fits a byte without clamping.
std::array<uint8_t, 256> BuildPlasmaWave() {
    std::array<uint8_t, 256> wave{};
    for (int i = 0; i < 256; ++i)
        wave[i] = static_cast<uint8_t>(std::floor(128.0 + 127.5 * std::cos(2.0 * std::numbers::pi * i / 256.0)));
    return wave;
}

// Cell sizes are even, so the 2 x 2 dither pattern carries on unbroken from one cell to the next.
constexpr int32_t PLASMA_CELL = 8;
constexpr int32_t GRADIENT_CELL_WIDTH = 16;
constexpr int32_t GRADIENT_CELL_HEIGHT = 8;

inline uint16_t Rgb565(int32_t red5, int32_t green6, int32_t blue5) {
    return static_cast<uint16_t>(red5 << 11 | green6 << 5 | blue5);
}

// Half and quarter swing of the wave around its middle at e / 8 (toward zero).
inline int32_t WaveHalf(const uint8_t *wave, int32_t e) { return (wave[(e / 8) & 255] - 128) >> 1; }
inline int32_t WaveQuarter(const uint8_t *wave, int32_t e) { return (wave[(e / 8) & 255] - 128) >> 2; }

// One plasma cell of 8 x 8 pixels at (left, top) in colour (r, g, b) 0 to 190, 190, 126,
// with a 2 x 2 ordered dither: even rows add 0 and 8, odd rows 12 and 4.
void FillPlasmaCell(uint16_t *cell, int32_t r, int32_t g, int32_t b) {
    const uint16_t even0 = Rgb565(r >> 3, g >> 2, b >> 3);
    // No clamp is needed: the largest red, 190 + 12, gives 25 of 31, and the largest green gives
    // 50 of 63.
    const uint16_t even1 = Rgb565((r + 8) >> 3, (g + 8) >> 2, (b + 8) >> 3);
    const uint16_t odd0 = Rgb565((r + 12) >> 3, (g + 12) >> 2, (b + 12) >> 3);
    const uint16_t odd1 = Rgb565((r + 4) >> 3, (g + 4) >> 2, (b + 4) >> 3);
    for (int32_t row = 0; row < PLASMA_CELL; ++row, cell += TARGET_WIDTH) {
        const uint16_t first = (row & 1) ? odd0 : even0;
        const uint16_t second = (row & 1) ? odd1 : even1;
        for (int32_t column = 0; column < PLASMA_CELL; column += 2) {
            cell[column] = first;
            cell[column + 1] = second;
        }
    }
}

// Gradient channels carry 14 fraction bits (one channel step is 0x4000).
struct GradientColour {
    int32_t red;
    int32_t green;
    int32_t blue;
};

GradientColour GradientChannels(uint16_t colour) {
    return {(colour >> 11) << 14, ((colour >> 5) & 63) << 14, (colour & 31) << 14};
}

// Division truncates toward zero, so stepping up to length times never passes the end colour, and
// channels stay in range without clamping. A length of zero must be ruled out by the caller.
GradientColour GradientStep(const GradientColour &from, const GradientColour &to, int32_t length) {
    return {(to.red - from.red) / length, (to.green - from.green) / length, (to.blue - from.blue) / length};
}

GradientColour GradientAt(const GradientColour &start, const GradientColour &step, int32_t count) {
    return {start.red + count * step.red, start.green + count * step.green, start.blue + count * step.blue};
}

// Offsets stay below one channel step (0x4000), so a channel is raised by at most one, and a full
// channel with no fraction, such as red 31, stays at 31.
inline uint16_t GradientPixel(const GradientColour &c, int32_t redOffset, int32_t greenOffset, int32_t blueOffset) {
    const int32_t red = (c.red + redOffset) >> 14;
    const int32_t green = ((c.green + greenOffset) >> 14) & 63;
    const int32_t blue = ((c.blue + blueOffset) >> 14) & 31;
    return Rgb565(red, green, blue);
}

// One 16 x 8 gradient cell: green is dithered against red and blue.
void FillGradientCell(uint16_t *cell, const GradientColour &c) {
    // With a fraction of one half (0x2000), red and blue round up in the odd columns and green in
    // the even ones. The average is kept while neighbouring pixels differ less in brightness than
    // if all three rose together.
    const uint16_t even0 = GradientPixel(c, 0, 0x2000, 0);
    const uint16_t even1 = GradientPixel(c, 0x2000, 0, 0x2000);
    const uint16_t odd0 = GradientPixel(c, 0x1000, 0x3000, 0x1000);
    const uint16_t odd1 = GradientPixel(c, 0x3000, 0x1000, 0x3000);
#if defined(__SSE2__)
    // A row of the cell is its two colours repeated: two 16-byte stores.
    static_assert(GRADIENT_CELL_WIDTH == 16);
    // The first colour sits in the low half of each 32-bit lane, which x86 stores at the lower
    // address, so it lands on the even column as in the scalar loop.
    const __m128i even = _mm_set1_epi32(static_cast<int32_t>(even0 | static_cast<uint32_t>(even1) << 16));
    const __m128i odd = _mm_set1_epi32(static_cast<int32_t>(odd0 | static_cast<uint32_t>(odd1) << 16));
    for (int32_t row = 0; row < GRADIENT_CELL_HEIGHT; ++row, cell += TARGET_WIDTH) {
        const __m128i pattern = (row & 1) ? odd : even;
        // Unaligned stores are used because nothing here guarantees that a cell starts on a
        // 16-byte boundary.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(cell), pattern);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(cell + 8), pattern);
    }
#else
    for (int32_t row = 0; row < GRADIENT_CELL_HEIGHT; ++row, cell += TARGET_WIDTH) {
        const uint16_t first = (row & 1) ? odd0 : even0;
        const uint16_t second = (row & 1) ? odd1 : even1;
        for (int32_t column = 0; column < GRADIENT_CELL_WIDTH; column += 2) {
            cell[column] = first;
            cell[column + 1] = second;
        }
    }
#endif
}

}  // namespace

const uint8_t *PlasmaWave() {
    // Built on the first call and kept for the program's life, so the returned pointer stays
    // valid.
    static const std::array<uint8_t, 256> wave = BuildPlasmaWave();
    return wave.data();
}

void DrawPlasma(int32_t ox, int32_t oy) {
    // The phase moves before the size check, so a call whose clip rectangle is too small to draw
    // still advances the animation.
    PlasmaPhase.p0 += 2;
    PlasmaPhase.p1 += 1;
    PlasmaPhase.p2 -= 1;
    const int32_t p0 = PlasmaPhase.p0;
    const int32_t p1 = PlasmaPhase.p1;
    const int32_t p2 = PlasmaPhase.p2;
    const int32_t w = ClipRect.x1 - ClipRect.x0;
    const int32_t h = ClipRect.y1 - ClipRect.y0;
    if (h < PLASMA_CELL || w < PLASMA_CELL) return;
    const uint8_t *wave = PlasmaWave();

    const int32_t bands = h / PLASMA_CELL;
    const int32_t cells = w / PLASMA_CELL;
    for (int32_t j = 0; j < bands; ++j) {
        uint16_t *band = RenderTarget + (ClipRect.y0 + PLASMA_CELL * j) * TARGET_WIDTH;
        const int32_t y = oy + PLASMA_CELL * j;
        for (int32_t i = 0; i < cells; ++i) {
            const int32_t x = ox + PLASMA_CELL * i;
            // The sums cannot leave their range: red spans -64 - 32 + 96 = 0 to 63 + 31 + 96 =
            // 190. The colour is sampled at the cell's top-left corner.
            const int32_t r = WaveHalf(wave, 3 * y + x / 2 + p0) + WaveQuarter(wave, 2 * x + y + p2) + 96;
            const int32_t g = WaveHalf(wave, x + y - p1) + WaveQuarter(wave, y / 2 + 2 * x + p0 + p1) + 96;
            // The second term has no phase, so it stays fixed while the other waves drift across
            // it.
            const int32_t b = WaveQuarter(wave, 2 * y + x + p0 + p1 + p2) + WaveQuarter(wave, 2 * x + 2 * y) + 64;
            FillPlasmaCell(band + PLASMA_CELL * i, r, g, b);
        }
    }
}

void DrawGradient4(uint16_t c0, uint16_t c1, uint16_t c2, uint16_t c3) {
    const int32_t w = ClipRect.x1 - ClipRect.x0;
    const int32_t h = ClipRect.y1 - ClipRect.y0;
    // Besides skipping areas without a whole cell, this keeps h and w nonzero for the divisions in
    // GradientStep.
    if (h < GRADIENT_CELL_HEIGHT || w < GRADIENT_CELL_WIDTH) return;
    const GradientColour topLeft = GradientChannels(c0);
    const GradientColour topRight = GradientChannels(c1);
    // The corners run clockwise, so the left edge goes from c0 to c3 and the right edge from c1 to
    // c2.
    const GradientColour leftStep = GradientStep(topLeft, GradientChannels(c3), h);
    const GradientColour rightStep = GradientStep(topRight, GradientChannels(c2), h);

    const int32_t bands = h / GRADIENT_CELL_HEIGHT;
    const int32_t cells = w / GRADIENT_CELL_WIDTH;
    for (int32_t k = 0; k < bands; ++k) {
        uint16_t *band = RenderTarget + (ClipRect.y0 + GRADIENT_CELL_HEIGHT * k) * TARGET_WIDTH;
        const GradientColour left = GradientAt(topLeft, leftStep, GRADIENT_CELL_HEIGHT * k);
        const GradientColour right = GradientAt(topRight, rightStep, GRADIENT_CELL_HEIGHT * k);
        // Each band interpolates across from its own two edge colours. The step divides by the
        // full width, not the cell count, so with w = 640 the last cell starts at 624 and stops
        // just short of the right edge colour.
        const GradientColour step = GradientStep(left, right, w);
        for (int32_t m = 0; m < cells; ++m)
            FillGradientCell(band + GRADIENT_CELL_WIDTH * m, GradientAt(left, step, GRADIENT_CELL_WIDTH * m));
    }
}

void BlitAdditive(const uint16_t *source, int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t left = std::max(x, 0);
    const int32_t top = std::max(y, 0);
    // The sum is formed in 64 bits because x + w could overflow 32 bits before being limited to
    // the target.
    const int32_t right = static_cast<int32_t>(std::min<int64_t>(int64_t(x) + w, TARGET_WIDTH));
    const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(int64_t(y) + h, TARGET_HEIGHT));
    if (left >= right || top >= bottom) return;
    for (int32_t row = top; row < bottom; ++row) {
        // Skips the clipped rows and columns of the source: with x = -5 and w = 20, left is 0 and
        // right is 15, so reading starts at the sixth pixel of the row.
        const uint16_t *from = source + static_cast<int64_t>(row - y) * w + (left - x);
        uint16_t *to = RenderTarget + row * TARGET_WIDTH;
        // The zero test is more than a shortcut: SaturatingAdd565 clears the lowest red and green
        // bits of both inputs, so adding 0 would slightly darken the target under the image's
        // empty parts.
        for (int32_t column = left; column < right; ++column, ++from)
            if (*from != 0) to[column] = SaturatingAdd565(*from, to[column]);
    }
}

}  // namespace render3d
