// The fade's inner loops. The black fade has one loop per level, so each multiplies by a
// constant; the coloured fade mixes one colour, fixed for the call, into every pixel.

#include "engine/layers/fadelayer.h"

#include <array>
#include <utility>

#include "engine/blit/blitterpixel_local.h"
#include "engine/layers/layerstack.h"

namespace engine {

namespace {

using FadeRow = void (*)(uint16_t *row, int n, uint16_t colour, int level, const int *divisors);

// Per channel d * (32 - L) / 32.
template <int Level>
void FadeToBlack(uint16_t *row, int n, uint16_t, int, const int *) {
    for (int i = 0; i < n; ++i) {
        if constexpr (Level == 32) row[i] = 0;
        else row[i] = BlendPixel(0, row[i], Level);
    }
}

template <size_t... Levels>
constexpr std::array<FadeRow, sizeof...(Levels)> BlackFades(std::index_sequence<Levels...>) {
    return {&FadeToBlack<static_cast<int>(Levels)>...};
}

constexpr auto BLACK_FADES = BlackFades(std::make_index_sequence<33>());

// Per channel (c * L + d * (32 - L)) / 32.
void FadeToColour(uint16_t *row, int n, uint16_t colour, int level, const int *) {
    const uint32_t l = static_cast<uint32_t>(level);
    for (int i = 0; i < n; ++i) row[i] = BlendPixel(colour, row[i], l);
}

void DivideChannels(uint16_t *row, int n, uint16_t, int, const int *divisors) {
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
    const uint16_t colour = static_cast<uint16_t>(colour_);
    if (mode == FADE_TOWARD_COLOUR) {
        // Levels outside 0 to 32 draw nothing, black or coloured alike.
        if (level_ <= 0 || level_ > 32) return;
        fade = colour == 0 ? BLACK_FADES[static_cast<size_t>(level_)] : &FadeToColour;
    } else if (mode == FADE_DIVIDE) {
        if (divisors[0] * divisors[1] * divisors[2] == 1) return;
        // The divisors are set by callers, but a zero one must not trap.
        if (divisors[0] == 0 || divisors[1] == 0 || divisors[2] == 0) return;
        fade = &DivideChannels;
    } else {
        return;
    }
    for (int y = clip.top; y < clip.bottom; ++y) fade(target.PixelAt(clip.left, y), clip.Width(), colour, level_, divisors);
}

}  // namespace engine
