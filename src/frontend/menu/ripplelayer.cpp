/*
 * Keeps the state behind the ripple: the phase, the row parity, the amplitude profile and two maps
 * measured from the layer's centre. The constructor fills the profile once; Grow and Shrink step
 * the phase, and PrepareDraw flips the parity and rebuilds the maps after a size change. Draw
 * reads all of these.
 */
#include "frontend/menu/ripplelayer.h"

#include <algorithm>

#include "engine/core/fixedsin.h"
#include "render3d/math/fixedmath.h"

namespace frontend {

namespace {

// The profile's envelope: full height 32 up to entry 160, down to 0 by entry 416.
int Envelope(int i) { return i > 416 ? 0 : std::clamp((416 - i) / 8, 0, 32); }

}  // namespace

RippleLayer::RippleLayer() {
    kind = engine::LAYER_KIND_SPRITE;
    flags = engine::LAYER_FADE | engine::LAYER_STACK_SIZED;
    visible = 1;
    for (int i = 0; i < AMPLITUDE_ENTRIES; ++i) {
        // ((8 i) mod 512) x 360 / 512 degrees in 16.16.
        const int32_t angle = static_cast<int32_t>(static_cast<int64_t>((8 * i) % 512) * 360 * 65536 / 512);
        // Entry 16 is at 90 degrees and holds about 32; entry 240 is at 270 degrees under an
        // envelope of 22 and holds about -22.
        amplitude_[static_cast<size_t>(i)] = Envelope(i) * engine::FixedSin(angle) / 65536;
    }
}

int RippleLayer::AmplitudeIndex(int dv, int s) {
    // Far pixels of a big layer make the first term negative: the table has no entry there.
    return std::clamp((255 - dv) * 256 / 512 + s * 4, 0, AMPLITUDE_ENTRIES - 1);
}

int RippleLayer::Grow() {
    // Draw clamps the phase to 0..128, so the 32 steps beyond either end only hold the picture.
    if (phase_ >= PHASE_MAX) return 1;
    ++phase_;
    Invalidate();
    return 0;
}

int RippleLayer::Shrink() {
    if (phase_ < PHASE_MIN + 1) return 1;
    --phase_;
    Invalidate();
    return 0;
}

void RippleLayer::Reset() {
    phase_ = 0;
    Invalidate();
}

void RippleLayer::Complete() {
    phase_ = PHASE_MAX;
    Invalidate();
}

void RippleLayer::PrepareDraw() {
    // A full picture takes two frames; draws between two calls share the same rows.
    oddFrame_ ^= 1;
    UpdateMaps();
}

void RippleLayer::UpdateMaps() {
    const int w = Width(), h = Height();
    if (w == mapWidth_ && h == mapHeight_ && distanceMap_.size() == static_cast<size_t>(w) * static_cast<size_t>(h))
        return;
    mapWidth_ = std::max(w, 0);
    mapHeight_ = std::max(h, 0);
    const size_t count = static_cast<size_t>(mapWidth_) * static_cast<size_t>(mapHeight_);
    distanceMap_.assign(count, 0);
    directionMap_.assign(count, 0);
    maxDistance_ = 0;
    const int cx = mapWidth_ / 2, cy = mapHeight_ / 2;
    for (int y = 0; y < mapHeight_; ++y) {
        for (int x = 0; x < mapWidth_; ++x) {
            // The centre has no direction and would divide by zero below; its entries stay 0.
            if (x == cx && y == cy) continue;
            const render3d::Fixed d = render3d::FixedDistance(cx * 65536, cy * 65536, x * 65536, y * 65536);
            if (d <= 0) continue;
            const int dv = std::min((d / 65536) * 256 / 120, 0xFFFF);
            const auto unit = [d](int offset) {
                // An offset of 30 at distance 50 gives 76. A full 128 does not fit the signed byte
                // and becomes 127.
                const int64_t v = static_cast<int64_t>(offset) * 128 * 65536 / d;
                return static_cast<uint8_t>(static_cast<int8_t>(std::clamp<int64_t>(v, -128, 127)));
            };
            const size_t i = static_cast<size_t>(y) * mapWidth_ + x;
            distanceMap_[i] = static_cast<uint16_t>(dv);
            directionMap_[i] = static_cast<uint16_t>(unit(x - cx) | unit(y - cy) << 8);
            maxDistance_ = std::max(maxDistance_, dv);
        }
    }
}

}  // namespace frontend
