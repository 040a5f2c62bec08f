// The fade's inner loops. The black fade has one loop per level, so each multiplies by a
// constant; the coloured fade spreads its colour's share once per call.

#include "engine/fadelayer.h"

#include <array>
#include <utility>

#include "engine/blitterpixel.h"
#include "engine/layerstack.h"

namespace engine {

namespace {

using FadeRow = void (*)(uint16_t *row, int n, uint32_t colourShare, const int *divisors);

// Per channel d * (32 - L) / 32.
template <int Level>
void FadeToBlack(uint16_t *row, int n, uint32_t, const int *) {
    for (int i = 0; i < n; ++i) {
        if constexpr (Level == 32) row[i] = 0;
        else row[i] = PackSpread(SpreadPixel(row[i]) * (32 - Level) >> 5);
    }
}

template <size_t... Levels>
constexpr std::array<FadeRow, sizeof...(Levels)> BlackFades(std::index_sequence<Levels...>) {
    return {&FadeToBlack<static_cast<int>(Levels)>...};
}

constexpr auto kBlackFades = BlackFades(std::make_index_sequence<33>());

// Per channel (c * L + d * (32 - L)) / 32 with colourShare = spread c * L; weight = 32 - L.
void FadeToColour(uint16_t *row, int n, uint32_t colourShare, const int *weight) {
    const uint32_t w = static_cast<uint32_t>(*weight);
    for (int i = 0; i < n; ++i) row[i] = PackSpread((colourShare + SpreadPixel(row[i]) * w) >> 5);
}

void DivideChannels(uint16_t *row, int n, uint32_t, const int *divisors) {
    const int r = divisors[0], g = divisors[1], b = divisors[2];
    for (int i = 0; i < n; ++i) {
        const int d = row[i];
        row[i] = static_cast<uint16_t>(((d & 0xF800) / r & 0xF000) | ((d & 0x7E0) / g & 0x7C0) | ((d & 0x1F) / b));
    }
}

}  // namespace

FadeLayer::FadeLayer() {
    kind = LAYER_KIND_SPRITE;
    flags = LAYER_SCROLL_REDRAWS | LAYER_FADE | LAYER_STACK_SIZED | LAYER_FOLLOWS_SCROLL;
}

void FadeLayer::SetColor(uint32_t colour) {
    colour_ = colour;
    mode = FADE_TOWARD_COLOUR;
    if (Owner()) Owner()->InvalidateAll();
}

void FadeLayer::SetLevel(int level) {
    level_ = level;
    mode = FADE_TOWARD_COLOUR;
    if (Owner()) Owner()->InvalidateAll();
}

void FadeLayer::Draw(const SurfaceDesc &target) {
    if (Width() == 0 || Height() == 0) return;
    const Rect &clip = target.clip;
    if (clip.IsEmpty()) return;

    FadeRow fade = nullptr;
    uint32_t colourShare = 0;
    int weight = 0;
    const int *parameter = nullptr;
    if (mode == FADE_TOWARD_COLOUR) {
        // Levels outside 0 to 32 draw nothing, black or coloured alike.
        if (level_ <= 0 || level_ > 32) return;
        const uint16_t colour = static_cast<uint16_t>(colour_);
        if (colour == 0) {
            fade = kBlackFades[static_cast<size_t>(level_)];
        } else {
            colourShare = SpreadPixel(colour) * static_cast<uint32_t>(level_);
            weight = 32 - level_;
            fade = &FadeToColour;
            parameter = &weight;
        }
    } else if (mode == FADE_DIVIDE) {
        if (divisors[0] * divisors[1] * divisors[2] == 1) return;
        // The divisors are set by callers, but a zero one must not trap.
        if (divisors[0] == 0 || divisors[1] == 0 || divisors[2] == 0) return;
        fade = &DivideChannels;
        parameter = divisors;
    } else {
        return;
    }
    for (int y = clip.top; y < clip.bottom; ++y) fade(target.PixelAt(clip.left, y), clip.Width(), colourShare, parameter);
}

}  // namespace engine
