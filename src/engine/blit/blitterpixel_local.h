#pragma once
// The per-pixel arithmetic that every blitter shares, on RGB565 (red bits 15-11, green
// 10-5, blue 4-0), and the mode traits that turn a blend mode into a pixel operation at
// compile time, so that each mode gets its own inner loop. Every operation is written
// without branches on 16-bit channel values, which the compiler turns into vector code
// that works on eight pixels at once.

#include <cstdint>

#include "engine/blit/blitflags.h"

namespace engine {

// Alpha levels: 0 transparent, 32 opaque.
constexpr uint32_t BLIT_OPAQUE = 32;

// One channel's (s * w + d * (32 - w)) / 32; every product and sum fits 16 bits, so a
// loop of these runs eight pixels at a time in 16-bit vector lanes.
constexpr uint16_t MixChannel(uint16_t s, uint16_t d, uint16_t w) {
    return static_cast<uint16_t>(static_cast<uint16_t>(s * w + d * (32 - w)) >> 5);
}

// Per channel (s * a + d * (32 - a)) / 32 rounded down; 32 or more gives s, 0 gives d.
// Without branches: a weight of 32 reproduces s exactly, so larger ones are cut to it.
constexpr uint16_t BlendPixel(uint16_t s, uint16_t d, uint32_t a) {
    const uint16_t w = static_cast<uint16_t>(a < BLIT_OPAQUE ? a : BLIT_OPAQUE);
    const uint16_t r = MixChannel(s >> 11, d >> 11, w);
    const uint16_t g = MixChannel((s >> 5) & 0x3F, (d >> 5) & 0x3F, w);
    const uint16_t b = MixChannel(s & 0x1F, d & 0x1F, w);
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// Per channel s / 2 + d / 2, each half rounded down.
constexpr uint16_t HalfPixel(uint16_t s, uint16_t d) {
    return static_cast<uint16_t>(((s >> 1) & 0x7BEF) + ((d >> 1) & 0x7BEF));
}

// The saturating operations work on each channel with its lowest bit cleared, in signed
// 16-bit lanes (which have min and max instructions): sums and differences of two even
// 6-bit values stay within -64..126.
constexpr int16_t AtMost(int v, int16_t top) { return static_cast<int16_t>(v) < top ? static_cast<int16_t>(v) : top; }
constexpr int16_t LessOrZero(int a, int b) {
    const int16_t v = static_cast<int16_t>(a - b);
    return v > 0 ? v : int16_t{0};
}

// Saturating per-channel addition of the even parts (red and blue at most 30, green 62);
// s = 0 keeps d exactly.
constexpr uint16_t LightenPixel(uint16_t d, uint16_t s) {
    const int16_t r = AtMost(((d >> 11) & 0x1E) + ((s >> 11) & 0x1E), 30);
    const int16_t g = AtMost(((d >> 5) & 0x3E) + ((s >> 5) & 0x3E), 62);
    const int16_t b = AtMost((d & 0x1E) + (s & 0x1E), 30);
    const uint16_t lit = static_cast<uint16_t>(r << 11 | g << 5 | b);
    return s == 0 ? d : lit;
}

// Per-channel subtraction of the even parts, floored at 0; s = 0 keeps d exactly.
constexpr uint16_t DarkenPixel(uint16_t d, uint16_t s) {
    const int16_t r = LessOrZero((d >> 11) & 0x1E, (s >> 11) & 0x1E);
    const int16_t g = LessOrZero((d >> 5) & 0x3E, (s >> 5) & 0x3E);
    const int16_t b = LessOrZero(d & 0x1E, s & 0x1E);
    const uint16_t dark = static_cast<uint16_t>(r << 11 | g << 5 | b);
    return s == 0 ? d : dark;
}

// The source of a lighten or darken with alpha: per channel s * a / 32 rounded down;
// 32 or more keeps s; 0 (which leaves the target as it is) for a = 0 or s = 0.
constexpr uint16_t ScaleSourcePixel(uint16_t s, uint32_t a) {
    const uint16_t w = static_cast<uint16_t>(a < BLIT_OPAQUE ? a : BLIT_OPAQUE);
    return BlendPixel(s, 0, w);
}

// The level of both alpha sources together: 0 when either is 0.
constexpr uint32_t CombineAlpha(uint32_t pixelAlpha, uint32_t level) { return (pixelAlpha * level) >> 5; }

// Brightness of a pixel with each channel widened to 8 bits (red and blue << 3, green << 2).
constexpr uint32_t PixelBrightness(uint32_t p) { return ((p >> 11) << 3) + (((p >> 5) & 0x3F) << 2) + ((p & 0x1F) << 3); }

enum class AlphaFrom { None, Layer, Pixel, Both };
enum class PixelOp { Copy, Blend, Half, Lighten, Darken };

// What a blend mode (flags & BLIT_MODE_MASK) does, decided at compile time.
template <uint32_t Mode>
struct ModeTraits {
    static constexpr bool key = (Mode & TRANS_COLOR) != 0;
    static constexpr AlphaFrom alpha = static_cast<AlphaFrom>(Mode & (ALPHA_LAYER | ALPHA_PIXEL));
    static constexpr bool needsPixelAlpha = alpha == AlphaFrom::Pixel || alpha == AlphaFrom::Both;
    static constexpr PixelOp op = (Mode & BLT_LIGHTEN)           ? PixelOp::Lighten
                                  : (Mode & BLT_DARKEN)          ? PixelOp::Darken
                                  : (Mode & ALPHA_SEMI)          ? PixelOp::Half
                                  : alpha != AlphaFrom::None     ? PixelOp::Blend
                                                                 : PixelOp::Copy;
};

// The alpha of one pixel under the mode's alpha source.
template <AlphaFrom A>
inline uint32_t PixelAlpha(uint32_t pixelAlpha, uint32_t level) {
    if constexpr (A == AlphaFrom::Layer) return level;
    else if constexpr (A == AlphaFrom::Pixel) return pixelAlpha;
    else if constexpr (A == AlphaFrom::Both) return CombineAlpha(pixelAlpha, level);
    else return BLIT_OPAQUE;
}

// The new value of target pixel d under mode Mode with source pixel s whose alpha-plane
// value is pixelAlpha (read only when the mode uses it). Branch-free selects, so that the
// loops around it can be vectorised.
template <uint32_t Mode>
inline uint16_t PixelResult(uint16_t s, uint16_t d, uint32_t pixelAlpha, uint32_t level) {
    using T = ModeTraits<Mode>;
    uint16_t value;
    if constexpr (T::op == PixelOp::Copy) {
        value = s;
    } else if constexpr (T::op == PixelOp::Blend) {
        value = BlendPixel(s, d, PixelAlpha<T::alpha>(pixelAlpha, level));
    } else if constexpr (T::op == PixelOp::Half) {
        value = HalfPixel(s, d);
    } else if constexpr (T::op == PixelOp::Lighten) {
        if constexpr (T::alpha == AlphaFrom::None) value = LightenPixel(d, s);
        else value = LightenPixel(d, ScaleSourcePixel(s, PixelAlpha<T::alpha>(pixelAlpha, level)));
    } else {
        if constexpr (T::alpha == AlphaFrom::None) value = DarkenPixel(d, s);
        else value = DarkenPixel(d, ScaleSourcePixel(s, PixelAlpha<T::alpha>(pixelAlpha, level)));
    }
    if constexpr (T::key) return s == COLOR_KEY ? d : value;
    return value;
}

template <uint32_t Mode>
inline void ApplyPixel(uint16_t &d, uint16_t s, uint32_t pixelAlpha, uint32_t level) {
    d = PixelResult<Mode>(s, d, pixelAlpha, level);
}

// Finds, among the listed modes, the kernel instance Kernel<mode>; null when the mode is
// not listed (the blitter draws nothing for it).
template <class Fn, template <uint32_t> class Kernel, uint32_t... Modes>
constexpr Fn FindModeKernel(uint32_t mode) {
    Fn found = nullptr;
    static_cast<void>(((mode == Modes ? (found = &Kernel<Modes>::Run, true) : false) || ...));
    return found;
}

}  // namespace engine
