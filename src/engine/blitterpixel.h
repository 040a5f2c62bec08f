#pragma once
// The per-pixel arithmetic that every blitter shares, on packed RGB565 (red bits 15-11,
// green 10-5, blue 4-0), and the mode traits that turn a blend mode into a pixel
// operation at compile time, so that each mode gets its own inner loop.

#include <cstdint>

#include "engine/blitflags.h"

namespace engine {

// Alpha levels: 0 transparent, 32 opaque.
constexpr uint32_t BLIT_OPAQUE = 32;

// Spreads a pixel into one word as blue | green << 10 | red << 21, leaving each channel
// room for a product with an alpha level of up to 32 and a sum of two such products.
constexpr uint32_t SpreadPixel(uint32_t p) { return (p & 0x1F) | (p & 0x7E0) << 5 | (p & 0xF800) << 10; }

// Packs a spread word back into a pixel; bits between the channels are dropped.
constexpr uint16_t PackSpread(uint32_t w) {
    return static_cast<uint16_t>((w & 0x1F) | (w >> 5 & 0x7E0) | (w >> 10 & 0xF800));
}

// Per channel (s * a + d * (32 - a)) / 32 rounded down; 32 or more gives s, 0 gives d.
constexpr uint16_t BlendPixel(uint16_t s, uint16_t d, uint32_t a) {
    if (a >= BLIT_OPAQUE || s == d) return s;
    if (a == 0) return d;
    return PackSpread((SpreadPixel(s) * a + SpreadPixel(d) * (BLIT_OPAQUE - a)) >> 5);
}

// Per channel s / 2 + d / 2, each half rounded down.
constexpr uint16_t HalfPixel(uint16_t s, uint16_t d) {
    return static_cast<uint16_t>(((s >> 1) & 0x7BEF) + ((d >> 1) & 0x7BEF));
}

// Each channel's lowest bit is cleared; the freed bits (and the one above red) catch the
// carries and borrows of the saturating operations.
constexpr uint32_t CHANNEL_HIGH_BITS = 0xF7DE;
constexpr uint32_t CHANNEL_GUARDS = 0x10820;

// All bits of every channel whose guard bit is set in guards (guard bits only).
constexpr uint32_t GuardsToChannelMask(uint32_t guards) { return guards - (guards >> 5); }

// Saturating per-channel addition of the even parts; s = 0 keeps d exactly.
constexpr uint16_t LightenPixel(uint16_t d, uint16_t s) {
    if (s == 0) return d;
    const uint32_t sum = (d & CHANNEL_HIGH_BITS) + (s & CHANNEL_HIGH_BITS);
    return static_cast<uint16_t>((sum | GuardsToChannelMask(sum & CHANNEL_GUARDS)) & CHANNEL_HIGH_BITS);
}

// Per-channel subtraction of the even parts, floored at 0; s = 0 keeps d exactly.
constexpr uint16_t DarkenPixel(uint16_t d, uint16_t s) {
    if (s == 0) return d;
    const uint32_t diff = ((d & CHANNEL_HIGH_BITS) | CHANNEL_GUARDS) - (s & CHANNEL_HIGH_BITS);
    return static_cast<uint16_t>(diff & GuardsToChannelMask(diff & CHANNEL_GUARDS) & CHANNEL_HIGH_BITS);
}

// The source of a lighten or darken with alpha: per channel s * a / 32 rounded down;
// 32 or more keeps s; 0 (which leaves the target as it is) for a = 0.
constexpr uint16_t ScaleSourcePixel(uint16_t s, uint32_t a) {
    if (a >= BLIT_OPAQUE) return s;
    if (s == 0 || a == 0) return 0;
    return PackSpread(SpreadPixel(s) * a >> 5);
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

// Applies mode Mode to target pixel d with source pixel s whose alpha-plane value is
// pixelAlpha (read only when the mode uses it).
template <uint32_t Mode>
inline void ApplyPixel(uint16_t &d, uint16_t s, uint32_t pixelAlpha, uint32_t level) {
    using T = ModeTraits<Mode>;
    if constexpr (T::key) {
        if (s == COLOR_KEY) return;
    }
    if constexpr (T::op == PixelOp::Copy) {
        d = s;
    } else if constexpr (T::op == PixelOp::Blend) {
        d = BlendPixel(s, d, PixelAlpha<T::alpha>(pixelAlpha, level));
    } else if constexpr (T::op == PixelOp::Half) {
        d = HalfPixel(s, d);
    } else if constexpr (T::op == PixelOp::Lighten) {
        if constexpr (T::alpha == AlphaFrom::None) d = LightenPixel(d, s);
        else d = LightenPixel(d, ScaleSourcePixel(s, PixelAlpha<T::alpha>(pixelAlpha, level)));
    } else {
        if constexpr (T::alpha == AlphaFrom::None) d = DarkenPixel(d, s);
        else d = DarkenPixel(d, ScaleSourcePixel(s, PixelAlpha<T::alpha>(pixelAlpha, level)));
    }
}

// Finds, among the listed modes, the kernel instance Kernel<mode>; null when the mode is
// not listed (the blitter draws nothing for it).
template <class Fn, template <uint32_t> class Kernel, uint32_t... Modes>
constexpr Fn FindModeKernel(uint32_t mode) {
    Fn found = nullptr;
    ((mode == Modes ? (found = &Kernel<Modes>::Run, true) : false) || ...);
    return found;
}

}  // namespace engine
